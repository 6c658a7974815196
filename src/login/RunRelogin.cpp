#include "login/RunRelogin.h"

#include "base/SteadyClock.h"
#include "base/UserTexts.h"
#include "browser/WaitSeam.h"
#include "login/CurrentStudentReader.h"
#include "login/LoginAnswer.h"
#include "login/LoginPageCheck.h"
#include "login/LoginWindow.h"
#include "login/OneKeyLogin.h"
#include "store/StudyState.h"
#include "study/HandOff.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

#include <QTime>

#include <algorithm>

namespace {

QString reloggingText(const QString &name)
{
    return QStringLiteral("平台已退出登陆，正在自动重新登陆学员：") + name + QStringLiteral("。");
}

const QString kUnknownForm
    = QStringLiteral("平台已退出登陆，但登陆网页上有验证码或软件不认识的填写项，软件不能自动重新登陆。"
                     "请您手工登陆平台，软件会在下次定时检查时继续自动换课学习。");

// The platform's words in brackets, nothing when it gave none.
QString reasonInBrackets(const QString &reason)
{
    return reason.isEmpty() ? QString() : QStringLiteral("（") + reason + QStringLiteral("）");
}

QString offPlatformText(const QString &address)
{
    return QStringLiteral("平台已退出登陆，但登陆网页转到了平台以外的网站（") + address
        + QStringLiteral("），软件没有填写帐号和密码，不能自动重新登陆。请检查学员的学习网址，手工登陆后软件会在下次定"
                         "时检查时继续自动换课学习。");
}

QString passwordRefusedText(const QString &name, const QString &reason)
{
    return QStringLiteral("自动重新登陆学员：") + name + QStringLiteral("  失败，平台不接受系统中保存的密码")
        + reasonInBrackets(reason)
        + QStringLiteral("。请在“学员管理”中改正密码，再用“一键登陆”登陆，"
                         "软件会在下次定时检查时继续自动换课学习。");
}

QString pauseText(std::chrono::milliseconds pause)
{
    const qint64 seconds = std::max<qint64>(1, (pause.count() + 999) / 1000);
    if (seconds < 60 || seconds % 60 != 0)
        return QStringLiteral("%1秒").arg(seconds);
    return QStringLiteral("%1分钟").arg(seconds / 60);
}

QString retryText(const QString &name, const QString &reason, std::chrono::milliseconds pause)
{
    const QString at = QTime::currentTime().addMSecs(int(pause.count())).toString(QStringLiteral("HH:mm:ss"));
    return QStringLiteral("平台拒绝了学员：") + name + QStringLiteral("  的自动登陆") + reasonInBrackets(reason)
        + QStringLiteral("，软件将在%1后（%2）再次自动登陆。").arg(pauseText(pause), at);
}

QString usedUpText(int attempts)
{
    return QStringLiteral("平台一小时内已多次退出登陆，软件已自动重新登陆%1次，不再自动登陆。"
                          "请检查网络和平台，手工登陆后软件会在下次定时检查时继续自动换课学习。")
        .arg(attempts);
}

} // namespace

