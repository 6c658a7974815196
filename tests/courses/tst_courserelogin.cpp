// The run's tick when the platform has ended the session, on a fake study window over real pages:
// the one-click student is logged in again on a login form the program knows, tab page 0 goes
// back to the course table and the course is opened again; a login the platform turns down once
// (its login page again, or its busy page) is made once more after a pause and the run goes on; a
// form it does not know, a login turned down twice in a row and attempts beyond the hourly bound
// are handed off once, with nothing typed; without a one-click login the tick fails as it always
// has.

#include "CourseFixture.h"
#include "TempAppFolder.h"
#include "WindowTestMain.h"
#include "base/ManualSteadyClock.h"
#include "base/UserTexts.h"
#include "browser/PageError.h"
#include "courses/CourseWatchdog.h"
#include "login/OneKeyLogin.h"
#include "login/RunRelogin.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"
#include "study/HandOff.h"

#include <QSignalSpy>

using std::chrono::milliseconds;

class TestCourseRelogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reloginReturnsToTheTableAndReopensTheCourse();
    void sessionEndSeenLogsInFirst();
    void reloginAndWatchdogOpenTheCourseOnce();
    void loginPageKinds_data();
    void loginPageKinds();
    void oneRefusalIsTriedAgainAfterAPause_data();
    void oneRefusalIsTriedAgainAfterAPause();
    void refusedPasswordIsNotTriedAgain();
    void atMostThreeAttemptsAnHour();
};

namespace {

const QString kName = QStringLiteral("张三");
const QString kAccount = QStringLiteral("220102199001010011");
const QString kPassword = QStringLiteral("pw-secret");
const QString kHost = QStringLiteral("www.varnelle.cn.localhost");
const QString kTickFailed = UserTexts::runTickFailed;
const QString kRelogging = QStringLiteral("平台已退出登陆，正在自动重新登陆学员：张三。");
const QString kOpening = UserTexts::loginOpening;
const QString kFilling = UserTexts::loginFilling;
const QString kReopening = UserTexts::reloggedReopening;

const QString kUserId = QStringLiteral("<input id=\"tbx_UserID\" name=\"tbx_UserID\">");
const QString kUserName = QStringLiteral("<input id=\"tbx_UserName\" name=\"tbx_UserName\">");
const QString kPasswordField = QStringLiteral("<input type=\"password\" id=\"tbx_Password\" name=\"tbx_Password\">");
const QString kButton = QStringLiteral("<input type=\"submit\" id=\"btn_Login\" value=\"登 录\">");
const QString kKnownFields = kUserId + kUserName + kPasswordField + kButton;

// A login page whose form posts to action, below header. Any typing into the page shows in the
// span "typed".
QString loginPage(
    const QString &fields, const QString &action = QStringLiteral("/space.html"), const QString &header = QString())
{
    return QStringLiteral("<!DOCTYPE html><title>学员登录</title>"
                          "<body oninput=\"document.getElementById('typed').textContent = 'typed'\">%3"
                          "<form method=\"post\" action=\"%1\">%2</form><span id=\"typed\"></span>")
        .arg(action, fields, header);
}

// A portal's header with its site search and links.
const QString kSearchBox = QStringLiteral("<input id=\"txtKeyword\" name=\"txtKeyword\" placeholder=\"站内搜索\">"
                                          "<input type=\"submit\" id=\"btnSearch\" value=\"搜索\">");
const QString kHeaderLinks = QStringLiteral("<a href=\"/\">网站首页</a><a href=\"/list.html\">我的课程</a>");

// A page that is one form all over, as server-side forms make it: the header's search and links,
// then the login box.
QString pageWideForm(const QString &loginBox)
{
    return loginPage(QStringLiteral("<div class=\"header\">%1%2</div><div class=\"login\">%3</div>")
                         .arg(kHeaderLinks, kSearchBox, loginBox));
}

// The course run with the re-login wired in as the program wires it, over the course pages, a
// login page on a host of the platform's domain and a student stored for the one-click login.
// The platform accepts the login by sending the form on to /space.html; /login-again.html is
// its login page again, as after a refused password.
struct ReloginFixture : CourseFixture {
    ReloginFixture()
        : CourseFixture(
            {{QStringLiteral("课程1"), QStringLiteral("10%")}, {QStringLiteral("课程2"), QStringLiteral("0%")}})
        , vault(folder.keyFolder())
        , dbase(folder.path(), vault)
        , login(context, window, dbase)
        , relogin(context, window, login, handOff, clock)
    {
        site.server.set(QStringLiteral("/login.html"), loginPage(kKnownFields));
        site.server.set(QStringLiteral("/login-again.html"), loginPage(kKnownFields));
        site.server.set(QStringLiteral("/space.html"),
            QStringLiteral("<!DOCTYPE html><title>个人空间</title><span id=\"lblPersonName\">张三</span>"));
        ok = ok && dbase.insertStudent({kName, loginUrl(), kAccount, kPassword, 45});
        RunLinks::reloginOnSessionEnd(run, relogin);
    }

