#pragma once

#include "study/RunStep.h"

#include <QObject>

class CourseRun;
class LaneQueue;
class RunKeeper;
class RunResume;
class StudyQueue;
struct StudyContext;

// "停止挂机", the person's stop, from the tool strip and the tray alike: the automatic run, the
// study queue and the keep-alive of an open player end here the way the finishing action "停止挂机"
// ends them (the run off, the study panel hidden, tab page 1 closed), the queue is called off and
// nothing is kept for the next start to take up. Only while there is something to stop.
class RunStop : public QObject
{
    Q_OBJECT
public:
    RunStop(const StudyContext &context, CourseRun &run, StudyQueue &queue, RunKeeper &keeper, RunResume &resume,
        QObject *parent = nullptr);

    // The lanes of a queue of several students at once stop with the rest; none when null.
    void setLanes(LaneQueue *lanes) { m_lanes = lanes; }
    // A run is on, a queue is on (in this window or in lanes), or a player in tab page 1 is kept
    // alive.
    bool canStop() const;

    // The person's stop: asks once whether they mean it (a stop cannot be taken back: the queue's
    // place and the kept run are gone with it), then stops. Nothing when there is nothing to stop.
    void request();
    // Stops at once, without asking.
    void stop();
    // Tells availabilityChanged when canStop has changed since it was last told.
    void review();

Q_SIGNALS:
    void availabilityChanged(bool canStop);
    // The stop is done.
    void stopped();
    // What the status line is told, for the journal.
    void stepTold(RunStep::Kind step, const QString &text);

private:
    const StudyContext &m_context;
    CourseRun &m_run;
    StudyQueue &m_queue;
    RunKeeper &m_keeper;
    RunResume &m_resume;
    LaneQueue *m_lanes = nullptr;
    bool m_told = false;
};
