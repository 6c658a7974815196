// The one-click login on a fake window over real pages: the dialog with and without students, the
// whole road of a login (texts in order, form filled and submitted, minutes copied, tab page 1
// closed), each failure with its text and red bar, what each failure leaves untouched, a login the
// platform turns down (told in its words, not sent again), the student found logged in already,
// and the wait for the login page: its time limit and the program closing meanwhile.

#include "LoginFixture.h"
#include "PageVariants.h"
#include "SimPortalPages.h"
#include "WindowTestMain.h"
#include "base/UserTexts.h"
#include "browser/PageDialog.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using std::chrono::milliseconds;

namespace {

// The steps the login and its dialog tell for the journal, in order, with their texts.
struct ToldSteps {
    explicit ToldSteps(LoginFixture &f)
    {
        const auto told = [this](RunStep::Kind kind, const QString &text) {
            kinds << kind;
            texts << text;
        };
        QObject::connect(&f.login, &OneKeyLogin::stepTold, &f.dialog, told);
        QObject::connect(&f.dialog, &Tfrm_onelog::stepTold, &f.dialog, told);
    }
    QList<RunStep::Kind> kinds;
    QStringList texts;
};

} // namespace

class TestOneKeyLogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noStudents();
    void dialogListsStudents();
    void dialogWithAFailingStore();
    void loginFillsAndSubmitsTheForm();
    void addressAlreadyShown();
    void addressNotOnThePlatform();
    void storedAddressJudgedByItsHost_data();
    void storedAddressJudgedByItsHost();
    void redirectOffThePlatformIsNotFilled();
    void loginFormUnusable_data();
    void loginFormUnusable();
    void storeFailsAtLogin();
    void studentRemovedMeanwhile();
    void passwordUnreadable();
    void refusedLoginIsAFailure_data();
    void refusedLoginIsAFailure();
    void loggedInAlreadyKeepsTheStudent_data();
    void loggedInAlreadyKeepsTheStudent();
    void pageNeverFinishes();
    void programClosesDuringTheWait();
};

namespace {

const QString kName = QStringLiteral("张三");
const QString kAccount = QStringLiteral("220102199001010011");
const QString kCaption = QStringLiteral("一键登陆--选择学员再登陆");
const QString kBusyCaption = QStringLiteral("一键登陆中...有点慢，请耐心等候");
const QString kStarting = UserTexts::loginStarted;
const QString kOpening = UserTexts::loginOpening;
const QString kFilling = UserTexts::loginFilling;
const QString kSucceeded = UserTexts::loginSucceeded;
const QString kStoreFailed = QStringLiteral("自动登陆失败！原因：系统连接数据库时出错!");
const QString kFailed = UserTexts::loginFailed;
const QString kTimedOut = QStringLiteral("自动登陆失败！原因：登陆网页打开超时，请检查网络！");

QString error11(const QString &name)
{
    return QStringLiteral("自动登陆失败！原因：系统中学员：") + name
        + QStringLiteral("  的学习网址不是Varnelle的登陆网址。错误代号：1-1");
}

QString error12(const QString &name)
{
    return QStringLiteral("自动登陆失败！找不到登陆口。可能的原因：系统中学员：") + name
        + QStringLiteral("  的学习网址不是Varnelle登陆网址或您已登陆。错误代号：1-2");
}

// A server that takes connections and never answers: a login page that never finishes loading.
struct SilentServer {
    SilentServer()
    {
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                sockets << socket;
        });
    }
    QString address() const
    {
        return QStringLiteral("http://%1:%2/login.html").arg(LoginPages::kHost).arg(server.serverPort());
    }
    QTcpServer server;
    QList<QTcpSocket *> sockets;
};

// What a login that failed before it reached the browser leaves behind: the bar red with the text,
// nothing loaded, stopped or typed, no wait taken, and the dialog closed with its button back.
void checkFailedBeforeTheBrowser(LoginFixture &f, const QString &text, QSignalSpy &loadStarted)
{
    QCOMPARE(f.window.statusText(), text);
    QVERIFY(f.window.statusFailed());
    QCOMPARE(loadStarted.count(), 0);
    QCOMPARE(f.window.stops(), 0);
    QVERIFY(f.wait.waits().isEmpty());
    QVERIFY(f.window.buttonsEnabled());
    QVERIFY(!f.dialog.isVisible());
    QVERIFY(f.dialog.Btn_log->isEnabled());
    QVERIFY(MessageBoxes::shown().isEmpty());
}

} // namespace

