#pragma once

#include "store/KeptQueue.h"
#include "store/KeptRun.h"
#include "study/Recovery.h"
#include "study/RunStep.h"

#include <QObject>

#include <functional>
#include <optional>

class CourseList;
class CourseRun;
class HandOff;
class PlatformSession;
class QTimer;
class Tdm_Dbase;
struct StudyContext;

// Takes up at start-up a run the store kept on: the last program did not end it by the person's
// hand. A notice counts down first (resumeNoticeWait, in steps of resumeNoticeStep) and may be
// cancelled; then, with nobody asked, the kept student is logged in, the course list brought up in
// tab page 0, the kept courses ticked by name, and the run goes on with them and its finishing
// action. Where it cannot go on by itself it hands off, and the run stays kept for the next start;
// so does a cancel.
// With no run to take up, a study queue kept with students still to study (the last program ended
// between two of them, or before a student's run was kept) is offered the same way, and goes on
// after the notice; a cancel leaves it kept as well.
class RunResume : public QObject
{
    Q_OBJECT
public:
    // The kept courses are ticked in the run's course list.
    RunResume(const StudyContext &context, Tdm_Dbase &dbase, PlatformSession &session, CourseRun &run,
        CourseList &courses, HandOff &handOff, QObject *parent = nullptr);

    // When a gap is measured from (the wall clock; tests set their own).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // Asked once the notice for a queue kept without a run is over: true when the queue has gone
    // on with the student it had come to (it may have none left, or a queue may be on already).
    // Without it a kept queue is only offered.
    using QueueResumption = std::function<bool()>;
    void setQueueResumption(QueueResumption resumption) { m_queueResumption = std::move(resumption); }

    // Reads the store once the program has started: true when a run was kept on, or else a queue
    // with students left, and the notice now counts down. A damaged record is told on the status
    // line and taken for none.
    bool offer();
    // The person called the resume off: nothing is logged in, the run stays kept.
    void cancel();
    // Ends the countdown at once and takes the run up.
    void resumeNow();

    bool counting() const;
    int secondsLeft() const { return m_stepsLeft; }
    const std::optional<KeptRun> &pending() const { return m_pending; }
    const std::optional<KeptQueue> &pendingQueue() const { return m_pendingQueue; }

    static QString noticeText(int secondsLeft);
    // How long the run stood still, as the journal tells it.
    static QString gapText(qint64 seconds);

Q_SIGNALS:
    // The notice is up, or counts one step down.
    void countdown(int secondsLeft);
    // The notice is to go: the countdown has ended or was cancelled.
    void noticeClosed();
    // The run kept, or the queue kept without a run, goes on (RunResumed, QueueResumed); text says
    // so, with the gap of the run or the queue's student.
    void recovered(Recovery::Kind kind, const QString &text);
    // The run goes on, right after its recovered(): the one-click student is its student.
    void resumed();
    // A kept record that cannot be read, as the status line tells it, for the journal.
    void stepTold(RunStep::Kind step, const QString &text);

private:
    // Writes text into the status line and tells it as step.
    void tell(RunStep::Kind step, const QString &text);
    bool offerQueue();
    void startCountdown();
    void step();
    bool fail(const QString &why);
    bool takeUp(const KeptRun &run);

    const StudyContext &m_context;
    Tdm_Dbase &m_dbase;
    PlatformSession &m_session;
    CourseRun &m_run;
    CourseList &m_courses;
    HandOff &m_handOff;
    std::function<QDateTime()> m_clock;
    QueueResumption m_queueResumption;
    QTimer *m_step;
    int m_stepsLeft = 0;
    std::optional<KeptRun> m_pending;
    std::optional<KeptQueue> m_pendingQueue;
};
