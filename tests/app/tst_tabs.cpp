// The tab set inside the main window: the address bar, the tab close button and the status line
// as the tab rules move them (the rules alone: tst_tabcontroller).

#include "LocalPages.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/AutomationWindow.h"
#include "app/JournalWindow.h"
#include "app/ProgramAssembly.h"
#include "app/StatusLine.h"
#include "app/StudyLane.h"
#include "browser/DialogDismissal.h"
#include "browser/MessageBoxes.h"
#include "browser/PageDialog.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

namespace {

QStringList g_messages;

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_messages << text;
}

} // namespace

class TestTabs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void newWindowFromFirstTab();
    void newWindowReplacesSecondTab_data();
    void newWindowReplacesSecondTab();
    void closingSecondTab_data();
    void closingSecondTab();
    void documentCompleteFollowsActiveTab();
    void pageInBackgroundStaysVisible();
    void removedPageGoesBeforeTheProfile();
    void pageBoxesBelongToTheWindow_data();
    void pageBoxesBelongToTheWindow();
    void secondTabClosedUnderItsBox();
    void newPlayerLeavesAnotherProgramWindowInFront();

private:
    // Opens tab page 1 from tab page 0 and waits until it shows its page.
    bool openSecondTab();

    LocalPages m_pages;
    std::unique_ptr<WindowFixture> m_f;
};

void TestTabs::initTestCase()
{
    QVERIFY(m_pages.isListening());
    m_pages.set(QStringLiteral("/player.html"), QStringLiteral("<title>课程播放</title><p>player</p>"));
    m_pages.set(QStringLiteral("/player2.html"), QStringLiteral("<title>第二个播放页</title><p>player 2</p>"));
    m_pages.set(QStringLiteral("/opener.html"),
                LocalPages::openerPage(QStringLiteral("选课中心"), m_pages.url(QStringLiteral("/player.html"))));
    m_pages.set(QStringLiteral("/notes.txt"), QStringLiteral("纯文本"), QByteArrayLiteral("text/plain; charset=utf-8"));
    m_pages.set(QStringLiteral("/reopener.html"),
                LocalPages::openerPage(QStringLiteral("播放页"), m_pages.url(QStringLiteral("/player2.html"))));
}

void TestTabs::init()
{
    MessageBoxes::clearTestState();
    m_f = std::make_unique<WindowFixture>();
    m_f->window->resize(900, 600);
    WebView *first = m_f->window->tabs().tabView(0);
    first->load(m_pages.url(QStringLiteral("/opener.html")));
    QVERIFY(waitForPage(first, m_pages.url(QStringLiteral("/opener.html"))));
    QTRY_COMPARE(m_f->window->ui().pgc1->tabText(0), QStringLiteral("选课中心"));
    QTRY_VERIFY(m_f->window->tabs().navigationDone());
}

void TestTabs::cleanup()
{
    m_f.reset();
}

bool TestTabs::openSecondTab()
{
    LocalPages::clickOpener(m_f->window->tabs().tabView(0));
    if (!QTest::qWaitFor([&] { return m_f->window->tabs().pageCount() == 2; }, 10000))
        return false;
    if (!waitForPage(m_f->window->tabs().tabView(1), m_pages.url(QStringLiteral("/player.html"))))
        return false;
    // The caption follows the title as it comes; the window has handled the finished page once the
    // address bar shows it.
    const QString player = m_pages.url(QStringLiteral("/player.html")).toString();
    return QTest::qWaitFor([&] { return m_f->window->ui().lbledit_url->text() == player; }, 10000);
}

void TestTabs::newWindowFromFirstTab()
{
    Tfrm_main &w = *m_f->window;
    QVERIFY(openSecondTab());
    QCOMPARE(w.tabs().pageCount(), 2);
    QCOMPARE(w.tabs().activeIndex(), 1);
    QVERIFY(!w.ui().closexx->isHidden());
    QCOMPARE(w.ui().closexx->pos(), QPoint(460, w.ui().pgc1->y()));
    QTRY_COMPARE(w.ui().pgc1->tabText(1), QStringLiteral("课程播放"));
    QTRY_COMPARE(w.ui().lbledit_url->text(), m_pages.url(QStringLiteral("/player.html")).toString());
    // Both tabs share one profile: the player sees the session of the selection page.
    QCOMPARE(w.tabs().tabView(1)->page()->profile(), w.tabs().tabView(0)->page()->profile());
}