    // The re-login's clock reads ms from now on; it only ever moves forward.
    void clockAt(qint64 ms) { clock.advance(ms - clock.nowMs()); }

    QString loginUrl() const { return site.server.url(QStringLiteral("/login.html"), kHost).toString(); }
    int requests(const QString &path) const { return site.server.requests(path); }

    // The platform ends the session: the course list's address shows this page from now on.
    void endSession(const QString &page = loginPage(kKnownFields))
    {
        site.server.set(QStringLiteral("/list.html"), page);
    }

    // One tick whose return to the course list arrives within its wait. When attempt is set, the
    // re-login's waits follow: the submit lands on landing and, unless that is the login page
    // again, the return to the course list arrives within the re-login's wait.
    void tick(bool attempt, const QString &landing = QStringLiteral("/space.html"))
    {
        arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
        if (attempt) {
            wait.at(WaitPoint::LoginFormSent,
                [this, landing] { QVERIFY(waitForPage(tab(0), site.server.url(landing, kHost))); });
            if (landing != QStringLiteral("/login-again.html"))
                arriveDuring(WaitPoint::CourseListAfterLogin, QStringLiteral("/list.html"));
        }
        run.fkTimerTimer();
    }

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

    TempAppFolder folder;
    PasswordVault vault;
    Tdm_Dbase dbase;
    OneKeyLogin login;
    HandOff handOff;
    ManualSteadyClock clock;
    RunRelogin relogin;
};

QStringList statusesSince(const FakeStudyWindow &window, qsizetype from)
{
    return window.statusHistory().mid(from);
}

} // namespace

void TestCourseRelogin::reloginReturnsToTheTableAndReopensTheCourse()
{
    ReloginFixture f;
    QVERIFY(f.ok);
    f.startWith({0, 1}, 1);
    QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(1, 1))));
    f.relogin.rememberOneClickLogin(kName);
    f.endSession();
    const int lectures = f.site.lectureRequests(1, 1);
    const qsizetype statuses = f.window.statusHistory().size();
    const qsizetype waits = f.wait.waits().size();
    QSignalSpy relogging(&f.relogin, &RunRelogin::recovered);
    QSignalSpy checked(&f.run, &CourseRun::tickChecked);
    QSignalSpy handedOff(&f.handOff, &HandOff::handedOff);

    // The platform takes the student in while the login waits after its submit.
    bool lockedDuringLogin = false;
    f.wait.at(WaitPoint::LoginStopped, [&] { lockedDuringLogin = !f.window.buttonsEnabled(); });
    f.wait.at(WaitPoint::LoginFormSent, [&] {
        QVERIFY(waitForPage(f.tab(0), f.site.server.url(QStringLiteral("/space.html"), kHost)));
        f.site.publish();
    });
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
    f.arriveDuring(WaitPoint::CourseListAfterLogin, QStringLiteral("/list.html"));
    f.arriveDuring(WaitPoint::CourseReopening, CourseSite::coursePath(1));
    f.run.fkTimerTimer();

    QCOMPARE(relogging.count(), 1);
    QCOMPARE(relogging.at(0).at(0).value<Recovery::Kind>(), Recovery::Kind::Relogin);
    QCOMPARE(relogging.at(0).at(1).toString(), kRelogging);
    QCOMPARE(statusesSince(f.window, statuses), (QStringList {kRelogging, kOpening, kFilling, kReopening}));
    QCOMPARE(f.wait.waits().mid(waits),
        (QList<milliseconds> {f.timings.courseOpenWait, f.timings.loginStopWait, f.timings.loginSubmitWait,
            f.timings.courseOpenWait, f.timings.courseLinkWait}));
    QCOMPARE(f.requests(QStringLiteral("/space.html")), 1);
    // The course table was read again and the course opened again down to its first lecture.
    QCOMPARE(checked.count(), 1);
    QVERIFY(checked.at(0).at(0).toBool());
    QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(1, 1))));
    QCOMPARE(f.site.lectureRequests(1, 1), lectures + 1);
    QCOMPARE(f.state.courseRow, 0);
    QCOMPARE(handedOff.count(), 0);
    QVERIFY(lockedDuringLogin);
    QVERIFY(f.window.buttonsEnabled());
    QVERIFY(f.run.timer()->isActive());
    for (const QString &text : f.window.statusHistory())
        QVERIFY(!text.contains(kPassword));
}