void TestOneKeyLogin::noStudents()
{
    LoginFixture f;
    QVERIFY(load(f.tab(0), f.site.url(QStringLiteral("/home.html"))));
    f.state.minutesPerCourse = 321;
    f.window.setStatusText(QStringLiteral("earlier"));
    f.window.setStatusFailed(true);
    f.dialog.show();
    QCOMPARE(f.dialog.ComboBox1->count(), 0);
    QSignalSpy loadStarted(f.tab(0)->page(), &QWebEnginePage::loadStarted);

    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    f.dialog.Btn_log->click();
    QCOMPARE(MessageBoxes::shown().size(), 1);
    QCOMPARE(MessageBoxes::shown().constFirst().kind, MessageBoxes::Kind::Error);
    QCOMPARE(MessageBoxes::shown().constFirst().text,
        QStringLiteral("系统中没学员信息！请通过“学员管理”增加学员之后再使用此功能。"));
    QVERIFY(!f.dialog.isVisible());
    QCOMPARE(f.window.statusText(), QStringLiteral("earlier"));
    QVERIFY(f.window.statusFailed());
    QCOMPARE(f.state.minutesPerCourse, 321);
    QVERIFY(loadMarker(f.tab(0), f.site.url(QStringLiteral("/marker.html"))));
    QCOMPARE(loadStarted.count(), 1);
    QCOMPARE(f.window.stops(), 0);
}

void TestOneKeyLogin::dialogListsStudents()
{
    LoginFixture f;
    QVERIFY(f.addStudent(QStringLiteral("李四"), f.address(QStringLiteral("/login.html"))));
    QVERIFY(f.addStudent(kName, f.address(QStringLiteral("/login.html"))));
    f.dialog.setWindowTitle(QStringLiteral("left over"));
    f.dialog.show();
    QCOMPARE(f.dialog.windowTitle(), kCaption);
    QCOMPARE(f.dialog.ComboBox1->count(), 2);
    QCOMPARE(f.dialog.ComboBox1->itemText(0), QStringLiteral("李四"));
    QCOMPARE(f.dialog.ComboBox1->itemText(1), kName);
    QCOMPARE(f.dialog.ComboBox1->currentIndex(), 0);
    QVERIFY(!f.dialog.ComboBox1->isEditable());

    // Every showing lists the students afresh.
    f.dialog.close();
    QVERIFY(f.dbase.deleteStudent(QStringLiteral("李四")));
    f.dialog.show();
    QCOMPARE(f.dialog.ComboBox1->count(), 1);
    QCOMPARE(f.dialog.ComboBox1->currentText(), kName);
    f.dialog.close();
    QVERIFY(MessageBoxes::shown().isEmpty());
}

void TestOneKeyLogin::dialogWithAFailingStore()
{
    LoginFixture f(false);
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    f.dialog.show();
    QCOMPARE(MessageBoxes::shown().size(), 1);
    QCOMPARE(MessageBoxes::shown().constFirst().kind, MessageBoxes::Kind::Error);
    QCOMPARE(MessageBoxes::shown().constFirst().text, UserTexts::storeFailed);
    QCOMPARE(f.dialog.ComboBox1->count(), 0);
    f.dialog.close();
}

