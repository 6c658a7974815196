#pragma once

#include "store/KeptQueue.h"
#include "study/RunStep.h"

#include <QObject>
#include <QStringList>

#include <functional>

#include <optional>

class CourseList;
class CourseRun;
class FinishingActions;
class HandOff;
class PlatformSession;
class Tdm_Dbase;
struct StudyContext;

// "排队挂机": several students, one after another, with nobody at the computer. For each student in
// order the platform session logs them in with the one-click login's unattended steps and brings
// up their course list as a person finds it (the learning space the platform opens by itself, the
// student's own page's way in, whatever it is called, or the address found for the student
// before); the queue ticks every unfinished course and lets the automatic run study them; when that
// run has found nothing left, the session logs the student out and the queue goes on with the next.
// Only one student is ever logged in: the platform's own logout, or the site's cookies forgotten
// where the pages offer none, comes before the next login.
// A student who cannot be logged in, or whose course list cannot be read, is handed off and
// skipped. After the last student comes the finishing action chosen for the queue.
//
// The queue is kept in the store while it is on, so that it goes on after a crash, a kill or a
// power cut at any moment: a run taken up at start-up goes on with the rest of the queue kept with
// it, and a queue kept without a run goes on with the student it had come to.
class StudyQueue : public QObject
{
    Q_OBJECT
public:
    StudyQueue(const StudyContext &context, Tdm_Dbase &dbase, PlatformSession &session, CourseRun &run,
        CourseList &courses, HandOff &handOff, FinishingActions &finishing, QObject *parent = nullptr);

    // Starts the queue over these students, in this order, once the caller's event has returned.
    // False, with nothing started, for an empty list.
    bool start(const QStringList &students, FinishAction finishAction, int minutesPerCourse);
    // Off: the queue is followed here only, and the kept queue in the store is neither written
    // nor cleared (a study lane's one-student queue, whose queue the program that started it
    // keeps).
    void setKeptInStore(bool kept) { m_keptInStore = kept; }
    bool active() const { return m_queue.has_value(); }
    const std::optional<KeptQueue> &queue() const { return m_queue; }

    // The automatic run has found no chosen course left: true when it was this queue's run, which
    // then goes on with the next student instead of the finishing action.
    bool runEnded();
    // The person has taken over (a run or a login of their own) or closed the window: the queue
    // ends here and is kept no more; the student logged in stays logged in.
    void cancel();
    // A run kept from the last start has been taken up: the queue kept with it, if any, goes on
    // after it. False when no queue was kept or its student is not the run's.
    bool resumeWith(const QString &runStudent);
    // The last program ended with no run kept (between two students, or before its student's run
    // was kept): the queue kept from it goes on with the student it had come to, once the caller's
    // event has returned, as from one student to the next. A student who was studying is studied
    // again; the course list tells what is left. False when no queue was kept, none of its students
    // is left, or a queue is on already.
    bool resumeWaiting();

    // "学员 2/3：name".
    static QString positionText(int position, int count, const QString &name);
    // What the queue came to: how many students it had, how many were studied, which skipped.
    static QString summaryOf(const KeptQueue &queue);
    // What is told when a student is skipped, and why.
    static QString skippedText(const QString &name, const QString &why);
    // The queue's end: the finishing action chosen for it, told with what the queue came to.
    static void runFinishingAction(const StudyContext &context, FinishingActions &finishing, FinishAction finishAction,
        const QString &summary, const std::function<void(RunStep::Kind, const QString &)> &tell);
    // Told once when the queue cannot be kept in the store.
    static const QString kNotKept;

Q_SIGNALS:
    // The queue goes on with this student (position from 1).
    void studentStarted(int position, int count, const QString &name);
    // The student is handed off and skipped; why says what went wrong.
    void studentSkipped(const QString &name, const QString &why);
    // The student's study is over and they are logged out; byPage tells the platform's logout from
    // cookies forgotten.
    void studentLoggedOut(const QString &name, bool byPage);
    // The last student is done; the finishing action comes next. summary tells how many students
    // were studied and how many skipped.
    void finished(const QString &summary = QString());
    // A queue that was on has been called off (cancel).
    void cancelled();
    // What the status line is told as the queue goes, for the journal.
    void stepTold(RunStep::Kind step, const QString &text);

private:
    // Writes text into the status line and tells it as step.
    void tell(RunStep::Kind step, const QString &text);
    // Once the caller's event has returned: ends whatever study went on, logs out whoever is
    // logged in (found by the one-click student's login address, or else this student's) and
    // goes on with the next student.
    void goOn(const QString &student);
    void next();
    // Logs the student in and starts the run over their unfinished courses. False with failure
    // set when the student is to be skipped; nothingLeft when they had nothing to study.
    bool studyStudent(const QString &name, QString &failure, bool &nothingLeft);
    void afterStudent();
    // Logs out whoever is logged in, with this student's login address to find the logout link;
    // true when the platform's own logout ended the session.
    bool logOut(const QString &name);
    void setState(int index, KeptQueue::StudentState state);
    void keep();
    void finish();
    QString summaryText() const;

    const StudyContext &m_context;
    Tdm_Dbase &m_dbase;
    PlatformSession &m_session;
    CourseRun &m_run;
    // The run's course list: each student's unfinished courses are ticked in it.
    CourseList &m_courses;
    HandOff &m_handOff;
    FinishingActions &m_finishing;
    std::optional<KeptQueue> m_queue;
    // The student whose run is on, as an index into the queue; -1 between two students.
    int m_studying = -1;
    bool m_toldNotKept = false;
    bool m_keptInStore = true;
    // Counts the starts: a step queued for one queue does nothing for a queue started after it.
    int m_generation = 0;
};