// The tick that logs the student in again also finds the player long missing: the re-login and the
// watchdog both want the course opened again, and it is opened once, as the watchdog says.
void TestCourseRelogin::reloginAndWatchdogOpenTheCourseOnce()
{
    ReloginFixture f;
    QVERIFY(f.ok);
    f.context.timings.missingPlayerTicks = 1;
    CourseWatchdog watchdog(f.context, f.run);
    f.startWith({0, 1}, 1);
    QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(1, 1))));
    f.relogin.rememberOneClickLogin(kName);
    f.endSession();
    const int lectures = f.site.lectureRequests(1, 1);
    const qsizetype statuses = f.window.statusHistory().size();
    QSignalSpy opened(&f.run, &CourseRun::openingDone);
    QSignalSpy recovered(&watchdog, &CourseWatchdog::recovered);
    QSignalSpy checked(&f.run, &CourseRun::tickChecked);

    f.wait.at(WaitPoint::LoginFormSent, [&] {
        QVERIFY(waitForPage(f.tab(0), f.site.server.url(QStringLiteral("/space.html"), kHost)));
        f.site.publish();
    });
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
    f.arriveDuring(WaitPoint::CourseListAfterLogin, QStringLiteral("/list.html"));
    f.arriveDuring(WaitPoint::CourseReopening, CourseSite::coursePath(1));
    f.run.fkTimerTimer();

    QCOMPARE(checked.count(), 1);
    QVERIFY(checked.at(0).at(0).toBool());
    QCOMPARE(opened.count(), 1);
    QCOMPARE(f.wait.points().count(WaitPoint::CourseReopening), 1);
    QCOMPARE(recovered.count(), 1);
    QCOMPARE(recovered.at(0).at(0).value<Recovery::Kind>(), Recovery::Kind::MissingPlayer);
    QCOMPARE(statusesSince(f.window, statuses),
        (QStringList {kRelogging, kOpening, kFilling, UserTexts::playerMissingReopening}));
    QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(1, 1))));
    QCOMPARE(f.site.lectureRequests(1, 1), lectures + 1);
}

// A page of the run sent to the login page (the player's, here) has told that the session ended:
// the tick it brings about logs the student in straight away, without first taking tab page 0
// back to the course list only to find the login page there.
void TestCourseRelogin::sessionEndSeenLogsInFirst()
{
    ReloginFixture f;
    QVERIFY(f.ok);
    f.startWith({0, 1}, 1);
    QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(1, 1))));
    f.relogin.rememberOneClickLogin(kName);
    f.endSession();
    const int listLoads = f.requests(QStringLiteral("/list.html"));
    const qsizetype waits = f.wait.waits().size();
    QSignalSpy checked(&f.run, &CourseRun::tickChecked);

    f.wait.at(WaitPoint::LoginFormSent, [&] {
        QVERIFY(waitForPage(f.tab(0), f.site.server.url(QStringLiteral("/space.html"), kHost)));
        f.site.publish();
    });
    f.arriveDuring(WaitPoint::CourseListAfterLogin, QStringLiteral("/list.html"));
    f.arriveDuring(WaitPoint::CourseReopening, CourseSite::coursePath(1));
    QVERIFY(f.run.checkSessionNow());
    QTRY_COMPARE(checked.count(), 1);
    QVERIFY(checked.at(0).at(0).toBool());
    QCOMPARE(f.wait.waits().mid(waits),
        (QList<milliseconds> {
            f.timings.loginStopWait, f.timings.loginSubmitWait, f.timings.courseOpenWait, f.timings.courseLinkWait}));
    // The course list was loaded once, after the login, and the course opened again.
    QCOMPARE(f.requests(QStringLiteral("/list.html")), listLoads + 1);
    QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(1, 1))));
    QCOMPARE(f.requests(QStringLiteral("/space.html")), 1);
}

