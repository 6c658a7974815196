#include "login/OneKeyLogin.h"

#include "base/PlatformAddress.h"

#include "base/Settings.h"
#include "base/UserTexts.h"
#include "browser/GuardedStep.h"
#include "browser/PageAccess.h"
#include "browser/PageError.h"
#include "browser/WaitSeam.h"
#include "login/CurrentStudentReader.h"
#include "login/LoginAnswer.h"
#include "login/LoginPageCheck.h"
#include "login/LoginWindow.h"
#include "login/NavigationWait.h"
#include "store/Dbase.h"
#include "store/StudyState.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

#include <QStringList>

namespace {

const QString kStoreFailed = QStringLiteral("自动登陆失败！原因：系统连接数据库时出错!");
const QString kNoDocument = QStringLiteral("自动登陆失败！原因：网络出错，请检查网络！");
const QString kPageTimedOut = QStringLiteral("自动登陆失败！原因：登陆网页打开超时，请检查网络！");

QString notOnPlatform(const QString &name)
{
    return QStringLiteral("自动登陆失败！原因：系统中学员：") + name
        + QStringLiteral("  的学习网址不是Varnelle的登陆网址。错误代号：1-1");
}

QString noLoginForm(const QString &name)
{
    return QStringLiteral("自动登陆失败！找不到登陆口。可能的原因：系统中学员：") + name
        + QStringLiteral("  的学习网址不是Varnelle登陆网址或您已登陆。错误代号：1-2");
}

// The platform's reason as a sentence of its own.
QString sentence(const QString &reason)
{
    static const QString marks = QStringLiteral("。！？.!?");
    return reason.isEmpty() || marks.contains(reason.back()) ? reason : reason + QStringLiteral("。");
}

QString refusedText(const LoginAnswer &answer, const QString &name)
{
    if (!answer.formShown())
        return QStringLiteral("自动登陆失败！原因：平台拒绝登陆：") + sentence(answer.reason());
    const QString check = QStringLiteral("请在“学员管理”中核对学员：") + name + QStringLiteral("  的帐号和密码。");
    if (answer.reason().isEmpty())
        return QStringLiteral("自动登陆失败！原因：平台拒绝登陆，又打开了登陆网页。") + check;
    return QStringLiteral("自动登陆失败！原因：平台拒绝登陆：") + sentence(answer.reason()) + check;
}

QString noSuchStudent(const QString &name)
{
    return QStringLiteral("自动登陆失败！原因：系统中已没有学员：") + name + QStringLiteral("，请在“学员管理”中查看。");
}

QString passwordUnreadable(const QString &name)
{
    return QStringLiteral("自动登陆失败！原因：学员：") + name
        + QStringLiteral("  的密码无法读出，请在“学员管理”中重新输入密码。");
}

} // namespace

