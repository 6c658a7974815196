#pragma once

#include "base/Timings.h"

#include <QString>
#include <QStringList>

// What makes the program a study lane: started by the program the person sees with
//   --lane <n> --lane-student <name> --lane-minutes <minutes per course> [--lane-speed <s>]
// it studies that one student as a one-student queue does, in a browser profile of the student's
// own, and talks to the program that started it over its standard input and output (LaneMessage).
// None of these arguments: the program as the person starts it. Other arguments are left to
// whoever reads them.
class LaneOptions
{
public:
    // The most lanes the program runs at once; lanes are numbered from 1.
    static constexpr int kMostLanes = 8;

    // arguments: the command line without the program's own name.
    static LaneOptions parse(const QStringList &arguments);

    // Any lane argument was given (valid or not).
    bool isLane() const { return m_lane; }
    // Empty when the arguments can be used; else what is wrong with them, for standard error.
    QString error() const { return m_error; }
    bool isValid() const { return m_error.isEmpty(); }

    int number() const { return m_number; }
    QString student() const { return m_student; }
    int minutesPerCourse() const { return m_minutes; }
    // How many times faster than real time the lane's timings run (1: the program's own).
    double speed() const { return m_speed; }

    // What the lane's window says after the program's own caption, so that a person who brings
    // several lanes up tells them apart: "学员 张三（第 1 路）".
    QString caption() const;

    // The lane's browser profile folder inside the program's own one (normalFolder): one per
    // student, named by a digest of the name, never by its text, so that any name (Chinese, with
    // '/' or "..") gives a plain folder name right inside normalFolder/lanes.
    QString profileFolder(const QString &normalFolder) const;
    static QString folderName(const QString &student);

    // The program's timing table at the lane's speed: every interval shrunk by it, except the
    // waits that cover a page load or a round trip, which the speed-up does not shorten.
    Timings timings() const;

private:
    bool m_lane = false;
    QString m_error;
    int m_number = 0;
    QString m_student;
    int m_minutes = 0;
    double m_speed = 1;
};