void TestCourseRelogin::loginPageKinds_data()
{
    QTest::addColumn<QString>("page"); // what the course list's address shows once the session ended
    QTest::addColumn<bool>("remembered"); // a one-click login was made
    QTest::addColumn<bool>("attempt"); // the student is logged in again
    QTest::addColumn<bool>("handedOff"); // the page is handed off as a form the program does not know

    const QString captcha
        = QStringLiteral("<input id=\"tbx_Code\" name=\"tbx_Code\"><img id=\"imgCaptcha\" alt=\"验证码\">");
    QTest::newRow("captcha") << loginPage(kUserId + kUserName + kPasswordField + captcha + kButton) << true << false
                             << true;
    QTest::newRow("one more text field, by name only")
        << loginPage(kKnownFields + QStringLiteral("<input name=\"txtMobile\">")) << true << false << true;
    QTest::newRow("one more list to choose from")
        << loginPage(kKnownFields + QStringLiteral("<select id=\"ddlYear\"><option>2014</option></select>")) << true
        << false << true;
    QTest::newRow("no btn_Login") << loginPage(
        kUserId + kUserName + kPasswordField + QStringLiteral("<input type=\"submit\" value=\"登 录\">"))
                                  << true << false << true;
    QTest::newRow("password under another id")
        << loginPage(kUserId + kUserName + QStringLiteral("<input type=\"password\" id=\"txtPwd\">") + kButton) << true
        << false << true;
    QTest::newRow("hidden, unrendered, disabled and tick-box fields need nothing") << loginPage(kKnownFields
        + QStringLiteral("<input type=\"hidden\" name=\"__VIEWSTATE\" value=\"x\">"
                         "<input type=\"checkbox\" id=\"chkRemember\"><input id=\"tbx_Code\" style=\"display:none\">"
                         "<input id=\"tbx_Unit\" disabled><input id=\"tbx_Note\" style=\"visibility:hidden\">"))
                                                                                   << true << true << false;
    QTest::newRow("no password field: not a login page") << QStringLiteral(
        "<!DOCTYPE html><title>登录</title><p>请重新登录</p><input id=\"tbx_Search\">"
        "<span id=\"typed\"></span>") << true << false << false;
    QTest::newRow("no one-click login") << loginPage(kKnownFields) << false << false << false;

    // What else a portal's page holds besides its login form.
    QTest::newRow("search form in the header, apart from the login form")
        << loginPage(kKnownFields, QStringLiteral("/space.html"),
               QStringLiteral("<form action=\"/search.html\">%1</form>%2").arg(kSearchBox, kHeaderLinks))
        << true << true << false;
    QTest::newRow("a portal: search form, a second table and a frame beside the login form") << loginPage(
        QStringLiteral("<table><tr><td>%1</td></tr></table>").arg(kKnownFields), QStringLiteral("/space.html"),
        QStringLiteral("<form action=\"/search.html\">%1</form><table><tr><td>通知公告</td></tr></table>"
                       "<iframe src=\"about:blank\"></iframe>")
            .arg(kSearchBox)) << true << true << false;
    QTest::newRow("search box outside any form")
        << loginPage(kKnownFields, QStringLiteral("/space.html"), kSearchBox) << true << true << false;
    QTest::newRow("one page-wide form with a search box") << pageWideForm(kKnownFields) << true << true << false;
    QTest::newRow("page-wide form, fields in table rows")
        << pageWideForm(QStringLiteral("<table><tr><td>身份证号</td><td>%1</td></tr><tr><td>姓名</td><td>%2</td></tr>"
                                       "<tr><td>密码</td><td>%3</td></tr><tr><td colspan=\"2\">%4</td></tr></table>")
                            .arg(kUserId, kUserName, kPasswordField, kButton))
        << true << true << false;
    QTest::newRow("page-wide form, a code field beside the password") << pageWideForm(kUserId + kUserName
        + QStringLiteral("<div>%1<input id=\"txtCode\"><img alt=\"验证码\"></div>").arg(kPasswordField) + kButton)
                                                                      << true << false << true;
    QTest::newRow("an extra required field inside the login form, search apart")
        << loginPage(kKnownFields + QStringLiteral("<input id=\"tbx_Unit\" required>"), QStringLiteral("/space.html"),
               QStringLiteral("<form action=\"/search.html\">%1</form>").arg(kSearchBox))
        << true << false << true;
    QTest::newRow("a second password field to confirm") << loginPage(kUserId + kUserName + kPasswordField
            + QStringLiteral("<input type=\"password\" id=\"tbx_Password2\">") + kButton,
        QStringLiteral("/space.html"), QStringLiteral("<form action=\"/search.html\">%1</form>").arg(kSearchBox))
                                                        << true << false << true;
    QTest::newRow("page-wide form, a confirm field after the login button")
        << pageWideForm(kKnownFields + QStringLiteral("<input type=\"password\" id=\"tbx_Password2\">")) << true
        << false << true;
}

