// Start-up of the main window: its controls, timers, the first show and the database check, also
// on a program folder that can no longer be written.

#include "LocalPages.h"
#include "WindowTestMain.h"
#include "UnwritableFiles.h"
#include "WindowFixture.h"
#include "app/AnchoredPanel.h"
#include "app/Application.h"
#include "app/InstalledFiles.h"
#include "browser/MessageBoxes.h"
#include "app/StatusLine.h"
#include "browser/WebView.h"
#include "login/LoginDialog.h"
#include "study/StudyPanel.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBoxes::clearTestState(); }
    void controlsAndTimers();
    void firstShowLoadsHomePage();
    void missingDatabaseEndsStartup();
    void readOnlyFolderStartsOnItsDatabase_data();
    void readOnlyFolderStartsOnItsDatabase();
    void homePageAlreadyShownIsNotLoadedAgain();
    void setAsHomeStoresWithoutChangingMemory();
    void addressOfBlanksLoadsNothing();
    void longAddressIsKeptWhole();
    void escapedErrorIsDiscarded();
    void unloadableAddressIsHandedOver();
};

void TestMainWindow::controlsAndTimers()
{
    // The program's own intervals, as the program builds them.
    WindowFixture f(true, Timings::defaults());
    Tfrm_main &w = *f.window;
    struct Expected {
        const char *name;
        const char *caption;
        int left;
        int width;
    };
    const Expected buttons[] = {
        {"Btn_ref", "转到", 740, 37},       {"Btn_sethome", "设为软件主页", 783, 87},
        {"Button10", "前进", 7, 35},        {"Button11", "后退", 49, 35},
        {"Button12", "刷新", 91, 35},       {"Button13", "停止", 131, 35},
        {"Btn_xygn", "学员管理", 189, 69},  {"Btn_onelog", "一键登陆", 260, 69},
        {"Btn_cdfk", "自动换课", 333, 69},  {"Btn_pdgj", "排队挂机", 406, 69},
        {"Btn_tzgj", "停止挂机", 479, 69},  {"Btn_useSM", "如何使用", 748, 69},
        {"Btn_settings", "设置", 823, 69},  {"Btn_yxjl", "运行记录", 898, 69},
        {"Btn_myhome", "作者主页", 973, 69}, {"BitBtn1", "测试", 1053, 69},
    };
    w.resize(874, 466);
    for (const Expected &e : buttons) {
        auto *b = w.findChild<QPushButton *>(QLatin1String(e.name));
        QVERIFY2(b, e.name);
        QCOMPARE(b->text(), QString::fromUtf8(e.caption));
        QCOMPARE(b->height(), 25);
        QCOMPARE(b->width(), e.width);
        // The tool row keeps its designed places, "排队挂机" beside "自动换课", "停止挂机" beside it and
        // "运行记录" beside "设置", what follows each moved along by its width (the address row's
        // buttons follow the right edge).
        if (b->parentWidget() == w.ui().Pnl5)
            QCOMPARE(b->x(), e.left);
    }
    QVERIFY(w.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->isHidden());
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbl_username"))->text(), QString(13, QLatin1Char(' ')));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("当前学员："));

    // The tab set has one page whose only content is its browser; the "X" waits, hidden.
    QCOMPARE(w.tabs().pageCount(), 1);
    QVERIFY(w.tabs().tabView(0));
    QVERIFY(!w.tabs().tabView(1));
    QPushButton *closexx = w.ui().closexx;
    QVERIFY(closexx->isHidden());
    QCOMPARE(closexx->x(), 460);
    QCOMPARE(closexx->toolTip(), QStringLiteral("关闭第二页面"));
    QVERIFY(w.ui().pnl_ts->isHidden());
    QCOMPARE(w.ui().pnl_ts->geometry(), QRect(2, 97, 377, 82));

    struct TimerSetting {
        const char *name;
        int interval;
        bool running;
    };
    const TimerSetting timers[] = {
        {"QDTimer", 1500, true},  {"TSTimer", 1000, true},   {"GXTimer", 300000, true},
        {"fzjTimer", 10000, true}, {"fkTimer", 60000, false},
    };
    for (const TimerSetting &t : timers) {
        QTimer *timer = f.automation->timer(QLatin1String(t.name));
        QVERIFY2(timer, t.name);
        QCOMPARE(timer->interval(), t.interval);
        QCOMPARE(timer->isActive(), t.running);
    }
    QCOMPARE(w.appFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));

    // The address row stretches with the window; its buttons keep to the right edge.
    w.show();
    w.resize(1074, 466);
    QTRY_COMPARE(w.ui().pnl4->width(), 1074);
    QCOMPARE(w.ui().lbledit_url->width(), 678 + 200);
    QCOMPARE(w.ui().Btn_sethome->x(), 783 + 200);
    QCOMPARE(w.ui().Btn_onelog->x(), 260);
}