// Tab page 1 holds a course player in front; the login closes it, opens the login page in tab
// page 0, fills and submits the form, and reads who is logged in after the submit's wait.
void TestOneKeyLogin::loginFillsAndSubmitsTheForm()
{
    LoginFixture f;
    QVERIFY(f.addStudent(kName, f.address(QStringLiteral("/login.html")), 45));
    QVERIFY(load(f.tab(0), f.site.url(QStringLiteral("/home.html"))));
    f.window.views().add();
    QVERIFY(load(f.tab(1), f.site.url(QStringLiteral("/home.html"))));
    f.window.setActivePage(1);
    f.window.setStatusFailed(true);
    f.dialog.show();

    bool lockedDuringLogin = false;
    int readsBeforeSubmitWait = -1;
    f.wait.at(WaitPoint::LoginStopped, [&] {
        lockedDuringLogin = !f.window.buttonsEnabled() && !f.dialog.Btn_log->isEnabled()
            && f.dialog.windowTitle() == kBusyCaption && f.dialog.isVisible() && !f.window.statusFailed();
    });
    f.wait.at(WaitPoint::LoginFormSent, [&] { readsBeforeSubmitWait = f.window.userReads(); });
    QSignalSpy submitted(&f.dialog, &Tfrm_onelog::loginSubmitted);
    const ToldSteps steps(f);
    f.dialog.Btn_log->click();
    // The student is told on, for the run to log in again should the platform end the session.
    QCOMPARE(submitted.count(), 1);
    QCOMPARE(submitted.at(0).at(0).toString(), kName);

    QCOMPARE(f.window.statusHistory(), (QStringList {kStarting, kOpening, kFilling, kSucceeded}));
    // Each text is a step of its own for the journal.
    QCOMPARE(steps.texts, f.window.statusHistory());
    QCOMPARE(steps.kinds,
        (QList<RunStep::Kind> {RunStep::Kind::LoginStarted, RunStep::Kind::LoginOpening, RunStep::Kind::LoginFilling,
            RunStep::Kind::LoginSucceeded}));
    QVERIFY(!f.window.statusFailed());
    QCOMPARE(f.textOf(QStringLiteral("sent")), kAccount + QStringLiteral("|") + kName + QStringLiteral("|pw-") + kName);
    QCOMPARE(f.tab(0)->locationUrl(), f.address(QStringLiteral("/login.html")));
    QCOMPARE(f.state.minutesPerCourse, 45);
    QCOMPARE(f.window.pageCount(), 1);
    QCOMPARE(f.window.activePage(), 0);
    QCOMPARE(f.window.stops(), 1);
    QCOMPARE(f.wait.waits(), (QList<milliseconds> {f.timings.loginStopWait, f.timings.loginSubmitWait}));
    QVERIFY(lockedDuringLogin);
    QCOMPARE(f.window.userReads(), readsBeforeSubmitWait + 1);
    QVERIFY(f.window.buttonsEnabled());
    QVERIFY(f.dialog.Btn_log->isEnabled());
    QVERIFY(!f.dialog.isVisible());
    QVERIFY(MessageBoxes::shown().isEmpty());
    for (const QString &text : f.window.statusHistory())
        QVERIFY(!text.contains(QStringLiteral("pw-")));

    // The next opening shows the dialog's own caption again.
    f.dialog.show();
    QCOMPARE(f.dialog.windowTitle(), kCaption);
    f.dialog.close();
}

void TestOneKeyLogin::addressAlreadyShown()
{
    LoginFixture f;
    QVERIFY(f.addStudent(kName, f.address(QStringLiteral("/login.html"))));
    QVERIFY(load(f.tab(0), QUrl(f.address(QStringLiteral("/login.html")))));
    QSignalSpy loadStarted(f.tab(0)->page(), &QWebEnginePage::loadStarted);
    f.dialog.show();
    f.dialog.Btn_log->click();

    QCOMPARE(f.window.statusText(), kSucceeded);
    QCOMPARE(f.textOf(QStringLiteral("sent")), kAccount + QStringLiteral("|") + kName + QStringLiteral("|pw-") + kName);
    QCOMPARE(f.site.requests(QStringLiteral("/login.html")), 1);
    QVERIFY(loadMarker(f.tab(0), f.site.url(QStringLiteral("/marker.html"))));
    QCOMPARE(loadStarted.count(), 1);
}

void TestOneKeyLogin::addressNotOnThePlatform()
{
    LoginFixture f;
    // The domain must be part of the address as written: an address elsewhere fails before the
    // browser is touched, after the minutes have been copied.
    QVERIFY(f.addStudent(kName, f.address(QStringLiteral("/login.html"), QStringLiteral("127.0.0.1")), 77));
    QVERIFY(load(f.tab(0), f.site.url(QStringLiteral("/home.html"))));
    QSignalSpy loadStarted(f.tab(0)->page(), &QWebEnginePage::loadStarted);
    f.dialog.show();
    const ToldSteps steps(f);
    f.dialog.Btn_log->click();

    checkFailedBeforeTheBrowser(f, error11(kName), loadStarted);
    QCOMPARE(f.state.minutesPerCourse, 77);
    QCOMPARE(f.window.statusHistory(), (QStringList {kStarting, error11(kName)}));
    QCOMPARE(steps.texts, f.window.statusHistory());
    QCOMPARE(steps.kinds, (QList<RunStep::Kind> {RunStep::Kind::LoginStarted, RunStep::Kind::LoginFailed}));
}

