// The one-click login in the program's own main window against the simulated platform: the
// window's document-complete handling ends the wait for the login page, the platform takes the
// form or turns it down (a wrong password, a busy platform), which the status line tells as a
// failure in the platform's words, a student already logged in meets no form, and closing the
// main window ends the wait at once.

#include "PageWaits.h"
#include "SimPlatform.h"
#include "ViewList.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/StatusLine.h"
#include "base/UserTexts.h"
#include "browser/GuardedStep.h"
#include "browser/MessageBoxes.h"
#include "browser/WebView.h"
#include "login/LoginDialog.h"
#include "login/OneKeyLogin.h"
#include "store/StudyState.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using std::chrono::milliseconds;

class TestLoginWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBoxes::clearTestState(); }
    void loginThroughThePlatform_data();
    void loginThroughThePlatform();
    void alreadyLoggedIn();
    void loggedInByHandIsTheRunsStudent();
    void mainWindowClosesDuringTheWait();
};

namespace {

const QString kSucceeded = UserTexts::loginSucceeded;
const QString kError12 = QStringLiteral("自动登陆失败！找不到登陆口。可能的原因：系统中学员：王小明  "
                                        "的学习网址不是Varnelle登陆网址或您已登陆。错误代号：1-2");

struct Rig {
    explicit Rig(const Timings &timings = WindowFixture::testTimings())
        : fixture(true, timings)
    {
        started = platform.start();
    }

    bool addStudent(const QString &password)
    {
        const SimStudentAccount demo = SimOptions::demoStudent();
        return fixture.dbase.insertStudent({demo.name, platform.loginUrl().toString(), demo.id, password, 90});
    }
    Tfrm_main &window() { return *fixture.window; }
    Tfrm_onelog &dialog() { return fixture.automation->loginDialog(); }
    WebView *tab(int i) { return window().tabs().tabView(i); }
    QJsonObject counters() const { return platform.state()[QStringLiteral("counters")].toObject(); }
    // The text of lblPersonName on tab page 0, empty when there is none.
    QString personName()
    {
        QString name;
        guardedStep([&] {
            const PageAccess &pages = fixture.automation->pageAccess();
            name = pages.ElementText(pages.PageElement(pages.TabDocument(0), QStringLiteral("lblPersonName")));
        });
        return name;
    }
    // Shows the program on the platform's home page, as it starts.
    bool showOnHomePage()
    {
        if (!fixture.dbase.saveMainURL(platform.baseUrl().toString()))
            return false;
        window().show();
        return waitForPage(tab(0), platform.baseUrl());
    }

    SimPlatform platform;
    WindowFixture fixture;
    bool started = false;
};

} // namespace

void TestLoginWindow::loginThroughThePlatform_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("busy"); // the platform is too busy for one login
    QTest::addColumn<QString>("told"); // the status line afterwards
    const QString demo = SimOptions::demoStudent().password;
    QTest::newRow("right password") << demo << false << kSucceeded;
    QTest::newRow("wrong password")
        << QStringLiteral("wrong") << false
        << QStringLiteral("自动登陆失败！原因：平台拒绝登陆：登录失败：身份证号、姓名或密码错误，请重新输入。"
                          "请在“学员管理”中核对学员：王小明  的帐号和密码。");
    QTest::newRow("platform busy") << demo << true
                                   << QStringLiteral("自动登陆失败！原因：平台拒绝登陆：系统繁忙，请稍后再试。");
}

void TestLoginWindow::loginThroughThePlatform()
{
    QFETCH(QString, password);
    QFETCH(bool, busy);
    QFETCH(QString, told);
    const bool accepted = told == kSucceeded;
    Rig rig;
    QVERIFY(rig.started);
    QVERIFY(rig.addStudent(password));
    if (busy)
        QVERIFY(rig.platform.setOption(QStringLiteral("login-busy"), QStringLiteral("1"), nullptr));
    QVERIFY(rig.showOnHomePage());
    QSignalSpy submitted(&rig.dialog(), &Tfrm_onelog::loginSubmitted);
    rig.dialog().show();
    rig.dialog().Btn_log->click();

    // Whether the platform took the form is what its answer tells; a login turned down is a
    // failure, and it is not sent again.
    QCOMPARE(rig.window().statusLine()->text(), told);
    QCOMPARE(rig.window().statusLine()->isFailed(), !accepted);
    QCOMPARE(submitted.count(), accepted ? 1 : 0);
    QCOMPARE(rig.fixture.pubdata.studyState().minutesPerCourse, 90);
    QVERIFY(!rig.dialog().isVisible());
    QCOMPARE(rig.counters()[QStringLiteral("logins")].toInt(), accepted ? 1 : 0);
    QCOMPARE(rig.counters()[QStringLiteral("failedLogins")].toInt(), accepted ? 0 : 1);
    QCOMPARE(rig.counters()[QStringLiteral("busyRefusals")].toInt(), busy ? 1 : 0);
    QVERIFY(rig.fixture.pubdata.studyState().oneClickStudent.isEmpty() != accepted);
    const QString space = rig.platform.url(QStringLiteral("/Space/Default.aspx")).toString();
    if (accepted) {
        QVERIFY(waitForPage(rig.tab(0), QUrl(space)));
        QCOMPARE(rig.personName(), SimOptions::demoStudent().name);
    } else {
        QVERIFY(waitUntilComplete(rig.tab(0)));
        QCOMPARE(rig.tab(0)->locationUrl(), rig.platform.loginUrl().toString());
        QCOMPARE(rig.personName(), QString());
    }
}