OneKeyLogin::OneKeyLogin(const StudyContext &context, LoginWindow &window, Tdm_Dbase &dbase, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_window(window)
    , m_dbase(dbase)
{
}

void OneKeyLogin::tell(RunStep::Kind step, const QString &text)
{
    m_context.window.setStatusText(text);
    Q_EMIT stepTold(step, text);
}

bool OneKeyLogin::fail(const QString &text)
{
    m_failure = text;
    tell(RunStep::Kind::LoginFailed, text);
    return false;
}

OneKeyLogin::Outcome OneKeyLogin::failed(const QString &text)
{
    fail(text);
    return Outcome::Failed;
}

OneKeyLogin::Outcome OneKeyLogin::logIn(const QString &name, Forms forms, LoginPage page)
{
    m_refusalReason.clear();
    m_foundLoggedIn.clear();
    m_offPlatformAddress.clear();
    m_failure.clear();
    // The name reaches the store only as a query parameter. A student that another running copy
    // has removed since the dialog listed it, or whose password this user's key cannot open, is
    // told apart from a store that cannot be read; neither touches the minutes nor the browser.
    StudentRecord student;
    Tdm_Dbase::ReadOutcome outcome = Tdm_Dbase::ReadOutcome::StoreFailed;
    m_dbase.readStudent(name, student, &outcome);
    switch (outcome) {
    case Tdm_Dbase::ReadOutcome::Read:
        break;
    case Tdm_Dbase::ReadOutcome::StoreFailed:
        return failed(kStoreFailed);
    case Tdm_Dbase::ReadOutcome::NoSuchStudent:
        return failed(noSuchStudent(name));
    case Tdm_Dbase::ReadOutcome::PasswordUnreadable:
        return failed(passwordUnreadable(name));
    }
    // Copied before any check: a login that fails later has changed the minutes all the same.
    m_context.state.minutesPerCourse = student.minutesPerCourse;

    // The password goes to the platform only: its host, not a text anywhere in the address.
    const QString domain = Settings::instance().platformDomain;
    if (!PlatformAddress::isPlatform(student.loginUrl, domain))
        return failed(notOnPlatform(student.name));

    if (!openLoginPage(student.loginUrl, page))
        return Outcome::Failed;

    const PageAccess &pages = m_context.pages;
    if (forms == Forms::KnownOnly && LoginPageCheck::onTabPage0(pages) == LoginPageCheck::Kind::UnknownForm) {
        fail(UserTexts::loginFailed);
        return Outcome::UnknownForm;
    }
    // Judged again on the page about to be filled, wherever the address has led: a redirect may
    // have taken the login elsewhere. The same document is then filled, or none.
    PageDocument toFill;
    QString filledAt;
    guardedStep([&] {
        toFill = pages.TabDocument(0);
        filledAt = pages.DocumentURL(toFill);
    });
    if (!toFill.isNull() && !PlatformAddress::isPlatform(filledAt, domain)) {
        m_offPlatformAddress = filledAt;
        fail(notOnPlatform(student.name));
        return Outcome::OffPlatform;
    }
    tell(RunStep::Kind::LoginFilling, UserTexts::loginFilling);
    PageDocument sentFrom;
    const bool submitted = guardedStep([&] {
        const PageDocument document = toFill;
        if (document.isNull())
            throw PageError(QStringLiteral("no document to fill"));
        pages.SetInputValue(pages.PageElement(document, QStringLiteral("tbx_UserID")), student.account);
        pages.SetInputValue(pages.PageElement(document, QStringLiteral("tbx_UserName")), student.name);
        pages.SetInputValue(pages.PageElement(document, QStringLiteral("tbx_Password")), student.password);
        sentFrom = document;
        // From here on a completed page is the platform's answer.
        m_window.setNavigationDone(false);
        pages.ClickElement(pages.PageElement(document, QStringLiteral("btn_Login")));
    });
    if (!submitted) {
        fail(noLoginForm(student.name));
        m_foundLoggedIn = storedStudentShown();
        return Outcome::NoForm;
    }

    m_context.wait.wait(m_context.timings.loginSubmitWait, WaitPoint::LoginFormSent);
    if (m_window.isClosing())
        return Outcome::Submitted;
    m_window.getcurruser();
    // Only an answer that has come is judged: the form's own page still shown tells nothing yet.
    // A platform slower than the wait is waited for as its login page was; a submit that brings
    // no page at all is left as it was sent.
    LoginAnswer answer = LoginAnswer::read(pages, sentFrom);
    if (answer.kind() == LoginAnswer::Kind::Pending) {
        if (NavigationWait::wait(m_window, m_context.timings.loginPageLimit) == NavigationWait::Outcome::Closing)
            return Outcome::Submitted;
        answer = LoginAnswer::read(pages, sentFrom);
    }
    if (answer.refused()) {
        m_refusalReason = answer.reason();
        fail(refusedText(answer, student.name));
        return Outcome::Refused;
    }
    return Outcome::Submitted;
}

QString OneKeyLogin::storedStudentShown() const
{
    const std::optional<QString> shown = CurrentStudentReader(m_context.pages).readName();
    if (!shown || shown->trimmed().isEmpty())
        return {};
    QStringList names;
    if (!m_dbase.listNames(names))
        return {};
    for (const QString &stored : std::as_const(names)) {
        if (stored.trimmed() == shown->trimmed())
            return stored;
    }
    return {};
}

bool OneKeyLogin::openLoginPage(const QString &address, LoginPage page)
{
    StudyWindow &window = m_context.window;
    if (window.pageCount() < 1)
        return fail(UserTexts::loginFailed);
    m_window.stopPage(0);
    m_context.wait.wait(m_context.timings.loginStopWait, WaitPoint::LoginStopped);
    // The program is going away: leave the page as it is.
    if (m_window.isClosing())
        return fail(UserTexts::loginFailed);

    tell(RunStep::Kind::LoginOpening, UserTexts::loginOpening);
    if (page == LoginPage::Fresh || window.pageLocation(0) != address) {
        m_window.setNavigationDone(false);
        window.navigatePage(0, address);
        switch (NavigationWait::wait(m_window, m_context.timings.loginPageLimit)) {
        case NavigationWait::Outcome::Done:
            break;
        case NavigationWait::Outcome::TimedOut:
            return fail(kPageTimedOut);
        case NavigationWait::Outcome::Closing:
            return fail(UserTexts::loginFailed);
        }
    }

    bool hasDocument = false;
    if (!guardedStep([&] { hasDocument = !m_context.pages.TabDocument(0).isNull(); }))
        return fail(UserTexts::loginFailed);
    if (!hasDocument)
        return fail(kNoDocument);
    return true;
}
