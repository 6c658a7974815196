#pragma once

#include <QString>

struct SimStudent;

// The pages around studying: the portal home, the login page, the student's own page and the
// learning space window that holds the course table in its first frame.
class SimPortalPages
{
public:
    // logoutLink: the header offers 退出 to who is logged in (off: a platform without a logout).
    static QString home(const QString &userName, bool logoutLink = true);
    // missingInput: id of a form element to leave out (the broken-login-page fault);
    // captchaToken: the captcha the form asks for, none when empty; pageForm: the whole page is
    // one form, the header's search inside it.
    static QString login(const QString &error, const QString &notice, const QString &missingInput,
                         const QString &typedId, const QString &typedName,
                         const QString &captchaToken = QString(), bool pageForm = false);
    // The answer to a login when the platform is too busy: an alert raised before the document
    // starts, the same words in lblError, a way back to the login page and no form.
    static QString busy();
    // The answer of the header's site search: the platform finds nothing.
    static QString search(const QString &keyword, const QString &userName, bool logoutLink = true);
    // With an empty link text the page has no link into the learning space: it opens the space
    // by itself, as a new window, once it has loaded.
    static QString studentSpace(const SimStudent &student, bool finishedAsPercent, bool logoutLink = true,
                                const QString &spaceLinkText = QStringLiteral("进入学习空间"));
    static QString learningSpace(const SimStudent &student);
};
