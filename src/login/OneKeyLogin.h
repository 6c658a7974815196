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

private:
    bool fail(const QString &text) const;
    // Opens the login address in tab page 0 unless it is shown already; false after a failure.
    bool openLoginPage(const QString &address);

    const StudyContext &m_context;
    LoginWindow &m_window;
    Tdm_Dbase &m_dbase;
};
