// The remaining tool buttons (students, login, help, author's home page) and the tray: its hint and
// menu, "退出", and minimising to it and back.

#include "LocalPages.h"
#include "TempAppFolder.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "accounts/StudentDialog.h"
#include "app/Application.h"
#include "app/GuideWindow.h"
#include "app/HelpDocument.h"
#include "app/StatusLine.h"
#include "app/TrayIcon.h"
#include "base/Settings.h"
#include "browser/MessageBoxes.h"
#include "browser/WebView.h"
#include "login/LoginDialog.h"
#include "store/StudyState.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

namespace {

// Stands in for the desktop: records what the program asked it to open.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

// Sees whether the window was really closed, not only hidden.
class CloseWatch : public QObject
{
public:
    int closes = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close && event->isAccepted())
            ++closes;
        return false;
    }
};

} // namespace

class TestToolButtons : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void dialogsOpenModally();
    void helpDocumentIsHandedToTheDesktop_data();
    void helpDocumentIsHandedToTheDesktop();
    void guideButtonShowsTheShippedGuide();
    void helpDocumentShipsBesideTheProgram();
    void authorHomePageGoesIntoActiveTab_data();
    void authorHomePageGoesIntoActiveTab();
    void trayHintAndMenu();
    void exitEndsTheProgram();
    void minimiseToTrayAndRestore_data();
    void minimiseToTrayAndRestore();
    void withoutTrayMinimisesNormally();

private:
    // The window shown on a local home page, with a second tab open, as during a study.
    bool showWithTwoTabs();

    LocalPages m_pages;
    std::unique_ptr<WindowFixture> m_f;
    QString m_authorHome;
};

void TestToolButtons::initTestCase()
{
    QVERIFY(m_pages.isListening());
    m_pages.set(QStringLiteral("/home.html"),
        QStringLiteral("<title>首页</title><a id='open' href='/player.html' target='_blank'>学习</a>"));
    m_pages.set(QStringLiteral("/player.html"), QStringLiteral("<title>课程播放</title><p>player</p>"));
    m_pages.set(QStringLiteral("/author.html"), QStringLiteral("<title>作者主页</title><p>author</p>"));
    m_authorHome = Settings::instance().authorHomeUrl;
    Settings::instance().authorHomeUrl = m_pages.url(QStringLiteral("/author.html")).toString();
}

void TestToolButtons::init()
{
    MessageBoxes::clearTestState();
    m_f = std::make_unique<WindowFixture>();
    QVERIFY(m_f->dbase.saveMainURL(m_pages.url(QStringLiteral("/home.html")).toString()));
}

void TestToolButtons::cleanup()
{
    m_f.reset();
}

bool TestToolButtons::showWithTwoTabs()
{
    Tfrm_main &w = *m_f->window;
    w.showMaximized();
    if (!waitForPage(w.tabs().tabView(0), m_pages.url(QStringLiteral("/home.html"))))
        return false;
    w.tabs().tabView(0)->page()->runJavaScript(QStringLiteral("document.getElementById('open').click();"));
    if (!QTest::qWaitFor([&] { return w.tabs().pageCount() == 2; }, 10000))
        return false;
    return waitForPage(w.tabs().tabView(1), m_pages.url(QStringLiteral("/player.html")));
}

