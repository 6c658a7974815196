#pragma once

#include "browser/PageDocument.h"
#include "browser/PageInput.h"

#include <QList>

class PageAccess;

// Tells from tab page 0 whether the platform shows its login page, and whether the program can
// fill it. A login page is any page with a password field. The program knows it when it has
// tbx_UserID, tbx_UserName, tbx_Password and btn_Login and its login form asks the person for
// nothing else: a captcha or any further field there makes it a form the program must not fill on
// a guess. Fields elsewhere on the page (a site search in the header) are not the login's.
class LoginPageCheck
{
public:
    enum class Kind {
        NotLoginPage,
        KnownForm,
        UnknownForm,
    };

    static Kind classify(const QList<PageInput> &fillable, bool hasLoginButton);

    // The kind of page tab page i shows; NotLoginPage when it shows no document or cannot be read.
    static Kind onTabPage(const PageAccess &pages, int i);
    // The kind of page the document is; PageError when it cannot be read.
    static Kind ofDocument(const PageAccess &pages, const PageDocument &document);
    static Kind onTabPage0(const PageAccess &pages) { return onTabPage(pages, 0); }
};
