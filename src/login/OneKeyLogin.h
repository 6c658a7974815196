#pragma once

#include <QString>

class LoginWindow;
class Tdm_Dbase;
struct StudyContext;

// Logs a stored student in to the platform in tab page 0: opens the student's login address,
// fills the login form with account, name and password, submits it and shows who is logged in.
// Progress and failure texts go to the status line; the caller colours the bar.
class OneKeyLogin
{
public:
    OneKeyLogin(const StudyContext &context, LoginWindow &window, Tdm_Dbase &dbase);

    // True when the form was filled and submitted; false after a failure, whose text is then in
    // the status line. Whether the platform accepted the student is for getcurruser to show.
    bool OneKeyLongin(const QString &name);
    // As OneKeyLongin, for a login nobody watches: a login form that asks for more than the
    // program knows (a captcha) is left untouched. The outcome tells the failures apart; the
    // failure's text is in the status line as for OneKeyLongin.
    enum class Unattended {
        Submitted,
        UnknownForm,
        // The login page opened but shows no login form (the student may be logged in already).
        NoForm,
        Failed,
    };
    Unattended logInUnattended(const QString &name);

private:
    Unattended logIn(const QString &name, bool onlyKnownForm);
    bool fail(const QString &text) const;
    Unattended failed(const QString &text) const;
    // Opens the login address in tab page 0 unless it is shown already; false after a failure.
    bool openLoginPage(const QString &address);

    const StudyContext &m_context;
    LoginWindow &m_window;
    Tdm_Dbase &m_dbase;
};
