#pragma once

#include "base/Timings.h"

#include <QObject>
#include <QString>

class CourseList;
class QTimer;
class SteadyClock;
struct StudyState;

// How far an automatic run or a study queue has come, as one line of text for the study panel and
// the tray's hint: "学员 1/2  第 2/3 门  进度 45%  已学习 2小时05分". It follows the signals of the run
// and the queue and reads no page: the course's place among the run's chosen courses and the
// progress the course table gave at its last read come from the course list, the time from the
// lane's steady clock since the run (or the queue, whose runs are one night's study) began.
// changed() comes with every change and, while a run or a queue is on, once every refresh so that
// the time moves on.
class RunStateSummary : public QObject
{
    Q_OBJECT
public:
    // What the line is made of; a part that is not known is left out.
    struct Parts {
        // The queue's student, from 1, and the queue's length; 0 outside a queue.
        int student = 0;
        int students = 0;
        // The current course among the run's chosen courses, from 1, and their count; 0 while no
        // course is being studied.
        int course = 0;
        int courses = 0;
        // The course's progress as the course table last gave it ("45%", "已完成"); may be empty.
        QString progress;
        // Since the run began; negative while nothing runs.
        qint64 elapsedMs = -1;
    };

    RunStateSummary(const CourseList &courses, const StudyState &state, const SteadyClock &clock, Timings::ms refresh,
        QObject *parent = nullptr);

    // The line, empty while nothing runs; withStudent: with the queue's "学员 1/2" (the panel shows
    // the student on a line of its own).
    static QString compose(const Parts &parts, bool withStudent = true);
    // "2小时05分".
    static QString durationText(qint64 ms);

    bool active() const { return m_courseOn || m_queueOn; }
    Parts parts() const;
    // For the tray's hint.
    QString text() const { return compose(parts(), true); }
    // For the study panel, which has the student's line already.
    QString panelText() const { return compose(parts(), false); }

    // "自动换课" pressed anew: whatever ran before is over, the queue with it.
    void runStarted();
    // The run studies the course StudyState::courseRow (started, taken up again, moved on) or has
    // read the course table: the place and the progress are read again from the course list.
    void courseChanged();
    // The run has found nothing left, or could not open its course: no course is studied now. In
    // a queue the queue goes on, and so does its time.
    void runOver();
    // The queue goes on with its position-th student (from 1) of count.
    void studentStarted(int position, int count);
    // The queue is over, finished or called off.
    void queueOver();
    // The person's stop: nothing runs any more.
    void stopped();

Q_SIGNALS:
    void changed();

private:
    // Starts the time on the first of the run and the queue to come on, and stops it after the
    // last to go.
    void update(bool wasActive);

    const CourseList &m_courses;
    const StudyState &m_state;
    const SteadyClock &m_clock;
    QTimer *m_refresh;
    bool m_courseOn = false;
    bool m_queueOn = false;
    int m_course = 0;
    int m_courseCount = 0;
    QString m_progress;
    int m_student = 0;
    int m_students = 0;
    qint64 m_startMs = 0;
};
