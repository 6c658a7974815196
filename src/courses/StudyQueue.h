#pragma once

#include "store/KeptQueue.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class CourseReader;
class CourseRun;
class FinishingActions;
class HandOff;
class Tdm_Dbase;
class Tfrm_cdfk;
struct StudyContext;

// "排队挂机": several students, one after another, with nobody at the computer. For each student in
// order it logs them in with the one-click login's unattended steps, brings up their course list
// (the kept address, or the student's own link into the learning space), ticks every unfinished
// course and lets the automatic run study them; when that run has found nothing left, it logs the
// student out and goes on with the next. Only one student is ever logged in: the platform's own
// logout, or the site's cookies forgotten where the pages offer none, comes before the next login.
// A student who cannot be logged in, or whose course list cannot be read, is handed off and
// skipped. After the last student comes the finishing action chosen for the queue.
//
// The queue is kept in the store while it is on; a run taken up at start-up goes on with the rest
// of the queue kept with it.
class StudyQueue : public QObject
{
    Q_OBJECT
public:
    // Forgets the cookies of the platform's domain in the browser profile; returns once the engine
    // has let them go, so that the next page is asked for without them.
    using CookieClearing = std::function<void(const QString &domain)>;
    // Logs the student in with the one-click login's unattended steps and brings tab page 0 to the
    // course list address (none: leaves it on the page the login ends on); false with failure set.
    using LogIn = std::function<bool(const QString &student, const QString &courseListUrl, QString &failure)>;

    StudyQueue(const StudyContext &context, Tdm_Dbase &dbase, CourseReader &reader, CourseRun &run, Tfrm_cdfk &dialog,
        HandOff &handOff, FinishingActions &finishing, QObject *parent = nullptr);

    void setCookieClearing(CookieClearing clearing) { m_clearCookies = std::move(clearing); }
    void setLogIn(LogIn logIn) { m_logIn = std::move(logIn); }

    // Starts the queue over these students, in this order, once the caller's event has returned.
    // False, with nothing started, for an empty list.
    bool start(const QStringList &students, int finishAction, int minutesPerCourse);
    bool active() const { return m_queue.has_value(); }
    const std::optional<KeptQueue> &queue() const { return m_queue; }

    // The automatic run has found no chosen course left: true when it was this queue's run, which
    // then goes on with the next student instead of the finishing action.
    bool runEnded();
    // The person has taken over (a run or a login of their own): the queue ends here and is kept
    // no more; the student logged in stays logged in.
    void cancel();
    // A run kept from the last start has been taken up: the queue kept with it, if any, goes on
    // after it. False when no queue was kept or its student is not the run's.
    bool resumeWith(const QString &runStudent);

    // "学员 2/3：name".
    static QString positionText(int position, int count, const QString &name);

Q_SIGNALS:
    // The queue goes on with this student (position from 1).
    void studentStarted(int position, int count, const QString &name);
    // The student is handed off and skipped; why says what went wrong.
    void studentSkipped(const QString &name, const QString &why);
    // The student's study is over and they are logged out; byPage tells the platform's logout from
    // cookies forgotten.
    void studentLoggedOut(const QString &name, bool byPage);
    // The last student is done; the finishing action comes next.
    void finished();

private:
    void next();
    // Logs the student in and starts the run over their unfinished courses. False with failure
    // set when the student is to be skipped; nothingLeft when they had nothing to study.
    bool studyStudent(const QString &name, QString &failure, bool &nothingLeft);
    // Tab page 0 shows the student's course table, read into the course list.
    bool bringUpCourseList();
    void afterStudent();
    // Logs out whoever is logged in, with this student's login address to find the logout link;
    // true when the platform's own logout ended the session.
    bool logOut(const QString &name);
    bool clickLogoutLink();
    // Opens the login address on tab page 0; true when it shows a login form, as the platform does
    // to a browser no student is logged in with.
    bool showsLoginForm(const QString &loginUrl);
    void setState(int index, KeptQueue::StudentState state);
    void keep();
    void finish();

    const StudyContext &m_context;
    Tdm_Dbase &m_dbase;
    CourseReader &m_reader;
    CourseRun &m_run;
    Tfrm_cdfk &m_dialog;
    HandOff &m_handOff;
    FinishingActions &m_finishing;
    CookieClearing m_clearCookies;
    LogIn m_logIn;
    std::optional<KeptQueue> m_queue;
    // The student whose run is on, as an index into the queue; -1 between two students.
    int m_studying = -1;
    bool m_toldNotKept = false;
    // Counts the starts: a step queued for one queue does nothing for a queue started after it.
    int m_generation = 0;
};