void TestToolButtons::dialogsOpenModally()
{
    Tfrm_main &w = *m_f->window;
    // The composition hands the window the automation's own dialogs.
    QDialog &students = m_f->automation->studentDialog();
    QDialog &login = m_f->automation->loginDialog();
    w.move(286, 143);
    struct Seen {
        bool modal = false;
        QPoint pos;
        QRect frame;
    };
    auto watch = [](QDialog &dialog, Seen &seen) {
        QTimer::singleShot(0, &dialog, [&dialog, &seen] {
            seen.modal = QApplication::activeModalWidget() == &dialog && dialog.isVisible();
            seen.pos = dialog.pos();
            seen.frame = dialog.frameGeometry();
            dialog.accept();
        });
    };
    Seen seenStudents;
    watch(students, seenStudents);
    w.ui().Btn_xygn->click();
    QVERIFY(seenStudents.modal);

    Seen seenLogin;
    watch(login, seenLogin);
    w.ui().Btn_onelog->click();
    QVERIFY(seenLogin.modal);
    // Centred over the window, whether it is maximised or not, and over the screen while it is
    // hidden to the tray.
    const auto centredOver = [](const QRect &inner, const QRect &outer) {
        return (inner.center() - outer.center()).manhattanLength() <= 4;
    };
    const QRect over = w.isVisible() ? w.frameGeometry() : w.screen()->availableGeometry();
    QVERIFY2(centredOver(seenLogin.frame, over),
        qPrintable(QStringLiteral("%1,%2 in %3,%4")
                       .arg(seenLogin.frame.center().x())
                       .arg(seenLogin.frame.center().y())
                       .arg(over.center().x())
                       .arg(over.center().y())));
    QVERIFY(!students.isVisible());
    QVERIFY(!login.isVisible());
    w.hide();
    watch(login, seenLogin);
    w.ui().Btn_onelog->click();
    QVERIFY(seenLogin.modal);
    QVERIFY(centredOver(seenLogin.frame, w.screen()->availableGeometry()));

    // "设置" from the tool strip and from the tray, the window shown or hidden to the tray.
    QDialog &settings = m_f->program->settingsDialog();
    for (const bool fromTray : {false, true}) {
        Seen seenSettings;
        watch(settings, seenSettings);
        if (fromTray) {
            w.hide();
            m_f->program->tray().settingsEntry()->trigger();
        } else {
            w.ui().Btn_settings->click();
        }
        QVERIFY2(seenSettings.modal, fromTray ? "tray" : "tool button");
        QVERIFY(!settings.isVisible());
    }
}

void TestToolButtons::helpDocumentIsHandedToTheDesktop_data()
{
    QTest::addColumn<bool>("html");
    QTest::addColumn<bool>("document");
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<HelpDocument::Shown>("shown");
    QTest::addColumn<QString>("message");
    QTest::newRow("the HTML guide in the program's window")
        << true << true << false << HelpDocument::Shown::InWindow << QString();
    QTest::newRow("only the document, the desktop opens it")
        << false << true << true << HelpDocument::Shown::ByDesktop << QString();
    QTest::newRow("only the document, nothing on the desktop opens it")
        << false << true << false << HelpDocument::Shown::NotShown
        << QStringLiteral("这台电脑上没有能打开使用教程的程序。使用教程在：\n%1sysfiles/使用教程.doc");
    QTest::newRow("no guide at all") << false << false << true << HelpDocument::Shown::NotShown
                                     << QStringLiteral("找不到使用教程，它应在：\n%1sysfiles/使用教程.html");
}

void TestToolButtons::helpDocumentIsHandedToTheDesktop()
{
    QFETCH(bool, html);
    QFETCH(bool, document);
    QFETCH(bool, desktopOpens);
    QFETCH(HelpDocument::Shown, shown);
    QFETCH(QString, message);
    TempAppFolder folder(false);
    QVERIFY(folder.isValid());
    QVERIFY(QDir().mkpath(folder.path() + QStringLiteral("sysfiles")));
    const QString shipped = QStringLiteral(VARNELLE_APP_DIR "/sysfiles/");
    if (html)
        QVERIFY(QFile::copy(
            shipped + QStringLiteral("使用教程.html"), folder.path() + QStringLiteral("sysfiles/使用教程.html")));
    if (document)
        QVERIFY(QFile::copy(
            shipped + QStringLiteral("使用教程.doc"), folder.path() + QStringLiteral("sysfiles/使用教程.doc")));
    QList<QUrl> handed;
    const auto desktop = [&](const QUrl &url) {
        handed << url;
        return desktopOpens;
    };
    if (!message.isEmpty())
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
    Tfrm_main &w = *m_f->window;
    QCOMPARE(HelpDocument::open(folder.path(), &w, desktop), shown);
    if (message.isEmpty()) {
        QVERIFY(MessageBoxes::shown().isEmpty());
    } else {
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::shown().at(0).text, message.arg(folder.path()));
    }
    QCOMPARE(handed.size(), document && !html ? 1 : 0);
    if (!handed.isEmpty())
        QCOMPARE(handed.at(0), QUrl::fromLocalFile(folder.path() + QStringLiteral("sysfiles/使用教程.doc")));
    auto *guide = w.findChild<GuideWindow *>();
    QCOMPARE(guide && guide->isVisible(), html);
    if (html) {
        QCOMPARE(guide->windowTitle(), QStringLiteral("Varnelle挂机助手 使用教程"));
        guide->close();
    }
}

