#pragma once

#include "study/RunStep.h"

#include <QObject>
#include <QString>

class LoginWindow;
class Tdm_Dbase;
struct StudyContext;

// Logs a stored student in to the platform in tab page 0: opens the student's login address,
// fills the login form with account, name and password, submits it and shows who is logged in.
// A login the platform turns down is told as a failure with the platform's reason. Progress and
// failure texts go to the status line; the caller colours the bar.
class OneKeyLogin : public QObject
{
    Q_OBJECT
public:
    OneKeyLogin(const StudyContext &context, LoginWindow &window, Tdm_Dbase &dbase, QObject *parent = nullptr);

    enum class Outcome {
        // The form was filled and submitted, and the platform's answer did not turn it down.
        Submitted,
        // The platform turned the login down (refusalReason() tells its words).
        Refused,
        UnknownForm,
        // The page about to be filled is not the platform's (a redirect led elsewhere): nothing was
        // typed; offPlatformAddress() tells where it was.
        OffPlatform,
        // The login page opened but shows no login form (the student may be logged in already).
        NoForm,
        Failed,
    };
    // Which login forms the login fills: any (a person is watching), or only one that asks for
    // nothing more than the program knows (no captcha), for a login nobody watches.
    enum class Forms {
        Any,
        KnownOnly,
    };
    // The login page: the one tab page 0 shows when it is at the login address already, or loaded
    // afresh (a login made again after the platform's answer to the last one, which may stand at
    // the login address itself).
    enum class LoginPage {
        AsShown,
        Fresh,
    };
    // One login, never repeated; after every outcome but Submitted the failure's text is in the
    // status line.
    Outcome logIn(const QString &name, Forms forms, LoginPage page = LoginPage::AsShown);

    // True when the form was filled and submitted and the platform did not turn it down.
    bool OneKeyLongin(const QString &name) { return logIn(name, Forms::Any) == Outcome::Submitted; }

    // After Refused: the reason in the platform's words; empty when its page gives none.
    const QString &refusalReason() const { return m_refusalReason; }
    // After NoForm: the stored student the page shows logged in (the current-student detection's
    // name, compared trimmed); empty when it names nobody or nobody the store holds.
    const QString &studentFoundLoggedIn() const { return m_foundLoggedIn; }
    // Where the last login's page was when it turned out not to be the platform's.
    const QString &offPlatformAddress() const { return m_offPlatformAddress; }
    // The last login's failure as the status line was told it; empty after one that was submitted.
    const QString &failureText() const { return m_failure; }

Q_SIGNALS:
    // What the status line is told as the login goes, for the journal.
    void stepTold(RunStep::Kind step, const QString &text);

private:
    // Writes text into the status line and tells it as step.
    void tell(RunStep::Kind step, const QString &text);
    bool fail(const QString &text);
    Outcome failed(const QString &text);
    // Opens the login address in tab page 0 unless it is shown already and may stay; false after
    // a failure.
    bool openLoginPage(const QString &address, LoginPage page);
    QString storedStudentShown() const;

    const StudyContext &m_context;
    LoginWindow &m_window;
    Tdm_Dbase &m_dbase;
    QString m_refusalReason;
    QString m_foundLoggedIn;
    QString m_offPlatformAddress;
    QString m_failure;
};
