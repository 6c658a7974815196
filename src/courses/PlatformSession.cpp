#include "courses/PlatformSession.h"

#include "base/Settings.h"
#include "base/UserTexts.h"
#include "browser/GuardedStep.h"
#include "browser/PageAccess.h"
#include "browser/WaitSeam.h"
#include "courses/CourseReader.h"
#include "courses/CourseRules.h"
#include "store/Dbase.h"
#include "store/StudyState.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

namespace {

bool going(const PlatformSession::GoingOn &goingOn)
{
    return !goingOn || goingOn();
}

} // namespace

PlatformSession::PlatformSession(const StudyContext &context, Tdm_Dbase &dbase, CourseReader &reader)
    : m_context(context)
    , m_dbase(dbase)
    , m_reader(reader)
    , m_finder(context)
{
}

PlatformSession::Outcome PlatformSession::logIn(
    const QString &student, const QString &courseListUrl, QString &failure, const GoingOn &goingOn)
{
    if (!m_logIn) {
        failure = UserTexts::loginFailed;
        return Outcome::LoginFailed;
    }
    if (!m_logIn(student, QString(), failure))
        return Outcome::LoginFailed;
    // The person may have taken over during the login's waits: their run's course list stays theirs.
    if (!going(goingOn))
        return Outcome::CalledOff;
    const bool found = findCourseList(courseListUrl, goingOn);
    if (!going(goingOn))
        return Outcome::CalledOff;
    if (!found)
        return Outcome::CourseListUnreadable;
    m_context.state.courseListUrl = m_context.window.pageLocation(0);
    return m_reader.readCourseList() ? Outcome::CourseListRead : Outcome::CourseListUnreadable;
}

bool PlatformSession::findCourseList(const QString &keptAddress, const GoingOn &goingOn)
{
    return m_finder.bringToTabPage0(keptAddress, goingOn);
}

bool PlatformSession::clickLogoutLink()
{
    const PageAccess &pages = m_context.pages;
    bool clicked = false;
    guardedStep([&] {
        const PageDocument page = pages.TabDocument(0);
        const QList<PageLink> links = pages.LinkLabels(page);
        for (int k = 0; k < links.size(); ++k) {
            if (!links[k].onPage && CourseRules::isLogoutLink(links[k].label)) {
                pages.ClickElement(pages.LinkAt(page, k));
                clicked = true;
                return;
            }
        }
    });
    return clicked;
}

bool PlatformSession::logOut(const QString &student, const GoingOn &goingOn)
{
    StudyWindow &window = m_context.window;
    window.setbuttonok(false);
    if (window.pageCount() == 2)
        window.closeSecondPage();
    window.setActivePage(0);
    bool clicked = clickLogoutLink();
    StudentRecord record;
    const bool known = m_dbase.readStudent(student, record);
    if (!clicked && known) {
        // The course table has no header of the site; the login address sends a student who is
        // logged in on to their own page, which has.
        window.navigatePage(0, record.loginUrl);
        m_context.wait.wait(m_context.timings.courseOpenWait, WaitPoint::LogoutOwnPage);
        clicked = going(goingOn) && clickLogoutLink();
    }
    if (clicked)
        m_context.wait.wait(m_context.timings.courseOpenWait, WaitPoint::LogoutClicked);
    // A 退出 that leads to a missing or failing page leaves the session as it was; the login
    // address tells, as the platform shows its login form only to who is logged out.
    const bool byPage = clicked && (!known || !going(goingOn) || showsLoginForm(record.loginUrl));
    if (!byPage && m_clearCookies) {
        m_clearCookies(Settings::instance().platformDomain);
        // The page on the screen is still the student's own; the login address, asked again
        // without the cookies, shows the login form.
        if (known && going(goingOn)) {
            window.navigatePage(0, record.loginUrl);
            m_context.wait.wait(m_context.timings.courseOpenWait, WaitPoint::LoginFormWithoutCookies);
        }
    }
    window.setbuttonok(true);
    return byPage;
}

bool PlatformSession::showsLoginForm(const QString &loginUrl)
{
    m_context.window.navigatePage(0, loginUrl);
    m_context.wait.wait(m_context.timings.courseOpenWait, WaitPoint::LoggedOutCheck);
    // A login page is any page with a password field to fill in; whether the program knows its
    // form is the login's business.
    bool shown = false;
    guardedStep([&] {
        const PageDocument document = m_context.pages.TabDocument(0);
        shown = !document.isNull() && !m_context.pages.LoginFormInputs(document, {}).isEmpty();
    });
    return shown;
}

bool PlatformSession::findCourseListAgain(const QString &keptAddress, const GoingOn &goingOn)
{
    return m_finder.bringBackToTabPage0(keptAddress, goingOn);
}
