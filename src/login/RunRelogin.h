#pragma once

#include "login/OneKeyLogin.h"
#include "study/Recovery.h"
#include "study/RunStep.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class HandOff;
class LoginWindow;
class SteadyClock;
struct StudyContext;

// Logs the student of the last one-click login in again when the platform has ended the session
// during the automatic run: the run's tick asks it when tab page 0, sent back to the course list,
// shows no course table. It logs in only on a login form it knows, with the stored record and the
// one-click login's own steps and texts, and at most reloginsPerSpan times within reloginSpan (on
// the steady clock it is given).
// A login the platform turns down (its login page again, or a page that tells it is busy) is made
// once more after reloginRetryPause, waited through the wait seam; the status line says when.
// Where it cannot go on by itself (a form it does not know, a login turned down twice in a row,
// attempts used up) it hands off once and types nothing; it tries again only after the run has
// read the course table again or a new one-click login has been made.
class RunRelogin : public QObject
{
    Q_OBJECT
public:
    RunRelogin(const StudyContext &context, LoginWindow &window, OneKeyLogin &login, HandOff &handOff,
        const SteadyClock &clock, QObject *parent = nullptr);

    // True when the student has been logged in again and tab page 0 is back on the course list
    // address, waited for as the tick waits. False, with nothing done, when there was no one-click
    // login or tab page 0 shows no login page (unless endSeen: a page of the run was sent to the
    // login page, and the login address is loaded); false after a hand-off or a failed login.
    bool recoverSession(bool endSeen = false);

    // For a run taken up at start-up: logs the student in with the one-click login's steps, on a
    // login form the program knows only, a refusal tried once more as a re-login's is, and brings
    // tab page 0 to the course list address as a re-login does. A platform that still has this
    // very student logged in (it sends its login page on to the student's own page) counts as
    // logged in. False with failure set to a text for the person; nothing is typed into a form
    // the program does not know. An empty address leaves tab page 0 on the page the platform
    // answered the login with.
    bool logInKeptStudent(const QString &name, const QString &courseListUrl, QString &failure);

    // Brings tab page 0 to the course list after a re-login, as a person finds it (the learning
    // space the platform opened by itself, the student page's way in, else the address given);
    // true when it shows there. Without one the address is simply loaded again.
    using CourseListFinding = std::function<bool(const QString &keptAddress)>;
    void setCourseListFinding(CourseListFinding finding) { m_findCourseList = std::move(finding); }

public Q_SLOTS:
    // A one-click login has submitted the form for this student.
    void rememberOneClickLogin(const QString &name);
    // The run has read the course table: the session is sound again.
    void courseTableRead();

Q_SIGNALS:
    // A re-login starts (Relogin); text is what the status line says of it.
    void recovered(Recovery::Kind kind, const QString &text);
    // What the status line is told of a kept student's login and of a refusal tried again, for
    // the journal.
    void stepTold(RunStep::Kind step, const QString &text);

private:
    // Writes text into the status line and tells it as step.
    void tell(RunStep::Kind step, const QString &text);
    // Logs the remembered student in and brings tab page 0 back to the course list.
    bool logInAgain(OneKeyLogin::Forms forms);
    // One login, and when the platform turns it down, one more after the pause. reason is the
    // platform's word on the last refusal.
    OneKeyLogin::Outcome logInRetryingRefusal(const QString &name, OneKeyLogin::Forms forms, QString &reason);
    // After a submit the login took for unanswered: whether tab page 0 shows a refusal, looked at
    // twice, a page wait apart; reason is the platform's word then.
    bool refusedAfterSubmit(QString &reason) const;
    // Forgets attempts older than the span; true when one more is allowed now.
    bool attemptAllowed();
    void clearCauses();

    const StudyContext &m_context;
    LoginWindow &m_window;
    OneKeyLogin &m_login;
    HandOff &m_handOff;
    const SteadyClock &m_clock;
    CourseListFinding m_findCourseList;
    QList<qint64> m_attempts; // when each attempt started, on m_clock
    // The platform turned the stored password down; no attempt until the situation changes.
    bool m_passwordRefused = false;
    // The login address led to a page outside the platform; no attempt until the situation changes.
    bool m_ledOffPlatform = false;
};
