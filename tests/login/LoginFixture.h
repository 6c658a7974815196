#pragma once

#include "FakeStudyWindow.h"
#include "FakeWait.h"
#include "LocalPages.h"
#include "PageWaits.h"
#include "TempAppFolder.h"
#include "ViewList.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/MessageBoxes.h"
#include "browser/PageAccess.h"
#include "browser/PageError.h"
#include "browser/WebView.h"
#include "login/LoginDialog.h"
#include "login/OneKeyLogin.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"
#include "store/StudyState.h"
#include "study/StudyContext.h"

#include <QStringList>

// Login pages served on a host of the platform's domain. The inputs show what is typed into them
// in spans beside the form (seen_<id>), and btn_Login writes account|name|password into "sent"
// when it is clicked, so a test reads what the login did without a platform behind it.
namespace LoginPages {

const QString kHost = QStringLiteral("www.varnelle.cn.localhost");
const QStringList kFormElements = {QStringLiteral("tbx_UserID"), QStringLiteral("tbx_UserName"),
    QStringLiteral("tbx_Password"), QStringLiteral("btn_Login")};

// The login form without the element named missing (none when empty); passwordTag "textarea"
// makes the password field something other than an input.
inline QString form(const QString &missing = QString(), const QString &passwordTag = QStringLiteral("input"))
{
    QString html = QStringLiteral("<html><head><title>学员登录</title></head><body><form onsubmit=\"return false\">");
    for (const QString &id : kFormElements.mid(0, 3)) {
        if (id == missing)
            continue;
        const QString tag = id == QStringLiteral("tbx_Password") ? passwordTag : QStringLiteral("input");
        html += QStringLiteral("<%1 id=\"%2\" name=\"%2\" oninput=\"document.getElementById('seen_%2').textContent"
                               " = this.value\"></%1>")
                    .arg(tag, id);
    }
    if (missing != QStringLiteral("btn_Login")) {
        html += QStringLiteral(
            "<input type=\"button\" id=\"btn_Login\" value=\"登 录\" onclick=\"document.getElementById('sent')"
            ".textContent = ['tbx_UserID', 'tbx_UserName', 'tbx_Password'].map(function (id) {"
            " return document.getElementById(id).value; }).join('|')\">");
    }
    html += QStringLiteral("</form><span id=\"seen_tbx_UserID\"></span><span id=\"seen_tbx_UserName\"></span>"
                           "<span id=\"seen_tbx_Password\"></span><span id=\"sent\"></span></body></html>");
    return html;
}

// The student's own page: logged in already, no form.
inline QString loggedIn(const QString &name)
{
    return QStringLiteral("<html><head><title>个人空间</title></head><body>学员姓名：<span id=\"lblPersonName\">")
        + name + QStringLiteral("</span><span id=\"sent\"></span></body></html>");
}

} // namespace LoginPages

// The one-click login with its dialog on a fake window over two real browsers, a fresh database
// and the login pages above. The fixed waits are recorded and take no time; the wait for the page
// runs for real, with the test scale's time limit.
struct LoginFixture {
    explicit LoginFixture(bool withDatabase = true)
        : folder(withDatabase)
        , vault(folder.keyFolder())
        , dbase(folder.path(), vault)
        , window(profile.profile())
        , pages(window, timings)
        , login(context, window, dbase)
        , dialog(dbase, window, login)
    {
        MessageBoxes::clearTestState();
        site.set(QStringLiteral("/home.html"), QStringLiteral("<html><body>home</body></html>"));
        site.set(QStringLiteral("/marker.html"), QStringLiteral("<html><body>marker</body></html>"));
        site.set(QStringLiteral("/login.html"), LoginPages::form());
    }
    ~LoginFixture() { MessageBoxes::clearTestState(); }

    static Timings testTimings() { return Timings::defaults().scaled(0.01); }

    QString address(const QString &path, const QString &host = LoginPages::kHost) const
    {
        return site.url(path, host).toString();
    }
    bool addStudent(const QString &name, const QString &loginUrl, int minutes = 45)
    {
        return dbase.insertStudent(
            {name, loginUrl, QStringLiteral("220102199001010011"), QStringLiteral("pw-") + name, minutes});
    }
    WebView *tab(int i) const { return window.tabView(i); }

    // Text of an element of tab page 0; "<none>" when it is not there.
    QString textOf(const QString &id) const
    {
        QString text = QStringLiteral("<none>");
        try {
            const PageElementRef el = pages.PageElement(pages.TabDocument(0), id);
            if (!el.isNull())
                text = pages.ElementText(el);
        } catch (const PageError &) {
        }
        return text;
    }

    Timings timings = testTimings();
    TempAppFolder folder;
    PasswordVault vault;
    Tdm_Dbase dbase;
    LocalPages site;
    BrowserProfile profile {QString(), true};
    FakeStudyWindow window;
    PageAccess pages;
    FakeWait wait;
    StudyState state;
    StudyContext context {timings, window, pages, wait, state};
    OneKeyLogin login;
    Tfrm_onelog dialog;
};