void TestCourseRelogin::loginPageKinds()
{
    QFETCH(QString, page);
    QFETCH(bool, remembered);
    QFETCH(bool, attempt);
    QFETCH(bool, handedOff);
    ReloginFixture f;
    QVERIFY(f.ok);
    f.startWith({0, 1}, 1);
    if (remembered)
        f.relogin.rememberOneClickLogin(kName);
    f.endSession(page);
    const qsizetype statuses = f.window.statusHistory().size();
    QSignalSpy relogging(&f.relogin, &RunRelogin::recovered);
    QSignalSpy handOffs(&f.handOff, &HandOff::handedOff);

    // Two ticks where nothing is attempted: a hand-off is told once.
    for (int tick = 0; tick < (attempt ? 1 : 2); ++tick) {
        f.tick(attempt);
        QVERIFY(f.run.timer()->isActive());
    }
    QCOMPARE(relogging.count(), attempt ? 1 : 0);
    QCOMPARE(handOffs.count(), handedOff ? 1 : 0);
    if (handedOff)
        QCOMPARE(handOffs.at(0).at(0).value<HandOff::Cause>(), HandOff::Cause::UnknownLoginForm);
    QCOMPARE(f.requests(QStringLiteral("/login.html")), attempt ? 1 : 0);
    QCOMPARE(f.requests(QStringLiteral("/space.html")), attempt ? 1 : 0);
    QVERIFY(f.state.autoSwitchMode);
    QVERIFY(f.window.buttonsEnabled());
    if (!attempt) {
        // Nothing typed into the page, and the tick reports as it always has.
        QCOMPARE(f.textOf(QStringLiteral("typed")), QString());
        QCOMPARE(statusesSince(f.window, statuses), (QStringList {kTickFailed, kTickFailed}));
    }
}

void TestCourseRelogin::oneRefusalIsTriedAgainAfterAPause_data()
{
    QTest::addColumn<QString>("refusal"); // the platform's first answer to the form
    QTest::addColumn<QString>("reason"); // its words, as the status line repeats them
    QTest::newRow("login page again, with its message")
        << loginPage(QStringLiteral("<span id=\"lblMessage\">身份证号或密码错误！</span>") + kKnownFields)
        << QStringLiteral("（身份证号或密码错误！）");
    QTest::newRow("login page again, no message") << loginPage(kKnownFields) << QString();
    QTest::newRow("busy, no form") << QStringLiteral(
        "<!DOCTYPE html><title>提示信息</title><span id=\"lblError\">系统繁忙，请稍后再试。</span>"
        "<a href=\"/login.html\">返回登录页</a>")
                                   << QStringLiteral("（系统繁忙，请稍后再试。）");
}

