#pragma once

#include "browser/PageDocument.h"
#include "browser/PageElementRef.h"
#include "courses/CourseDecision.h"
#include "store/FinishAction.h"
#include "study/CreditReading.h"
#include "study/RunStep.h"

#include <QObject>

#include <functional>

class CourseList;
class CourseReader;
class FinishingActions;
class PlayerArrivalWait;
class QTimer;
struct StudyContext;

// The automatic run through the chosen courses: "自动换课" reads the course table, lets the
// student choose, and opens the first chosen course that is not finished; fkTimer then looks
// once a minute and opens the next one as soon as the current one is finished, or ends the
// study with the finishing action when none is left. The keep-alive keeps each open course
// studying meanwhile; this only chooses and opens courses.
class CourseRun : public QObject
{
    Q_OBJECT
public:
    // Lets the person tick the run's courses in the course list and choose the finishing action and
    // the minutes per course: true when they confirmed, which has stored both in the study state.
    using CourseChoice = std::function<bool()>;

    // The course list is the run's, filled by the reader; the choice, the resume and the queue tick it.
    CourseRun(const StudyContext &context, CourseReader &reader, const CourseList &courses, CourseChoice choice,
        FinishingActions &finishing, QObject *parent = nullptr);

    QTimer *timer() const { return m_fkTimer; }

    // Starts the run, or starts it afresh: the tool strips are locked while it is set up, so it
    // is never entered twice, but it may run inside the wait of a tick.
    void Btn_cdfkClick();
    // Takes a run up again without asking anybody: the course list holds the course table of
    // tab page 0 with the run's courses ticked, and the run goes on from its first ticked course
    // that is not finished, to the finishing action given. False when that course could not be
    // opened; the run is then not on.
    bool resumeChosen(FinishAction finishAction);
    // The person's stop: the run is off here. A start or a tick waiting in one of its steps finds
    // the run off when it wakes and opens nothing more; the timer's ticks do nothing from now on.
    void stop();
    // The tick, on the tick sequencer: now, or after the tick under way. Does nothing unless a run
    // is active. Stops fkTimer for its whole length.
    void fkTimerTimer();

    // Opens the current course again the way the run opens courses, after writing why into the
    // status line; for a run whose course has lost its player or stopped earning. False when the
    // course's link could not be clicked.
    bool reopenCourse(const QString &reason);

    // For what is seen between two ticks (a player closed, a page on the login page): the run acts
    // now instead of at its next tick, at most once within recoverySpacing, so a page that fails
    // again at once after each recovery is not recovered in a tight loop (what comes within the
    // spacing is looked at when it is over); the minute tick goes on as before. Nothing happens outside an active run
    // or while the run is in a tick or being set up, which deals with what it finds itself. Both answer whether they
    // act.
    //
    // checkNow: the tick, now (queued: the caller's event has returned first).
    bool checkNow();
    // checkSessionNow: the same for a page sent to the login page: the tick logs the student in
    // again first.
    bool checkSessionNow();
    // checkSoon: the same, or while a tick or a reopening is under way, straight after it: it
    // may have passed the point where it would have seen what the caller saw.
    bool checkSoon();
    // The tick now or straight after the one under way, outside the spacing: the network is back
    // after an outage, during which the ticks waited.
    void checkAfterOutage();
    // reopenNow: opens the current course again at once when tab page 0 still shows the course's
    // own page (its lecture is clicked again) or the course list the run read; false when it
    // shows neither (the caller may have the tick check now).
    bool reopenNow(const QString &reason);

    // After each tick of the study panel: a course's player awaited in tab page 1 has come when
    // the tick found a player there.
    void panelTicked();

    // True while the run reads the course table (a tick under way or about to come at once): what
    // it finds decides about the current course's player.
    bool checkingCourses() const;

    // Asked by a tick when tab page 0, sent back to the course list, shows no course table: true
    // when it has logged the student in again and brought tab page 0 back to the course list. The
    // tick then reads the table again; the player in tab page 1 belonged to the ended session, so
    // the current course is opened again.
    // endSeen: a page of the run has been sent to the login page, so the session is known to have
    // ended and the student is logged in without tab page 0 going back to the course list first.
    using SessionRecovery = std::function<bool(bool endSeen)>;
    void setSessionRecovery(SessionRecovery recovery);

    // Asked at a tick that found the current course not finished: what to do about it. The tick
    // carries the decision out itself; the judge only looks.
    using CourseJudge = std::function<CourseDecision(int row, const QString &progress)>;
    void setCourseJudge(CourseJudge judge) { m_judge = std::move(judge); }