void TestToolButtons::guideButtonShowsTheShippedGuide()
{
    Tfrm_main &w = *m_f->window;
    // The tests' own folder holds no guide: the button tells where it should be, as a message.
    QVERIFY(!QFile::exists(HelpDocument::htmlPath(w.appFolder())));
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    w.ui().Btn_useSM->click();
    QCOMPARE(MessageBoxes::shown().size(), 1);
    QVERIFY(MessageBoxes::shown().at(0).text.contains(QStringLiteral("使用教程.html")));
    // Where the program is built, the guide is shown in the program's window.
    QCOMPARE(HelpDocument::open(QStringLiteral(VARNELLE_APP_DIR "/"), &w), HelpDocument::Shown::InWindow);
    auto *guide = w.findChild<GuideWindow *>();
    QVERIFY(guide && guide->isVisible());
    QVERIFY(guide->guideTitle().contains(QStringLiteral("使用教程")));
    guide->close();
}

void TestToolButtons::helpDocumentShipsBesideTheProgram()
{
    // The build puts the guide where the program looks for it, as a Word document.
    QFile guide(HelpDocument::path(QStringLiteral(VARNELLE_APP_DIR "/")));
    QVERIFY2(guide.open(QIODevice::ReadOnly), qPrintable(guide.fileName()));
    const QByteArray compoundFileMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    QCOMPARE(guide.read(8), compoundFileMagic);
    QVERIFY(guide.size() > 10000);
}

void TestToolButtons::authorHomePageGoesIntoActiveTab_data()
{
    QTest::addColumn<bool>("secondTab");
    QTest::addColumn<int>("active");
    QTest::newRow("one tab") << false << 0;
    QTest::newRow("second tab in front") << true << 1;
    QTest::newRow("first tab in front of two") << true << 0;
}

void TestToolButtons::authorHomePageGoesIntoActiveTab()
{
    QFETCH(bool, secondTab);
    QFETCH(int, active);
    Tfrm_main &w = *m_f->window;
    if (secondTab)
        QVERIFY(showWithTwoTabs());
    else {
        w.show();
        QVERIFY(waitForPage(w.tabs().tabView(0), m_pages.url(QStringLiteral("/home.html"))));
    }
    w.tabs().setActivePage(active);
    WebView *other = secondTab ? w.tabs().tabView(1 - active) : nullptr;
    const QString otherUrl = other ? other->locationUrl() : QString();

    w.ui().Btn_myhome->click();
    QVERIFY(waitForPage(w.tabs().tabView(active), m_pages.url(QStringLiteral("/author.html"))));
    if (other)
        QCOMPARE(other->locationUrl(), otherUrl);
    QCOMPARE(w.tabs().pageCount(), secondTab ? 2 : 1);
}