// The platform turns the first login down and takes the second in: the run tells when it tries
// again, waits the pause through its wait, logs in and goes on with the course, handing nothing off.
void TestCourseRelogin::oneRefusalIsTriedAgainAfterAPause()
{
    QFETCH(QString, refusal);
    QFETCH(QString, reason);
    ReloginFixture f;
    QVERIFY(f.ok);
    f.site.server.set(QStringLiteral("/login.html"), loginPage(kKnownFields, QStringLiteral("/answer.html")));
    f.site.server.set(QStringLiteral("/answer.html"), refusal);
    f.startWith({0, 1}, 1);
    f.relogin.rememberOneClickLogin(kName);
    f.endSession();
    const QUrl answer = f.site.server.url(QStringLiteral("/answer.html"), kHost);
    const qsizetype waits = f.wait.waits().size();
    QSignalSpy relogging(&f.relogin, &RunRelogin::recovered);
    QSignalSpy handOffs(&f.handOff, &HandOff::handedOff);
    QSignalSpy checked(&f.run, &CourseRun::tickChecked);

    // Waits: the tick's return to the list, the first login's stop and submit, the pause, the
    // second login's stop and submit, the return to the list, the course's link.
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
    f.wait.at(WaitPoint::LoginFormSent, [&] { QVERIFY(waitForPage(f.tab(0), answer)); });
    int loginsAtPause = -1;
    QString toldAtPause;
    f.wait.at(WaitPoint::ReloginRetryPause, [&] {
        loginsAtPause = f.requests(QStringLiteral("/answer.html"));
        toldAtPause = f.window.statusText();
        // The platform takes the next login in.
        f.site.server.set(QStringLiteral("/answer.html"),
            QStringLiteral("<!DOCTYPE html><title>个人空间</title><span id=\"lblPersonName\">张三</span>"));
    });
    f.wait.at(WaitPoint::LoginFormSent, 1, [&] {
        QVERIFY(waitForPage(f.tab(0), answer));
        f.site.publish();
    });
    f.arriveDuring(WaitPoint::CourseListAfterLogin, QStringLiteral("/list.html"));
    f.arriveDuring(WaitPoint::CourseReopening, CourseSite::coursePath(1));
    f.run.fkTimerTimer();

    QCOMPARE(f.wait.waits().mid(waits),
        (QList<milliseconds> {f.timings.courseOpenWait, f.timings.loginStopWait, f.timings.loginSubmitWait,
            f.timings.reloginRetryPause, f.timings.loginStopWait, f.timings.loginSubmitWait, f.timings.courseOpenWait,
            f.timings.courseLinkWait}));
    // Not at once: the pause came between the two logins, with the status line saying when.
    QCOMPARE(loginsAtPause, 1);
    // The pause of the table, a minute, and the clock time it ends at.
    const QString told
        = QStringLiteral("平台拒绝了学员：张三  的自动登陆") + reason + QStringLiteral("，软件将在1分钟后（");
    QVERIFY2(toldAtPause.startsWith(told) && toldAtPause.endsWith(QStringLiteral("）再次自动登陆。")),
        qPrintable(toldAtPause));
    QCOMPARE(f.requests(QStringLiteral("/answer.html")), 2);
    QCOMPARE(f.requests(QStringLiteral("/login.html")), 2);
    // One re-login, the course table read again and the course opened again; nobody told.
    QCOMPARE(relogging.count(), 1);
    QCOMPARE(handOffs.count(), 0);
    QCOMPARE(checked.count(), 1);
    QVERIFY(checked.at(0).at(0).toBool());
    QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(1, 1))));
    QVERIFY(f.window.buttonsEnabled());
    QVERIFY(f.run.timer()->isActive());
}