    // Asked when the run finds no chosen course left, before the finishing action: true when it
    // has taken the end over (a queue of students goes on with the next student), and the
    // finishing action is then not taken.
    using RunEnd = std::function<bool()>;
    void setRunEnd(RunEnd end) { m_runEnd = std::move(end); }

Q_SIGNALS:
    // The keep-alive's periodic save is to wait while the run sets a course up (held), and to go
    // on again afterwards.
    void savingHeld(bool held);
    // "自动换课" has been pressed: whatever run there was ends here, and a new one may begin.
    void started();
    // The run is on and has just changed what it studies (started, taken up again, moved on to
    // the next course): whatever keeps it is to write it again.
    void runKept();
    // The run has found no chosen course left and is about to take the finishing action.
    void runEnded();
    // The run could not open its course at its start or when taken up again, and is off.
    void runStopped(const QString &text);
    void tickDone();
    // A tick of an active run has read the course table (ok) or could not (its failure text is in
    // the status line).
    void tickChecked(bool ok);
    // A tick has read the course table.
    void courseTableRead();
    // The course's own link has just been clicked, at the start, on a switch or to open it again.
    void courseOpened(const QString &name);
    // A tick has found the current course finished.
    void courseFoundFinished(const QString &name);
    // The run has done opening the course in this row (at the start, on a switch, or again).
    void openingDone(int row);
    // The player of the course the run opened has come into tab page 1.
    void playerArrived();
    // The player of the course the run opened has not come into tab page 1 within
    // playerArrivalLimit: the course is to be opened again.
    void playerNotArrived(int row);
    // A tick has carried out a decision of its judge: the course's link was clicked again.
    void decisionCarriedOut(const CourseDecision &decision);
    // The course's row as the table shows it now, for the study report: the course about to be
    // opened at the start and on a switch, and the current course at every tick that read the
    // table, before anything is decided from it.
    void creditRead(const QString &name, const CreditReading &reading);
    // What the status line is told as the run goes, for the journal.
    void stepTold(RunStep::Kind step, const QString &text);

private:
    // Writes text into the status line and tells it as step.
    void tell(RunStep::Kind step, const QString &text);
    // From the course list's check marks on: opens the first chosen course that is not finished,
    // or takes the finishing action when there is none. False when the course could not be opened.
    bool startChosen();
    // The tick's work; false when the course table could not be read or the next course has no
    // link to open it.
    bool checkCourses();
    // The course's own link, the wait, then its first lecture. False when the course could not
    // be opened; a failing lecture search does not count.
    bool openFirstCourse(int row);
    // True when a lecture link was found and clicked.
    bool clickLectureLink() const;
    // The "学习课程" link of the course in this row on tab page 0; PageError when the row has no
    // link position or the page no link there.
    PageElementRef courseLink(int row) const;
    void reportCredit(int row);
    // The tick's body, run by the sequencer.
    void tick();
    // A decision of the judge (or the re-login's), once.
    void carryOut(const CourseDecision &decision);
    // Clicks the save button of the player in tab page 1 when there is one, and waits as the stall
    // recovery does before it reloads.
    void saveOpenPlayer();
    void finishRun();
    // On the course's own page in tab page 0: its first lecture clicked (told as the switch to it
    // when switched) and its player awaited in tab page 1.
    void openLecture(int row, bool switched);
    // Where the lecture of the course in this row was clicked: tab page 0's page then.
    void noteCoursePage(int row);
    // Tab page 0 still shows the current course's own page, where its lecture was clicked.
    bool coursePageShown() const;
    // Clicks the current course's lecture again on its own page: a player the platform closed
    // comes back without the way round the course list. False when no lecture link is there.
    bool reopenLecture(const QString &reason);

    const StudyContext &m_context;
    CourseReader &m_reader;
    const CourseList &m_courses;
    CourseChoice m_choose;
    FinishingActions &m_finishing;
    // The tick, its timer, is stopped for its whole length and while the run is set up.
    bool runIdle() const;
    // Whether tab page 0 still shows the course table the last tick read, with the current
    // course's link where it was.
    bool courseListShown() const;

    QTimer *m_fkTimer;
    // Running for recoverySpacing after the run last acted on something seen between two ticks.
    QTimer *m_eventSpacing;
    bool m_checkQueued = false;
    // A check asked for while a tick was under way: the tick is run again once it has returned.
    bool m_checkAfterTick = false;
    // A check asked for within the spacing: made once the spacing is over.
    bool m_checkDeferred = false;
    // The check queued is for a session seen to have ended.
    bool m_sessionEndSeen = false;
    void queueCheck();
    void checkWhatCameMeanwhile();
    // Tab page 1 held, and the course's new player awaited there.
    PlayerArrivalWait *m_arrival;
    QString m_coursePage;
    int m_coursePageRow = -1;
    // Counts the person's stops: a start under way when one came does not switch the run on.
    int m_stops = 0;
    SessionRecovery m_sessionRecovery;
    CourseJudge m_judge;
    RunEnd m_runEnd;
};