// The stored address is the platform's by its host, not by holding the domain's text somewhere.
void TestOneKeyLogin::storedAddressJudgedByItsHost_data()
{
    QTest::addColumn<QString>("host");      // where the address points
    QTest::addColumn<QString>("userInfo");  // a user name written into it
    QTest::addColumn<QString>("query");
    QTest::newRow("the domain in front of another host") << QStringLiteral("varnelle.cn.evil.localhost") << QString()
                                                         << QString();
    QTest::newRow("the domain as a user name") << QStringLiteral("evil.localhost") << QStringLiteral("www.varnelle.cn")
                                               << QString();
    QTest::newRow("the domain in the query") << QStringLiteral("evil.localhost") << QString()
                                             << QStringLiteral("varnelle.cn");
    QTest::newRow("a user name before the platform's host") << LoginPages::kHost << QStringLiteral("student")
                                                            << QString();
}

void TestOneKeyLogin::storedAddressJudgedByItsHost()
{
    QFETCH(QString, host);
    QFETCH(QString, userInfo);
    QFETCH(QString, query);
    LoginFixture f;
    QUrl address = f.site.url(QStringLiteral("/login.html"), host);
    address.setUserInfo(userInfo);
    address.setQuery(query);
    QVERIFY(address.toString().contains(QStringLiteral("varnelle.cn")));
    QVERIFY(f.addStudent(kName, address.toString(), 77));
    QVERIFY(load(f.tab(0), f.site.url(QStringLiteral("/home.html"))));
    QSignalSpy loadStarted(f.tab(0)->page(), &QWebEnginePage::loadStarted);
    f.dialog.show();
    f.dialog.Btn_log->click();
    checkFailedBeforeTheBrowser(f, error11(kName), loadStarted);
    QCOMPARE(f.site.requests(QStringLiteral("/login.html")), 0);
}

// The platform's login address answers with a redirect to a look-alike host that shows a login
// form: the page about to be filled is judged, and nothing is typed into it.
void TestOneKeyLogin::redirectOffThePlatformIsNotFilled()
{
    LoginFixture f;
    const QString lookAlike = QStringLiteral("varnelle.cn.evil.localhost");
    f.site.redirect(QStringLiteral("/go.html"), f.address(QStringLiteral("/login.html"), lookAlike));
    QVERIFY(f.addStudent(kName, f.address(QStringLiteral("/go.html"))));
    f.dialog.show();
    QSignalSpy submitted(&f.dialog, &Tfrm_onelog::loginSubmitted);
    f.dialog.Btn_log->click();

    QCOMPARE(QUrl(f.tab(0)->locationUrl()).host(), lookAlike);
    QCOMPARE(f.window.statusText(), error11(kName));
    QVERIFY(f.window.statusFailed());
    QCOMPARE(submitted.count(), 0);
    for (const QString &id : {QStringLiteral("seen_tbx_UserID"), QStringLiteral("seen_tbx_UserName"),
             QStringLiteral("seen_tbx_Password"), QStringLiteral("sent")}) {
        QCOMPARE(f.textOf(id), QString());
    }
    QCOMPARE(f.login.offPlatformAddress(), f.address(QStringLiteral("/login.html"), lookAlike));
}

void TestOneKeyLogin::loginFormUnusable_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("form");
    QTest::addColumn<QString>("typedAccount"); // what tbx_UserID holds afterwards
    QTest::addColumn<QString>("typedName");
    QTest::newRow("no tbx_UserID") << LoginPages::form(QStringLiteral("tbx_UserID")) << true << QString() << QString();
    // What was typed before the failure stays in the page.
    QTest::newRow("no tbx_UserName") << LoginPages::form(QStringLiteral("tbx_UserName")) << true << kAccount
                                     << QString();
    QTest::newRow("no tbx_Password") << LoginPages::form(QStringLiteral("tbx_Password")) << true << kAccount << kName;
    QTest::newRow("no btn_Login") << LoginPages::form(QStringLiteral("btn_Login")) << true << kAccount << kName;
    QTest::newRow("password field not an input")
        << LoginPages::form(QString(), QStringLiteral("textarea")) << true << kAccount << kName;
    QTest::newRow("already logged in") << LoginPages::loggedIn(kName) << false << QString() << QString();
}

