#pragma once

#include "courses/LaneMessage.h"

#include <QObject>
#include <QString>

// Starts and ends the study lanes of a queue, each a program of its own that studies one student
// (see LaneMessage for what they tell each other). Lanes are numbered from 1; a number stands for
// one lane at a time: it is started again only after it has ended. The program's launcher starts
// processes; the tests' stands in for them.
class LaneLauncher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The lane studies this student, the queue's minutes for each course.
    virtual void start(int lane, const QString &student, int minutesPerCourse) = 0;
    // A command to the lane ("show", "stop"); nothing for a lane that is not running.
    virtual void send(int lane, const LaneMessage &command) = 0;
    // Asks the lane to stop; one that has not ended within the grace time is ended by force.
    virtual void stop(int lane) = 0;

Q_SIGNALS:
    // Every message the lane has written, in its order.
    void message(int lane, const LaneMessage &message);
    // The lane has ended. cleanly: it ended by itself after its "ended" message; a crash, a kill,
    // a failed start, an exit with an error or without that message is not clean.
    void ended(int lane, bool cleanly);
};