RunRelogin::RunRelogin(const StudyContext &context, LoginWindow &window, OneKeyLogin &login, HandOff &handOff,
    const SteadyClock &clock, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_window(window)
    , m_login(login)
    , m_handOff(handOff)
    , m_clock(clock)
{
}

void RunRelogin::rememberOneClickLogin(const QString &name)
{
    m_context.state.oneClickStudent = name;
    m_passwordRefused = false;
    m_ledOffPlatform = false;
    clearCauses();
}

void RunRelogin::courseTableRead()
{
    m_passwordRefused = false;
    m_ledOffPlatform = false;
    clearCauses();
}

void RunRelogin::clearCauses()
{
    m_handOff.clear(HandOff::Cause::UnknownLoginForm);
    m_handOff.clear(HandOff::Cause::LoginOffPlatform);
    m_handOff.clear(HandOff::Cause::WrongPassword);
    m_handOff.clear(HandOff::Cause::ReloginsUsedUp);
}

bool RunRelogin::recoverSession(bool endSeen)
{
    // Without a one-click login the run has nobody to log in: it reports the tick as it always has.
    const QString name = m_context.state.oneClickStudent;
    if (name.isEmpty())
        return false;

    // Tab page 0 is still on a page of the ended session when the end was seen elsewhere: the
    // login loads the login address, and fills only a form it knows, which it checks there.
    OneKeyLogin::Forms forms = OneKeyLogin::Forms::Any;
    switch (LoginPageCheck::onTabPage0(m_context.pages)) {
    case LoginPageCheck::Kind::NotLoginPage:
        if (!endSeen)
            return false;
        forms = OneKeyLogin::Forms::KnownOnly;
        break;
    case LoginPageCheck::Kind::UnknownForm:
        m_handOff.raise(HandOff::Cause::UnknownLoginForm, kUnknownForm);
        return false;
    case LoginPageCheck::Kind::KnownForm:
        break;
    }
    if (m_passwordRefused || m_ledOffPlatform)
        return false;
    if (!attemptAllowed()) {
        m_handOff.raise(HandOff::Cause::ReloginsUsedUp, usedUpText(m_context.timings.reloginsPerSpan));
        return false;
    }
    m_attempts.append(m_clock.nowMs());

    // The tool strips stay locked for the whole re-login, as for a login from the dialog: no
    // second login and no new run can start inside its waits.
    StudyWindow &window = m_context.window;
    window.setbuttonok(false);
    const bool recovered = logInAgain(forms);
    window.setbuttonok(true);
    return recovered;
}

void RunRelogin::tell(RunStep::Kind step, const QString &text)
{
    m_context.window.setStatusText(text);
    Q_EMIT stepTold(step, text);
}

bool RunRelogin::logInAgain(OneKeyLogin::Forms forms)
{
    StudyWindow &window = m_context.window;
    const QString name = m_context.state.oneClickStudent;
    const QString text = reloggingText(name);
    window.setStatusText(text);
    Q_EMIT recovered(Recovery::Kind::Relogin, text);
    QString reason;
    const OneKeyLogin::Outcome outcome = logInRetryingRefusal(name, forms, reason);
    if (m_window.isClosing())
        return false;
    switch (outcome) {
    case OneKeyLogin::Outcome::Submitted:
        break;
    case OneKeyLogin::Outcome::Refused:
        m_passwordRefused = true;
        m_handOff.raise(HandOff::Cause::WrongPassword, passwordRefusedText(name, reason));
        return false;
    case OneKeyLogin::Outcome::UnknownForm:
        m_handOff.raise(HandOff::Cause::UnknownLoginForm, kUnknownForm);
        return false;
    case OneKeyLogin::Outcome::OffPlatform:
        // Not tried again until the person has seen to it: the next try would lead there too.
        m_ledOffPlatform = true;
        m_handOff.raise(HandOff::Cause::LoginOffPlatform, offPlatformText(m_login.offPlatformAddress()));
        return false;
    case OneKeyLogin::Outcome::NoForm:
    case OneKeyLogin::Outcome::Failed:
        return false;
    }
    if (m_findCourseList) {
        if (!m_findCourseList(m_context.state.courseListUrl))
            return false;
        // Where the list was found this time is where the run's ticks bring tab page 0 back to.
        m_context.state.courseListUrl = window.pageLocation(0);
        return true;
    }
    window.navigatePage(0, m_context.state.courseListUrl);
    m_context.wait.wait(m_context.timings.courseOpenWait, WaitPoint::CourseListAfterLogin);
    return true;
}

bool RunRelogin::logInKeptStudent(const QString &name, const QString &courseListUrl, QString &failure)
{
    // Later re-logins of the run log this student in.
    rememberOneClickLogin(name);
    StudyWindow &window = m_context.window;
    // As the login dialog does: a player left in tab page 1 has no session behind it any more.
    if (window.pageCount() == 2)
        window.closeSecondPage();
    window.setActivePage(0);
    window.setStatusFailed(false);
    tell(RunStep::Kind::LoginStarted, UserTexts::loginStarted);
    window.setbuttonok(false);
    QString reason;
    const OneKeyLogin::Outcome outcome = logInRetryingRefusal(name, OneKeyLogin::Forms::KnownOnly, reason);
    window.setbuttonok(true);
    if (m_window.isClosing()) {
        failure = UserTexts::loginFailed;
        return false;
    }
    switch (outcome) {
    case OneKeyLogin::Outcome::Submitted:
        break;
    case OneKeyLogin::Outcome::Refused:
        m_passwordRefused = true;
        failure = QStringLiteral("平台不接受学员：") + name + QStringLiteral("  在系统中保存的密码")
            + reasonInBrackets(reason) + QStringLiteral("，请在“学员管理”中改正密码。");
        return false;
    case OneKeyLogin::Outcome::UnknownForm:
        failure = QStringLiteral("学员：") + name
            + QStringLiteral("  的登陆网页上有验证码或软件不认识的填写项，软件不能自动登陆。");
        return false;
    case OneKeyLogin::Outcome::OffPlatform:
        failure = QStringLiteral("学员：") + name + QStringLiteral("  的登陆网页转到了平台以外的网站（")
            + m_login.offPlatformAddress() + QStringLiteral("），软件没有填写帐号和密码。请检查学员的学习网址。");
        return false;
    case OneKeyLogin::Outcome::NoForm: {
        // The browser kept the platform's session over the restart: the platform sends its login
        // page on to the student's own page. Only this very student counts as logged in.
        const std::optional<QString> current = CurrentStudentReader(m_context.pages).readName();
        if (!current || current->trimmed() != name.trimmed()) {
            failure = m_login.failureText();
            return false;
        }
        break;
    }
    case OneKeyLogin::Outcome::Failed:
        failure = m_login.failureText();
        return false;
    }
    tell(RunStep::Kind::LoginSucceeded, UserTexts::loginSucceeded);
    // Without an address the caller finds the course list from the student's own page.
    if (courseListUrl.isEmpty())
        return true;
    window.navigatePage(0, courseListUrl);
    m_context.wait.wait(m_context.timings.courseOpenWait, WaitPoint::CourseListAfterLogin);
    return true;
}

OneKeyLogin::Outcome RunRelogin::logInRetryingRefusal(const QString &name, OneKeyLogin::Forms forms, QString &reason)
{
    OneKeyLogin::LoginPage page = OneKeyLogin::LoginPage::AsShown;
    for (int attempt = 1;; ++attempt) {
        OneKeyLogin::Outcome outcome = m_login.logIn(name, forms, page);
        if (m_window.isClosing())
            return outcome;
        reason = m_login.refusalReason();
        if (outcome == OneKeyLogin::Outcome::Submitted && refusedAfterSubmit(reason))
            outcome = OneKeyLogin::Outcome::Refused;
        // A platform that is busy for a moment turns a sound record down as well: only a refusal
        // that comes again after a pause stands.
        if (outcome != OneKeyLogin::Outcome::Refused || attempt == 2)
            return outcome;
        tell(RunStep::Kind::LoginRetrying, retryText(name, reason, m_context.timings.reloginRetryPause));
        m_context.wait.wait(m_context.timings.reloginRetryPause, WaitPoint::ReloginRetryPause);
        if (m_window.isClosing())
            return OneKeyLogin::Outcome::Failed;
        // The refusal may stand at the login address itself: the second try loads the login page
        // again. After a refusal the platform may ask for more there (a captcha): the second try
        // fills only a form the program knows.
        page = OneKeyLogin::LoginPage::Fresh;
        forms = OneKeyLogin::Forms::KnownOnly;
    }
}

bool RunRelogin::refusedAfterSubmit(QString &reason) const
{
    if (!LoginAnswer::read(m_context.pages).refused())
        return false;
    // The login page may only be the one the form was sent from, its answer still on the way (a
    // slow platform, a busy computer): the refusal is told only if the page a course page would
    // have had to come in shows it still.
    m_context.wait.wait(m_context.timings.courseOpenWait, WaitPoint::RefusalSecondLook);
    const LoginAnswer answer = LoginAnswer::read(m_context.pages);
    if (!answer.refused())
        return false;
    reason = answer.reason();
    return true;
}

bool RunRelogin::attemptAllowed()
{
    const qint64 now = m_clock.nowMs();
    const qint64 span = m_context.timings.reloginSpan.count();
    m_attempts.removeIf([&](qint64 at) { return now - at >= span; });
    return m_attempts.size() < m_context.timings.reloginsPerSpan;
}