void TestOneKeyLogin::loginFormUnusable()
{
    QFETCH(QString, page);
    QFETCH(bool, form);
    QFETCH(QString, typedAccount);
    QFETCH(QString, typedName);
    LoginFixture f;
    f.site.set(QStringLiteral("/login.html"), page);
    QVERIFY(f.addStudent(kName, f.address(QStringLiteral("/login.html"))));
    f.dialog.show();
    QSignalSpy submitted(&f.dialog, &Tfrm_onelog::loginSubmitted);
    f.dialog.Btn_log->click();

    QCOMPARE(submitted.count(), 0);
    QCOMPARE(f.window.statusHistory(), (QStringList {kStarting, kOpening, kFilling, error12(kName)}));
    QVERIFY(f.window.statusFailed());
    QCOMPARE(f.tab(0)->locationUrl(), f.address(QStringLiteral("/login.html")));
    if (form) {
        QCOMPARE(f.textOf(QStringLiteral("seen_tbx_UserID")), typedAccount);
        QCOMPARE(f.textOf(QStringLiteral("seen_tbx_UserName")), typedName);
    }
    // Nothing was submitted, and nobody was looked for after a submit that never happened.
    QCOMPARE(f.textOf(QStringLiteral("sent")), QString());
    QCOMPARE(f.wait.waits(), QList<milliseconds> {f.timings.loginStopWait});
    QVERIFY(f.window.buttonsEnabled());
    QVERIFY(!f.dialog.isVisible());
}

void TestOneKeyLogin::storeFailsAtLogin()
{
    LoginFixture f;
    QVERIFY(f.addStudent(kName, f.address(QStringLiteral("/login.html"))));
    f.state.minutesPerCourse = 321;
    f.dialog.show();
    QCOMPARE(f.dialog.ComboBox1->currentText(), kName);
    // The file is damaged behind the program's back after the dialog listed the students.
    QVERIFY(f.folder.execRaw(QStringLiteral("ALTER TABLE xy RENAME TO xy_gone")));
    QSignalSpy loadStarted(f.tab(0)->page(), &QWebEnginePage::loadStarted);
    f.dialog.Btn_log->click();

    checkFailedBeforeTheBrowser(f, kStoreFailed, loadStarted);
    QCOMPARE(f.state.minutesPerCourse, 321);
}

void TestOneKeyLogin::studentRemovedMeanwhile()
{
    LoginFixture f;
    QVERIFY(f.addStudent(kName, f.address(QStringLiteral("/login.html")), 45));
    f.state.minutesPerCourse = 321;
    f.dialog.show();
    // Another running copy of the program removes the student while the dialog is open.
    Tdm_Dbase otherCopy(f.folder.path(), f.vault);
    QVERIFY(otherCopy.deleteStudent(kName));
    QSignalSpy loadStarted(f.tab(0)->page(), &QWebEnginePage::loadStarted);
    f.dialog.Btn_log->click();

    checkFailedBeforeTheBrowser(
        f, QStringLiteral("自动登陆失败！原因：系统中已没有学员：张三，请在“学员管理”中查看。"), loadStarted);
    QCOMPARE(f.state.minutesPerCourse, 321);
}

// A password stored under another user's key: nothing is typed, the browser is not touched and
// neither the password nor its stored form is shown.
void TestOneKeyLogin::passwordUnreadable()
{
    LoginFixture f;
    QVERIFY(f.addStudent(kName, f.address(QStringLiteral("/login.html")), 45));
    TempAppFolder elsewhere(false);
    PasswordVault otherKey(elsewhere.keyFolder());
    const std::optional<QString> foreign = otherKey.protect(QStringLiteral("secret-pw"));
    QVERIFY(foreign);
    QVERIFY(f.folder.execRaw(QStringLiteral("UPDATE xy SET 学员密码 = '%1'").arg(*foreign)));
    f.state.minutesPerCourse = 321;
    f.dialog.show();
    QSignalSpy loadStarted(f.tab(0)->page(), &QWebEnginePage::loadStarted);
    f.dialog.Btn_log->click();

    checkFailedBeforeTheBrowser(f,
        QStringLiteral("自动登陆失败！原因：学员：张三  的密码无法读出，请在“学员管理”中重新输入密码。"), loadStarted);
    QCOMPARE(f.state.minutesPerCourse, 321);
    for (const QString &text : f.window.statusHistory())
        QVERIFY(!text.contains(QStringLiteral("secret-pw")) && !text.contains(*foreign));
}