void TestTabs::newWindowReplacesSecondTab_data()
{
    QTest::addColumn<int>("fromTab");
    QTest::newRow("from tab 0") << 0;
    QTest::newRow("from tab 1 itself") << 1;
}

void TestTabs::newWindowReplacesSecondTab()
{
    QFETCH(int, fromTab);
    Tfrm_main &w = *m_f->window;
    QVERIFY(openSecondTab());
    QPointer<WebView> oldSecond = w.tabs().tabView(1);
    const QUrl expected = fromTab == 0 ? m_pages.url(QStringLiteral("/player.html"))
                                       : m_pages.url(QStringLiteral("/player2.html"));
    if (fromTab == 1) {
        oldSecond->load(m_pages.url(QStringLiteral("/reopener.html")));
        QVERIFY(waitForPage(oldSecond, m_pages.url(QStringLiteral("/reopener.html"))));
    }
    w.statusLine()->setText(QStringLiteral("旧的提示"));
    w.statusLine()->setFailed();

    LocalPages::clickOpener(w.tabs().tabView(fromTab));
    QVERIFY(QTest::qWaitFor([&] { return w.tabs().tabView(1) && w.tabs().tabView(1) != oldSecond; }, 10000));
    QCOMPARE(w.tabs().pageCount(), 2);
    QCOMPARE(w.tabs().activeIndex(), 1);
    QVERIFY(waitForPage(w.tabs().tabView(1), expected));
    QVERIFY(w.statusLine()->text().isEmpty());
    QVERIFY(!w.statusLine()->isFailed());
    QVERIFY(!w.ui().closexx->isHidden());
    // The replaced browser is destroyed once its own event has been handled.
    QTRY_VERIFY(oldSecond.isNull());
}

void TestTabs::closingSecondTab_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("statusReset");
    QTest::newRow("X button") << QStringLiteral("x") << false;
    QTest::newRow("double-click tab 1") << QStringLiteral("dbl") << false;
    QTest::newRow("close active page") << QStringLiteral("close") << true;
}

void TestTabs::closingSecondTab()
{
    QFETCH(QString, how);
    QFETCH(bool, statusReset);
    Tfrm_main &w = *m_f->window;

    // With one page, none of the three does anything; double-clicking tab 0 never does.
    w.closexxClick();
    w.tabs().pgc1Close();
    w.pgc1DoubleClick(0);
    QCOMPARE(w.tabs().pageCount(), 1);

    QVERIFY(openSecondTab());
    w.pgc1DoubleClick(0);
    w.pgc1DoubleClick(-1);
    QCOMPARE(w.tabs().pageCount(), 2);

    w.statusLine()->setText(QStringLiteral("学习中"));
    w.statusLine()->setFailed();
    if (how == QLatin1String("x"))
        w.ui().closexx->click();
    else if (how == QLatin1String("dbl"))
        w.pgc1DoubleClick(1);
    else
        w.tabs().pgc1Close();
    QCOMPARE(w.tabs().pageCount(), 1);
    QCOMPARE(w.tabs().activeIndex(), 0);
    QVERIFY(w.ui().closexx->isHidden());
    QCOMPARE(w.ui().lbledit_url->text(), m_pages.url(QStringLiteral("/opener.html")).toString());
    QCOMPARE(w.statusLine()->text().isEmpty(), statusReset);
    QCOMPARE(!w.statusLine()->isFailed(), statusReset);
}