// The platform sends a student who is logged in from its login page to the student's own page,
// which has no form: error 1-2.
void TestLoginWindow::alreadyLoggedIn()
{
    Rig rig;
    QVERIFY(rig.started);
    QVERIFY(rig.addStudent(SimOptions::demoStudent().password));
    QVERIFY(rig.showOnHomePage());
    rig.dialog().show();
    rig.dialog().Btn_log->click();
    QVERIFY(waitForPage(rig.tab(0), rig.platform.url(QStringLiteral("/Space/Default.aspx"))));
    QCOMPARE(rig.counters()[QStringLiteral("logins")].toInt(), 1);

    rig.tab(0)->load(rig.platform.baseUrl());
    QVERIFY(waitForPage(rig.tab(0), rig.platform.baseUrl()));
    rig.dialog().show();
    rig.dialog().Btn_log->click();
    QCOMPARE(rig.window().statusLine()->text(), kError12);
    QVERIFY(rig.window().statusLine()->isFailed());
    QCOMPARE(rig.tab(0)->locationUrl(), rig.platform.url(QStringLiteral("/Space/Default.aspx")).toString());
    QCOMPARE(rig.counters()[QStringLiteral("logins")].toInt(), 1);
}

// The student logged in by hand in the browser, through the platform's own form; "一键登陆" then
// meets the platform logged in (error 1-2), and the student it shows is the run's from now on.
void TestLoginWindow::loggedInByHandIsTheRunsStudent()
{
    Rig rig;
    QVERIFY(rig.started);
    QVERIFY(rig.addStudent(SimOptions::demoStudent().password));
    QVERIFY(rig.showOnHomePage());
    QVERIFY(load(rig.tab(0), rig.platform.loginUrl()));
    const SimStudentAccount demo = SimOptions::demoStudent();
    const PageAccess &pages = rig.fixture.automation->pageAccess();
    QVERIFY(guardedStep([&] {
        const PageDocument form = pages.TabDocument(0);
        pages.SetInputValue(pages.PageElement(form, QStringLiteral("tbx_UserID")), demo.id);
        pages.SetInputValue(pages.PageElement(form, QStringLiteral("tbx_UserName")), demo.name);
        pages.SetInputValue(pages.PageElement(form, QStringLiteral("tbx_Password")), demo.password);
        pages.ClickElement(pages.PageElement(form, QStringLiteral("btn_Login")));
    }));
    QVERIFY(waitForPage(rig.tab(0), rig.platform.url(QStringLiteral("/Space/Default.aspx"))));
    QVERIFY(rig.fixture.pubdata.studyState().oneClickStudent.isEmpty());

    rig.dialog().show();
    rig.dialog().Btn_log->click();
    QCOMPARE(rig.window().statusLine()->text(), kError12);
    QCOMPARE(rig.fixture.pubdata.studyState().oneClickStudent, demo.name);
    QCOMPARE(rig.counters()[QStringLiteral("logins")].toInt(), 1);
}

// The login page is slow; the main window closes while the login waits for it.
void TestLoginWindow::mainWindowClosesDuringTheWait()
{
    Timings timings = WindowFixture::testTimings();
    timings.loginPageLimit = milliseconds(60000);
    Rig rig(timings);
    QVERIFY(rig.started);
    QVERIFY(rig.addStudent(SimOptions::demoStudent().password));
    QVERIFY(rig.showOnHomePage());
    rig.platform.setSlowPages(30000);
    QObject::connect(rig.tab(0)->page(), &QWebEnginePage::loadStarted, &rig.window(),
        [&rig] { QTimer::singleShot(100, &rig.window(), [&rig] { rig.window().close(); }); });
    rig.dialog().show();
    QElapsedTimer clock;
    clock.start();
    rig.dialog().Btn_log->click();

    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(rig.fixture.lane->window().isClosing());
    QVERIFY(!rig.window().isVisible());
    QVERIFY(!rig.dialog().isVisible());
    QCOMPARE(rig.window().statusLine()->text(), UserTexts::loginFailed);
    QCOMPARE(rig.counters()[QStringLiteral("logins")].toInt(), 0);
}

VARNELLE_WINDOW_TEST_MAIN(TestLoginWindow)
#include "tst_loginwindow.moc"