void TestMainWindow::firstShowLoadsHomePage()
{
    LocalPages pages;
    pages.set(QStringLiteral("/home.html"), QStringLiteral("<title>首页</title><p>欢迎</p>"));
    WindowFixture f;
    const QUrl home = pages.url(QStringLiteral("/home.html"));
    QVERIFY(f.dbase.saveMainURL(home.toString()));
    f.pubdata.studyState().minutesPerCourse = 5;
    f.pubdata.studyState().courseListUrl = QStringLiteral("kept");

    f.window->show();
    QVERIFY(waitForPage(f.window->tabs().tabView(0), home));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Varnelle挂机助手V2014-01-1 (Linux版)"));
    QCOMPARE(f.window->homeUrl(), home.toString());
    // Set by the first-show step, then again by the finished page.
    QTRY_VERIFY(f.window->tabs().navigationDone());
    QCOMPARE(f.window->ui().lbledit_url->text(), home.toString());
    QCOMPARE(f.window->ui().pgc1->tabText(0), QStringLiteral("首页"));
    QCOMPARE(f.pubdata.studyState().minutesPerCourse, 600);
    QCOMPARE(f.pubdata.studyState().courseListUrl, QStringLiteral("kept"));
    QVERIFY(f.window->statusLine()->text().isEmpty());
    QVERIFY(MessageBoxes::shown().isEmpty());

    // Hidden to the tray and shown again: no second first-show.
    f.pubdata.studyState().minutesPerCourse = 7;
    f.window->hide();
    f.window->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Varnelle挂机助手V2014-01-1 (Linux版)"));
    QCOMPARE(f.pubdata.studyState().minutesPerCourse, 7);
}

void TestMainWindow::missingDatabaseEndsStartup()
{
    WindowFixture f(false);
    QSignalSpy failed(f.window, &Tfrm_main::startupFailed);
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    f.window->show();
    // wait() counts only signals that arrive after it is called, so the failure has to be reported
    // from the event loop and not from inside show().
    QVERIFY(failed.wait(5000));
    QCOMPARE(MessageBoxes::shown().size(), 1);
    QCOMPARE(MessageBoxes::shown().at(0).kind, MessageBoxes::Kind::Plain);
    QCOMPARE(MessageBoxes::shown().at(0).text, QStringLiteral("读取数据库出错，请查看软件包是否全部解压。"));
    // The home page step never ran.
    QVERIFY(f.window->ui().lbledit_url->text().isEmpty());
}

void TestMainWindow::readOnlyFolderStartsOnItsDatabase_data()
{
    QTest::addColumn<bool>("folderWritable");
    QTest::newRow("folder and database read-only") << false;
    QTest::newRow("database read-only") << true;
}