void TestTabs::documentCompleteFollowsActiveTab()
{
    Tfrm_main &w = *m_f->window;
    QVERIFY(openSecondTab());
    QTRY_COMPARE(w.ui().pgc1->tabText(1), QStringLiteral("课程播放"));

    // A page finishing on tab 0 while tab 1 is in front: tab 1's caption and address, and the flag.
    w.tabs().setNavigationDone(false);
    w.ui().lbledit_url->clear();
    w.ui().pgc1->setTabText(1, QString());
    WebView *first = w.tabs().tabView(0);
    first->load(m_pages.url(QStringLiteral("/reopener.html")));
    QVERIFY(waitForPage(first, m_pages.url(QStringLiteral("/reopener.html"))));
    QTRY_VERIFY(w.tabs().navigationDone());
    QCOMPARE(w.ui().pgc1->tabText(1), QStringLiteral("课程播放"));
    QCOMPARE(w.ui().lbledit_url->text(), m_pages.url(QStringLiteral("/player.html")).toString());
    // Tab 0's caption follows its own page, also in the back.
    QTRY_COMPARE(w.ui().pgc1->tabText(0), QStringLiteral("播放页"));

    // The user picks tab 0: the address bar follows.
    w.ui().pgc1->setCurrentIndex(0);
    QCOMPARE(w.ui().lbledit_url->text(), m_pages.url(QStringLiteral("/reopener.html")).toString());

    // A finished document that is not HTML changes nothing and does not count as done.
    w.tabs().setNavigationDone(false);
    QSignalSpy handled(&w, &Tfrm_main::documentHandled);
    first->load(m_pages.url(QStringLiteral("/notes.txt")));
    QVERIFY(waitForPage(first, m_pages.url(QStringLiteral("/notes.txt"))));
    QVERIFY(handled.count() > 0 || handled.wait(10000));
    QVERIFY(!w.tabs().navigationDone());
    QCOMPARE(w.ui().lbledit_url->text(), m_pages.url(QStringLiteral("/reopener.html")).toString());
}

void TestTabs::pageInBackgroundStaysVisible()
{
    Tfrm_main &w = *m_f->window;
    w.show();
    QVERIFY(openSecondTab());
    auto visibility = [](WebView *view) {
        QString state;
        view->page()->runJavaScript(QStringLiteral("document.visibilityState"),
                                    [&state](const QVariant &v) { state = v.toString(); });
        if (!QTest::qWaitFor([&] { return !state.isEmpty(); }, 5000))
            return QStringLiteral("<no answer>");
        return state;
    };
    QCOMPARE(visibility(w.tabs().tabView(1)), QStringLiteral("visible"));
    // The player in a tab that is not shown, then the whole window minimised: still "visible",
    // or the platform's study clock would stop.
    w.ui().pgc1->setCurrentIndex(0);
    QTRY_VERIFY(w.tabs().tabView(1)->isHidden() || !w.tabs().tabView(1)->isVisible());
    // The engine hears of visibility from the page object, at once; the script then sees it.
    QVERIFY(w.tabs().tabView(1)->page()->isVisible());
    QCOMPARE(visibility(w.tabs().tabView(1)), QStringLiteral("visible"));
    w.hide();
    QVERIFY(w.tabs().tabView(1)->page()->isVisible());
    QVERIFY(w.tabs().tabView(0)->page()->isVisible());
    QCOMPARE(visibility(w.tabs().tabView(1)), QStringLiteral("visible"));
    QCOMPARE(visibility(w.tabs().tabView(0)), QStringLiteral("visible"));
}

void TestTabs::removedPageGoesBeforeTheProfile()
{
    QVERIFY(openSecondTab());
    QPointer<WebView> removed = m_f->window->tabs().tabView(1);
    m_f->window->closexxClick();
    // Taken out of the set at once, destroyed only after the current event...
    QCOMPARE(m_f->window->tabs().pageCount(), 1);
    QVERIFY(!removed.isNull());
    // ...or with the window, when the window goes first: then before the profile it belongs to.
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    m_f.reset();
    qInstallMessageHandler(previous);
    QVERIFY(removed.isNull());
    for (const QString &message : std::as_const(g_messages))
        QVERIFY2(!message.contains(QLatin1String("still not deleted")), qPrintable(message));
}