void TestOneKeyLogin::refusedLoginIsAFailure_data()
{
    QTest::addColumn<QString>("variant"); // a file of the collected variants, or none
    QTest::addColumn<QString>("answer"); // the page itself when there is no file
    QTest::addColumn<QString>("told");
    const QString check = QStringLiteral("请在“学员管理”中核对学员：张三  的帐号和密码。");
    QTest::newRow("l11: the form back with its message")
        << QStringLiteral("login/l11-refused-password.html") << QString()
        << QStringLiteral("自动登陆失败！原因：平台拒绝登陆：身份证号或密码错误！") + check;
    QTest::newRow("l12: busy, a box before the doctype")
        << QStringLiteral("login/l12-refused-busy.html") << QString()
        << QStringLiteral("自动登陆失败！原因：平台拒绝登陆：系统繁忙，请稍后再试。");
    const QString wrong = QStringLiteral("登录失败：身份证号、姓名或密码错误，请重新输入。");
    QTest::newRow("stand-in: wrong record")
        << QString() << SimPortalPages::login(wrong, QString(), QString(), kAccount, kName)
        << QStringLiteral("自动登陆失败！原因：平台拒绝登陆：") + wrong + check;
    QTest::newRow("stand-in: busy") << QString() << SimPortalPages::busy()
                                    << QStringLiteral("自动登陆失败！原因：平台拒绝登陆：系统繁忙，请稍后再试。");
    QTest::newRow("stand-in: the form back, no message")
        << QString() << SimPortalPages::login(QString(), QString(), QString(), kAccount, kName)
        << QStringLiteral("自动登陆失败！原因：平台拒绝登陆，又打开了登陆网页。") + check;
}

// The platform answers the submitted form with a refusal: a person is watching, so the login
// tells it as a failure in the platform's words and sends nothing again.
void TestOneKeyLogin::refusedLoginIsAFailure()
{
    QFETCH(QString, variant);
    QFETCH(QString, answer);
    QFETCH(QString, told);
    if (!variant.isEmpty()) {
        if (!PageVariants::available())
            QSKIP("the collected page variants are not there");
        const std::optional<QString> page = PageVariants::page(variant);
        QVERIFY2(page, qPrintable(variant));
        answer = *page;
    }
    LoginFixture f;
    f.site.set(QStringLiteral("/login.html"),
        QStringLiteral("<!DOCTYPE html><title>学员登录</title><form method=\"post\" action=\"/answer.html\">"
                       "<input id=\"tbx_UserID\" name=\"tbx_UserID\"><input id=\"tbx_UserName\" name=\"tbx_UserName\">"
                       "<input type=\"password\" id=\"tbx_Password\" name=\"tbx_Password\">"
                       "<input type=\"submit\" id=\"btn_Login\" value=\"登 录\"></form>"));
    f.site.set(QStringLiteral("/answer.html"), answer);
    QVERIFY(f.addStudent(kName, f.address(QStringLiteral("/login.html"))));
    // A box the answer raises is answered as the dismissal would.
    connect(f.tab(0)->webPage(), &WebPage::dialogOpened, this,
        [](PageDialog *box) { QTimer::singleShot(0, box, &PageDialog::answerYes); });
    f.dialog.show();
    QSignalSpy submitted(&f.dialog, &Tfrm_onelog::loginSubmitted);
    f.dialog.Btn_log->click();

    QCOMPARE(f.window.statusText(), told);
    QVERIFY(f.window.statusFailed());
    QVERIFY(!f.window.statusHistory().contains(kSucceeded));
    QCOMPARE(f.window.statusHistory().mid(0, 3), (QStringList {kStarting, kOpening, kFilling}));
    // Sent once, and not again.
    QCOMPARE(f.site.requests(QStringLiteral("/login.html")), 1);
    QCOMPARE(f.site.requests(QStringLiteral("/answer.html")), 1);
    QCOMPARE(submitted.count(), 0);
    QVERIFY(f.state.oneClickStudent.isEmpty());
    QCOMPARE(f.wait.waits(), (QList<milliseconds> {f.timings.loginStopWait, f.timings.loginSubmitWait}));
    QVERIFY(f.window.buttonsEnabled());
    QVERIFY(!f.dialog.isVisible());
    QVERIFY(f.dialog.Btn_log->isEnabled());
}