// A program folder used once, then made read-only (a shared or read-only medium, another user's
// folder), with the script an installed program makes its database from within reach: the
// program starts on the database beside it, read-only, not on a new one in the user's folder.
void TestMainWindow::readOnlyFolderStartsOnItsDatabase()
{
    QFETCH(bool, folderWritable);
    LocalPages pages;
    pages.set(QStringLiteral("/home.html"), QStringLiteral("<title>首页</title><p>欢迎</p>"));
    const QUrl home = pages.url(QStringLiteral("/home.html"));
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString program = root.path() + QStringLiteral("/bin/");
    const QString sysfiles = program + QStringLiteral("sysfiles");
    const QString database = sysfiles + QStringLiteral("/dbase.kvq");
    const QString script = InstalledFiles::sysfilesFolder(program) + QStringLiteral("dbase.sql");
    QVERIFY(QDir().mkpath(sysfiles) && QDir().mkpath(QFileInfo(script).path()));
    QVERIFY(QFile::copy(QStringLiteral(VARNELLE_DBASE_SQL), script));
    QVERIFY(TempAppFolder::makeDatabase(database));
    const QString keys = root.path() + QStringLiteral("/keys");
    const QStringList students {QStringLiteral("王小明"), QStringLiteral("李四")};
    {
        PasswordVault vault(keys);
        Tdm_Dbase dbase(Tdm_Dbase::File {database}, vault);
        QVERIFY(dbase.saveMainURL(home.toString()));
        for (const QString &name : students) {
            QVERIFY(dbase.insertStudent({name, QStringLiteral("http://www.varnelle.cn/Space/Login.aspx"),
                QStringLiteral("110101199001011234"), QStringLiteral("密码-") + name, 600}));
        }
    }
    const UnwritableFiles locked(folderWritable ? QStringList {database} : QStringList {sysfiles, database});
    if (!locked.isValid())
        QSKIP(qPrintable(locked.problem()));

    const QString userData = root.path() + QStringLiteral("/user");
    BrowserProfile profile(QString(), true);
    RecordingShutdown shutdown;
    ProgramAssembly assembly(WindowFixture::testTimings(), profile.profile(),
        ProgramAssembly::Services {shutdown, program, keys, nullptr, nullptr,
            root.path() + QStringLiteral("/autostart"), nullptr, nullptr, userData});
    assembly.lane().automation().start();
    Tfrm_main &w = assembly.window();
    QSignalSpy failed(&w, &Tfrm_main::startupFailed);
    w.show();
    // The home page comes from the settings of the database beside the program.
    QVERIFY(waitForPage(w.tabs().tabView(0), home));
    QCOMPARE(failed.count(), 0);
    QVERIFY(MessageBoxes::shown().isEmpty());
    QCOMPARE(assembly.dbase().databasePath(), database);
    QVERIFY(!QFileInfo::exists(userData + QStringLiteral("/dbase.kvq")));

    // The stored students are there: the one-click login lists them, and each reads whole.
    Tfrm_onelog &login = assembly.lane().automation().loginDialog();
    QStringList listed;
    connect(
        &login, &Tfrm_onelog::formShown, &login,
        [&] {
            for (int i = 0; i < login.ComboBox1->count(); ++i)
                listed << login.ComboBox1->itemText(i);
            login.reject();
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    w.ui().Btn_onelog->click();
    QCOMPARE(listed, students);
    for (const QString &name : students) {
        StudentRecord read;
        QVERIFY(assembly.dbase().readStudent(name, read));
        QCOMPARE(read.password, QStringLiteral("密码-") + name);
    }
    QVERIFY(MessageBoxes::shown().isEmpty());
}

void TestMainWindow::homePageAlreadyShownIsNotLoadedAgain()
{
    LocalPages pages;
    pages.set(QStringLiteral("/home.html"), QStringLiteral("<p>home</p>"));
    pages.set(QStringLiteral("/marker.html"), QStringLiteral("<p>marker</p>"));
    WindowFixture f;
    const QUrl home = pages.url(QStringLiteral("/home.html"));
    QVERIFY(f.dbase.saveMainURL(home.toString()));
    WebView *view = f.window->tabs().tabView(0);
    view->load(home);
    QVERIFY(waitForPage(view, home));
    const int requestsBefore = pages.requests(QStringLiteral("/home.html"));
    QSignalSpy started(view, &QWebEngineView::loadStarted);

    f.window->softFormShow();
    QCOMPARE(f.window->ui().lbledit_url->text(), home.toString());
    QVERIFY(loadMarker(view, pages.url(QStringLiteral("/marker.html"))));
    QCOMPARE(started.count(), 1);
    QCOMPARE(pages.requests(QStringLiteral("/home.html")), requestsBefore);
}

void TestMainWindow::setAsHomeStoresWithoutChangingMemory()
{
    LocalPages pages;
    pages.set(QStringLiteral("/new.html"), QStringLiteral("<title>新主页</title>"));
    WindowFixture f;
    f.window->softFormShow();
    const QString before = f.window->homeUrl();
    const QUrl target = pages.url(QStringLiteral("/new.html"));
    f.window->ui().lbledit_url->setText(QStringLiteral("  ") + target.toString() + QStringLiteral("\t"));
    f.window->Btn_sethomeClick();
    QVERIFY(waitForPage(f.window->tabs().tabView(0), target));
    QCOMPARE(f.window->homeUrl(), before);
    QString stored;
    QVERIFY(f.dbase.readMainURL(stored));
    QCOMPARE(stored, target.toString());
}

void TestMainWindow::addressOfBlanksLoadsNothing()
{
    LocalPages pages;
    pages.set(QStringLiteral("/marker.html"), QStringLiteral("<p>marker</p>"));
    WindowFixture f;
    WebView *view = f.window->tabs().tabView(0);
    QVERIFY(waitUntilComplete(view));
    QSignalSpy started(view, &QWebEngineView::loadStarted);
    for (auto click : {&Tfrm_main::Btn_refClick, &Tfrm_main::Btn_sethomeClick}) {
        MessageBoxes::clearTestState();
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        f.window->ui().lbledit_url->setText(QStringLiteral(" \t \r\n "));
        (f.window->*click)();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::shown().at(0).text, QStringLiteral("请输入网址！"));
    }
    QVERIFY(loadMarker(view, pages.url(QStringLiteral("/marker.html"))));
    QCOMPARE(started.count(), 1);
    QString stored;
    QVERIFY(f.dbase.readMainURL(stored));
    QCOMPARE(stored, QStringLiteral("http://www.varnelle.cn/"));
}

void TestMainWindow::longAddressIsKeptWhole()
{
    WindowFixture f;
    // 26 characters plus 40000 make 40026, more than the 32767 a QLineEdit holds by default; with
    // that limit left in place setText would cut the address.
    const QString address = QStringLiteral("http://127.0.0.1:9/long?q=") + QString(40000, QLatin1Char('a'));
    f.window->ui().lbledit_url->setText(address);
    QCOMPARE(f.window->ui().lbledit_url->text().size(), address.size());
    f.window->Btn_sethomeClick();
    QString stored;
    QVERIFY(f.dbase.readMainURL(stored));
    QCOMPARE(stored.size(), address.size());
    QCOMPARE(stored, address);
}

namespace {
// Throws out of its event handler for each QEvent::User, so that the exception reaches the
// application's event delivery.
class Thrower : public QObject
{
public:
    int handled = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User) {
            // Counted before the throw, so a delivery is seen even though the handler never
            // returns normally.
            ++handled;
            throw std::runtime_error("escaped");
        }
        return QObject::event(e);
    }
};
} // namespace

void TestMainWindow::escapedErrorIsDiscarded()
{
    Thrower thrower;
    // The counter belongs to the whole process, so the test compares the difference and not the
    // total.
    const int before = Application::discardedErrors();
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    // Reaching 2 shows that the event loop went on after the first exception and still delivered
    // the second event.
    QTRY_COMPARE(thrower.handled, 2);
    QCOMPARE(Application::discardedErrors(), before + 2);
    QVERIFY(MessageBoxes::shown().isEmpty());
}

void TestMainWindow::unloadableAddressIsHandedOver()
{
    WindowFixture f;
    WebView *view = f.window->tabs().tabView(0);
    QVERIFY(waitUntilComplete(view));
    QSignalSpy started(view, &QWebEngineView::loadStarted);
    f.window->ui().lbledit_url->setText(QStringLiteral("http://no-such-host.invalid/学习"));
    f.window->Btn_refClick();
    QTRY_VERIFY(started.count() >= 1);
    QTRY_VERIFY(view->isComplete());
    QCOMPARE(view->url().host(), QStringLiteral("no-such-host.invalid"));
    QVERIFY(MessageBoxes::shown().isEmpty());
}

VARNELLE_WINDOW_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