void TestToolButtons::trayHintAndMenu()
{
    TrayIcon &tray = m_f->program->tray();
    QCOMPARE(tray.hint(), QStringLiteral("当前登陆学员"));
    QVERIFY(!tray.RzTrayIcon1()->icon().isNull());
    QCOMPARE(tray.RzTrayIcon1()->contextMenu(), tray.PopupMenu1());
    const QList<QAction *> entries = tray.PopupMenu1()->actions();
    QCOMPARE(entries.size(), 7);
    QCOMPARE(entries.at(0), tray.N1());
    QCOMPARE(entries.at(0)->text(), QStringLiteral("打开主窗口"));
    // "运行记录" (its own test), "排队挂机…", "停止挂机" and "设置…" sit above the separator.
    QCOMPARE(entries.at(1), tray.journalEntry());
    QCOMPARE(entries.at(2), tray.queueEntry());
    QCOMPARE(entries.at(2)->text(), QStringLiteral("排队挂机…"));
    // "停止挂机" below the queue, disabled while nothing runs (its own test).
    QCOMPARE(entries.at(3), tray.stopEntry());
    QCOMPARE(entries.at(3)->text(), QStringLiteral("停止挂机"));
    QVERIFY(!entries.at(3)->isEnabled());
    QCOMPARE(entries.at(4), tray.settingsEntry());
    QCOMPARE(entries.at(4)->text(), QStringLiteral("设置…"));
    QVERIFY(entries.at(5)->isSeparator());
    QCOMPARE(entries.at(5), tray.N6());
    QCOMPARE(entries.at(6), tray.N5());
    QCOMPARE(entries.at(6)->text(), QStringLiteral("退出"));
    QVERIFY(!m_f->window->windowIcon().isNull());
}

void TestToolButtons::exitEndsTheProgram()
{
    Tfrm_main &w = *m_f->window;
    w.show();
    QVERIFY(waitForPage(w.tabs().tabView(0), m_pages.url(QStringLiteral("/home.html"))));
    CloseWatch closes;
    w.installEventFilter(&closes);
    // No confirmation: nothing is queued for a box, and none may appear.
    m_f->program->tray().N5()->trigger();
    QCOMPARE(closes.closes, 1);
    QVERIFY(!w.isVisible());
    QVERIFY(MessageBoxes::shown().isEmpty());
}

void TestToolButtons::minimiseToTrayAndRestore_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("double click") << false;
    QTest::newRow("打开主窗口") << true;
}

void TestToolButtons::minimiseToTrayAndRestore()
{
    QFETCH(bool, byMenu);
    Tfrm_main &w = *m_f->window;
    m_f->program->tray().setAvailable(true);
    QVERIFY(showWithTwoTabs());
    QVERIFY(w.isMaximized());
    const QString caption = w.windowTitle();
    QPointer<WebView> player = w.tabs().tabView(1);
    StudyState &state = m_f->pubdata.studyState();
    state.minutesPerCourse = 7;
    state.autoSwitchMode = true;

    w.setWindowState(w.windowState() | Qt::WindowMinimized);
    QTRY_VERIFY(w.isHidden());

    if (byMenu)
        m_f->program->tray().N1()->trigger();
    else
        Q_EMIT m_f->program->tray().RzTrayIcon1()->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(w.isVisible());
    QVERIFY(!w.isMinimized());
    QVERIFY(w.isMaximized());
    // As it was: the first-show step did not run again (it would add the caption's suffix once
    // more and give the study state its start-up values), the tabs and the automation are untouched.
    QCoreApplication::processEvents();
    QCOMPARE(w.windowTitle(), caption);
    QCOMPARE(w.tabs().pageCount(), 2);
    QCOMPARE(w.tabs().tabView(1), player.data());
    QCOMPARE(w.tabs().activeIndex(), 1);
    QCOMPARE(state.minutesPerCourse, 7);
    QVERIFY(state.autoSwitchMode);
    QCOMPARE(w.tabs().tabView(0)->locationUrl(), m_pages.url(QStringLiteral("/home.html")).toString());
}

void TestToolButtons::withoutTrayMinimisesNormally()
{
    Tfrm_main &w = *m_f->window;
    m_f->program->tray().setAvailable(false);
    w.show();
    QVERIFY(waitForPage(w.tabs().tabView(0), m_pages.url(QStringLiteral("/home.html"))));
    w.setWindowState(w.windowState() | Qt::WindowMinimized);
    QTRY_VERIFY(w.isMinimized());
    // Still there for the task bar to bring back; not hidden away once the queue is through.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(w.isVisible());
    m_f->program->tray().RestoreApp();
    QVERIFY(!w.isMinimized());
    QVERIFY(w.isVisible());
}

VARNELLE_WINDOW_TEST_MAIN(TestToolButtons)
#include "tst_toolbuttons.moc"