void TestOneKeyLogin::loggedInAlreadyKeepsTheStudent_data()
{
    QTest::addColumn<QString>("page"); // what the login address shows
    QTest::addColumn<QString>("kept"); // the stored student kept for the run, none when empty
    const QString other = QStringLiteral("王丽娟");
    QTest::newRow("the chosen student") << LoginPages::loggedIn(kName) << kName;
    QTest::newRow("the chosen student, with blanks around the name")
        << LoginPages::loggedIn(QStringLiteral(" ") + kName + QStringLiteral(" ")) << kName;
    QTest::newRow("another stored student") << LoginPages::loggedIn(other) << other;
    QTest::newRow("nobody the store holds") << LoginPages::loggedIn(QStringLiteral("李四")) << QString();
    QTest::newRow("an empty name") << LoginPages::loggedIn(QString()) << QString();
    QTest::newRow("a form without its button, nobody named")
        << LoginPages::form(QStringLiteral("btn_Login")) << QString();
}

// The login address shows no form because the platform has somebody logged in: error 1-2, as it
// always was, and the student the current-student detection finds is the run's, if the store holds
// that student.
void TestOneKeyLogin::loggedInAlreadyKeepsTheStudent()
{
    QFETCH(QString, page);
    QFETCH(QString, kept);
    LoginFixture f;
    f.site.set(QStringLiteral("/login.html"), page);
    QVERIFY(f.addStudent(kName, f.address(QStringLiteral("/login.html"))));
    QVERIFY(f.addStudent(QStringLiteral("王丽娟"), f.address(QStringLiteral("/other.html"))));
    f.dialog.show();
    QCOMPARE(f.dialog.ComboBox1->currentText(), kName);
    QSignalSpy submitted(&f.dialog, &Tfrm_onelog::loginSubmitted);
    QSignalSpy found(&f.dialog, &Tfrm_onelog::studentFoundLoggedIn);
    f.dialog.Btn_log->click();

    QCOMPARE(f.window.statusText(), error12(kName));
    QVERIFY(f.window.statusFailed());
    QCOMPARE(submitted.count(), 0);
    QCOMPARE(found.count(), kept.isEmpty() ? 0 : 1);
    if (!kept.isEmpty())
        QCOMPARE(found.at(0).at(0).toString(), kept);
    QCOMPARE(f.textOf(QStringLiteral("sent")), QString());
}

void TestOneKeyLogin::pageNeverFinishes()
{
    LoginFixture f;
    SilentServer silent;
    QVERIFY(f.addStudent(kName, silent.address()));
    f.dialog.show();
    QElapsedTimer clock;
    clock.start();
    f.dialog.Btn_log->click();
    const auto took = milliseconds(clock.elapsed());

    QCOMPARE(f.window.statusHistory(), (QStringList {kStarting, kOpening, kTimedOut}));
    QVERIFY(f.window.statusFailed());
    QVERIFY2(took >= f.timings.loginPageLimit, qPrintable(QString::number(took.count())));
    QVERIFY2(took < f.timings.loginPageLimit + milliseconds(10000), qPrintable(QString::number(took.count())));
    QVERIFY(!silent.sockets.isEmpty());
    QCOMPARE(f.wait.waits(), QList<milliseconds> {f.timings.loginStopWait});
    QCOMPARE(f.window.userReads(), 0);
    QVERIFY(f.window.buttonsEnabled());
    QVERIFY(!f.dialog.isVisible());
}

// The main window closes while the login waits for its page: the wait ends at once, and the
// login neither types nor looks for the student.
void TestOneKeyLogin::programClosesDuringTheWait()
{
    LoginFixture f;
    // The real limit: only the closing can end the wait within the test's time.
    f.context.timings.loginPageLimit = milliseconds(60000);
    SilentServer silent;
    QObject::connect(&silent.server, &QTcpServer::newConnection, &silent.server, [&] { f.window.startClosing(); });
    QVERIFY(f.addStudent(kName, silent.address()));
    f.dialog.show();
    QElapsedTimer clock;
    clock.start();
    f.dialog.Btn_log->click();

    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(f.window.isClosing());
    QVERIFY(!f.window.statusHistory().contains(kFilling));
    QCOMPARE(f.window.statusText(), kFailed);
    QCOMPARE(f.wait.waits(), QList<milliseconds> {f.timings.loginStopWait});
    QCOMPARE(f.window.userReads(), 0);
    QVERIFY(!f.dialog.isVisible());
}

VARNELLE_WINDOW_TEST_MAIN(TestOneKeyLogin)
#include "tst_onekeylogin.moc"