void TestTabs::pageBoxesBelongToTheWindow_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("tab page 0") << 0;
    QTest::newRow("tab page 1") << 1;
}

void TestTabs::pageBoxesBelongToTheWindow()
{
    QFETCH(int, tab);
    QVERIFY(openSecondTab());
    WebView *view = m_f->window->tabs().tabView(tab);
    QList<WindowSystem::Handle> owners;
    connect(view->webPage(), &WebPage::dialogOpened, this,
            [&](PageDialog *box) { owners << m_f->windows.owner(QtWindowSystem::handleOf(box)); });
    QSignalSpy title(view->page(), &QWebEnginePage::titleChanged);

    // Nobody but the window's running QDTimer answers the box.
    view->page()->runJavaScript(QStringLiteral("document.title = 'answer:' + confirm('继续学习吗？')"));
    QVERIFY(title.wait(10000));

    QCOMPARE(view->title(), QStringLiteral("answer:true"));
    QCOMPARE(owners, QList<WindowSystem::Handle> {QtWindowSystem::handleOf(m_f->window)});
}

void TestTabs::secondTabClosedUnderItsBox()
{
    QVERIFY(openSecondTab());
    m_f->automation->dialogDismissal().timer()->stop();
    QPointer<WebPage> page = m_f->window->tabs().tabView(1)->webPage();
    int result = -1;
    connect(page, &WebPage::dialogOpened, this, [&](PageDialog *box) {
        connect(box, &QDialog::finished, this, [&](int r) { result = r; });
        // Closed from within the box's own loop, as a tick of the program would close it.
        QTimer::singleShot(0, box, [this] { m_f->window->closexxClick(); });
        // Only a limit for a box that nothing ends: it fails the test instead of hanging it.
        QTimer::singleShot(10000, box, [box] { box->done(99); });
    });
    QSignalSpy opened(page, &WebPage::dialogOpened);
    QSignalSpy destroyed(page, &QObject::destroyed);

    page->runJavaScript(QStringLiteral("document.title = 'answer:' + confirm('继续学习吗？')"));
    QVERIFY(opened.wait(10000));

    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(m_f->window->tabs().pageCount(), 1);
    // The page outlived its tab only until the engine's call that showed the box had returned.
    QVERIFY(destroyed.count() > 0 || destroyed.wait(10000));
}

namespace {

// Counts the times a window was made the active one.
class ActivationCount : public QObject
{
public:
    explicit ActivationCount(QWidget *window) { window->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate)
            ++count;
        return QObject::eventFilter(watched, event);
    }
    int count = 0;
};

} // namespace

// While a person reads "运行记录", the run's new player window, its loads and its changes of the
// tab in front happen inside the main window without bringing it forward over the record.
void TestTabs::newPlayerLeavesAnotherProgramWindowInFront()
{
    Tfrm_main &w = *m_f->window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Tfrm_yxjl &journal = m_f->program->journalWindow();
    journal.open();
    QVERIFY(QTest::qWaitForWindowActive(&journal));
    ActivationCount mainActivated(&w);

    QVERIFY(openSecondTab());
    AutomationWindow &automation = m_f->lane->window();
    automation.setActivePage(0);
    automation.navigatePage(1, m_pages.url(QStringLiteral("/player2.html")).toString());
    QVERIFY(waitForPage(w.tabs().tabView(1), m_pages.url(QStringLiteral("/player2.html"))));
    automation.setActivePage(1);
    automation.reloadPage(1);
    QVERIFY(waitForPage(w.tabs().tabView(1), m_pages.url(QStringLiteral("/player2.html"))));
    // The engine has handled everything before an answer of the page's: a focus it gave the view
    // after the load would have come by then.
    bool answered = false;
    w.tabs().tabView(1)->page()->runJavaScript(QStringLiteral("1"), [&](const QVariant &) { answered = true; });
    QTRY_VERIFY(answered);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(mainActivated.count, 0);
    QCOMPARE(QApplication::activeWindow(), &journal);
}

VARNELLE_WINDOW_TEST_MAIN(TestTabs)
#include "tst_tabs.moc"