void TestCourseRelogin::refusedPasswordIsNotTriedAgain()
{
    ReloginFixture f;
    QVERIFY(f.ok);
    // The platform takes the form back to its login page: the stored password is wrong.
    f.site.server.set(QStringLiteral("/login.html"), loginPage(kKnownFields, QStringLiteral("/login-again.html")));
    f.startWith({0, 1}, 1);
    f.relogin.rememberOneClickLogin(kName);
    f.endSession();
    QSignalSpy relogging(&f.relogin, &RunRelogin::recovered);
    QSignalSpy handOffs(&f.handOff, &HandOff::handedOff);
    // The refusal, the pause and the same refusal again: the second submit lands after its wait.
    const auto refusedTwice = [&f] {
        f.wait.at(WaitPoint::LoginFormSent, 1,
            [&f] { QVERIFY(waitForPage(f.tab(0), f.site.server.url(QStringLiteral("/login-again.html"), kHost))); });
        f.tick(true, QStringLiteral("/login-again.html"));
    };

    refusedTwice();
    QCOMPARE(relogging.count(), 1);
    QCOMPARE(handOffs.count(), 1);
    QCOMPARE(handOffs.at(0).at(0).value<HandOff::Cause>(), HandOff::Cause::WrongPassword);
    QVERIFY(handOffs.at(0).at(1).toString().contains(kName));
    QVERIFY(!handOffs.at(0).at(1).toString().contains(kPassword));
    QCOMPARE(f.window.statusText(), kTickFailed);
    QCOMPARE(f.requests(QStringLiteral("/login-again.html")), 2);
    QCOMPARE(f.wait.waits().count(f.timings.reloginRetryPause), 1);

    // The next tick finds the login page again and leaves it alone.
    f.tick(false);
    QCOMPARE(relogging.count(), 1);
    QCOMPARE(handOffs.count(), 1);
    QCOMPARE(f.requests(QStringLiteral("/login.html")), 2);

    // A new one-click login changes the situation: the tick tries again and tells again.
    f.relogin.rememberOneClickLogin(kName);
    refusedTwice();
    QCOMPARE(relogging.count(), 2);
    QCOMPARE(handOffs.count(), 2);
    QCOMPARE(f.requests(QStringLiteral("/login-again.html")), 4);
    QVERIFY(f.window.buttonsEnabled());
}

// The platform takes the student in each time but ends the session again at once. The bound is
// read from the timing table and the time from the test's clock.
void TestCourseRelogin::atMostThreeAttemptsAnHour()
{
    ReloginFixture f;
    QVERIFY(f.ok);
    const qint64 span = 3600;
    f.context.timings.reloginSpan = milliseconds(span);
    f.startWith({0, 1}, 1);
    f.relogin.rememberOneClickLogin(kName);
    f.endSession();
    QSignalSpy relogging(&f.relogin, &RunRelogin::recovered);
    QSignalSpy handOffs(&f.handOff, &HandOff::handedOff);

    for (const qint64 at : {qint64(0), qint64(10), qint64(20)}) {
        f.clockAt(at);
        f.tick(true);
    }
    QCOMPARE(relogging.count(), 3);
    QCOMPARE(handOffs.count(), 0);

    // The fourth within the span is refused and handed off, once.
    for (const qint64 at : {qint64(30), span - 1}) {
        f.clockAt(at);
        f.tick(false);
    }
    QCOMPARE(relogging.count(), 3);
    QCOMPARE(f.requests(QStringLiteral("/login.html")), 3);
    QCOMPARE(handOffs.count(), 1);
    QCOMPARE(handOffs.at(0).at(0).value<HandOff::Cause>(), HandOff::Cause::ReloginsUsedUp);
    QCOMPARE(f.window.statusText(), kTickFailed);

    // The span slides: once the first attempt is an hour old one more is allowed, and no more.
    f.clockAt(span);
    f.tick(true);
    QCOMPARE(relogging.count(), 4);
    f.clockAt(span + 5);
    f.tick(false);
    QCOMPARE(relogging.count(), 4);
    QCOMPARE(f.requests(QStringLiteral("/login.html")), 4);
    QVERIFY(f.state.autoSwitchMode);
}

VARNELLE_WINDOW_TEST_MAIN(TestCourseRelogin)
#include "tst_courserelogin.moc"
