#pragma once

#include "base/Timings.h"
#include "store/FinishAction.h"
#include "study/HandOff.h"
#include "study/PushMessage.h"

#include <QObject>

#include <functional>

class PushSender;
class QTimer;
class StudyReport;
struct StudyState;

// What the person hears of on the phone: every hand-off with its cause and what to do, the end of
// the run with what was credited and the finishing action that follows, a run stopped by a fault
// it could not get past, and, when "每小时报告进度" is ticked, a line of progress every hour of the
// run. Texts carry no password and no identity number in full: any such number keeps only its last
// four characters.
class PushEvents : public QObject
{
    Q_OBJECT
public:
    using CourseName = std::function<QString()>;

    PushEvents(const Timings &timings, const StudyState &state, const StudyReport &report, PushSender &sender,
        QObject *parent = nullptr);

    // The name of the course the run is at; none when not given.
    void setCourseName(CourseName name) { m_courseName = std::move(name); }
    // The student who studies next in a queue of several; empty when the run's end is the last and
    // its finishing action follows.
    void setNextStudent(CourseName next) { m_nextStudent = std::move(next); }
    QTimer *progressTimer() const { return m_progress; }

    // Identity numbers (the last character may be X) and other runs of eight digits or more, with
    // all but their last four characters masked.
    static QString masked(const QString &text);
    static QString causeTitle(HandOff::Cause cause);
    static QString finishActionText(FinishAction action);

    // The message of each event, as it goes out.
    PushMessage handOffMessage(HandOff::Cause cause, const QString &text) const;
    PushMessage finishedMessage() const;
    PushMessage stoppedMessage(const QString &text) const;
    PushMessage progressMessage() const;

public Q_SLOTS:
    void handedOff(HandOff::Cause cause, const QString &text);
    // The run is on (started, taken up again, at a new course): the hourly report runs from here.
    void runOn();
    // The run found nothing left to study and is about to take its finishing action.
    void runEnded();
    void runStopped(const QString &text);
    // "自动换课" pressed anew: the last run's report stops.
    void runCalledOff();

private:
    PushMessage message(const QString &event, const QString &title, const QString &text, int priority) const;
    void progressDue();

    const StudyState &m_state;
    const StudyReport &m_report;
    PushSender &m_sender;
    CourseName m_courseName;
    CourseName m_nextStudent;
    QTimer *m_progress;
};
