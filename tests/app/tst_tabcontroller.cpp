// The tab rules without the main window: a bare tab widget, the controller and what it tells the
// window through its signals.

#include "LocalPages.h"
#include "PageWaits.h"
#include "WindowTestMain.h"
#include "app/TabController.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"
#include "login/LoginWindowEvents.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <memory>

// Drives a TabController over real pages that an in-process LocalPages server hands out, and
// checks what it reports by signals and getters. The pages are registered once for the run, while
// init() and cleanup() give each test its own profile, window and tab widget. Tests that need tab
// page 1 get it through openSecondPage(), which clicks a page that opens a window. Loads and
// scripts finish asynchronously, so a test creates its spies before the action they are to count
// and then waits for a page, a signal or a state before it compares.
class TestTabController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void startsWithOneEmptyPage();
    void newWindowBecomesSecondPage_data();
    void newWindowBecomesSecondPage();
    void documentCompleteRaisesNavigationDone();
    void backTabCaptionFollowsRedirects();
    void closeRequestOfActivePageIsIgnored();
    void closingSecondPage_data();
    void closingSecondPage();

private:
    bool openSecondPage();

    LocalPages m_pages;
    // Declared before m_window, so that members destroyed in reverse order also take the window,
    // and the pages in it, before the profile.
    std::unique_ptr<BrowserProfile> m_profile;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child: it dangles after cleanup() until the next init() sets it
    // again.
    QTabWidget *m_tabWidget = nullptr;
    TabController *m_tabs = nullptr;
};

void TestTabController::initTestCase()
{
    QVERIFY(m_pages.isListening());
    m_pages.set(QStringLiteral("/player.html"), QStringLiteral("<title>课程播放</title><p>player</p>"));
    m_pages.set(QStringLiteral("/player2.html"), QStringLiteral("<title>第二个播放页</title><p>player 2</p>"));
    // The two openers lead to different players, so the address of a new tab page 1 tells which
    // page opened it: /opener.html gives /player.html, /reopener.html gives /player2.html.
    m_pages.set(QStringLiteral("/opener.html"),
        LocalPages::openerPage(QStringLiteral("选课中心"), m_pages.url(QStringLiteral("/player.html"))));
    m_pages.set(QStringLiteral("/reopener.html"),
        LocalPages::openerPage(QStringLiteral("播放页"), m_pages.url(QStringLiteral("/player2.html"))));
    // The course list after the session ended: a redirect to a page whose script sends the
    // browser on once more, to the login page.
    m_pages.redirect(QStringLiteral("/list.html"), QStringLiteral("/timeout.html"));
    m_pages.set(QStringLiteral("/timeout.html"),
        QStringLiteral("<title>登录超时</title><script>location.replace('/login.html')</script>"));
    m_pages.set(QStringLiteral("/login.html"), QStringLiteral("<title>学员登录 - Varnelle 网络培训学院</title>"));
}

void TestTabController::init()
{
    m_profile = std::make_unique<BrowserProfile>(QString(), true);
    m_window = std::make_unique<QWidget>();
    m_tabWidget = new QTabWidget(m_window.get());
    m_tabs = new TabController(Timings::defaults(), m_tabWidget, m_profile->profile(), m_window.get(), m_window.get());
    m_window->resize(800, 600);
    // No layout ties the tab widget to the window here, so resizing the window alone would leave
    // it at its old size.
    m_tabWidget->resize(800, 600);
}

void TestTabController::cleanup()
{
    // The tab pages go before the profile they belong to.
    m_window.reset();
    m_profile.reset();
}

// Leaves tab page 0 on /opener.html and tab page 1 on /player.html, which callers rely on in their
// later address checks. A step that times out returns false instead of asserting, because a failed
// check in a helper would leave only the helper; the caller's QVERIFY ends the test.
bool TestTabController::openSecondPage()
{
    WebView *first = m_tabs->tabView(0);
    first->load(m_pages.url(QStringLiteral("/opener.html")));
    if (!waitForPage(first, m_pages.url(QStringLiteral("/opener.html"))))
        return false;
    LocalPages::clickOpener(first);
    if (!QTest::qWaitFor([&] { return m_tabs->pageCount() == 2; }, 10000))
        return false;
    return waitForPage(m_tabs->tabView(1), m_pages.url(QStringLiteral("/player.html")));
}

void TestTabController::startsWithOneEmptyPage()
{
    QCOMPARE(m_tabs->pageCount(), 1);
    QCOMPARE(m_tabs->activeIndex(), 0);
    QVERIFY(m_tabs->tabView(0));
    // An index without a page gives a null view and an empty location, not a failure; the wait for
    // a replaced page further down relies on the null.
    QVERIFY(!m_tabs->tabView(1));
    QCOMPARE(m_tabs->pageLocation(1), QString());
    QVERIFY(!m_tabs->navigationDone());
    // The boxes its pages raise belong to the window around it.
    QCOMPARE(m_tabs->tabView(0)->webPage()->dialogOwner(), m_window.get());
}

void TestTabController::newWindowBecomesSecondPage_data()
{
    QTest::addColumn<int>("fromTab");
    // -1 stops after the first opening. The other rows go on to replace tab page 1, and in the
    // last one the page that asks for the window is the very one to be replaced.
    QTest::newRow("first opening") << -1;
    QTest::newRow("again from tab 0") << 0;
    QTest::newRow("from tab 1 itself") << 1;
}

void TestTabController::newWindowBecomesSecondPage()
{
    QFETCH(int, fromTab);
    QSignalSpy closeButton(m_tabs, &TabController::secondPageChanged);
    QSignalSpy statusCleared(m_tabs, &TabController::activeSecondPageClosed);
    QVERIFY(openSecondPage());
    QCOMPARE(m_tabs->activeIndex(), 1);
    QCOMPARE(closeButton.count(), 1);
    // takeFirst() also removes the entry, so the counts after the replacement start from zero: one
    // false for the page that went, one true for the page that came.
    QCOMPARE(closeButton.takeFirst().at(0).toBool(), true);
    QCOMPARE(statusCleared.count(), 0);
    QCOMPARE(m_tabs->tabView(1)->page()->profile(), m_tabs->tabView(0)->page()->profile());
    if (fromTab < 0)
        return;

    // A QPointer turns null when the view is destroyed, so it can be compared and checked after
    // the replacement without touching a dead object.
    QPointer<WebView> oldSecond = m_tabs->tabView(1);
    QUrl expected = m_pages.url(QStringLiteral("/player.html"));
    if (fromTab == 1) {
        oldSecond->load(m_pages.url(QStringLiteral("/reopener.html")));
        QVERIFY(waitForPage(oldSecond, m_pages.url(QStringLiteral("/reopener.html"))));
        expected = m_pages.url(QStringLiteral("/player2.html"));
    }
    LocalPages::clickOpener(m_tabs->tabView(fromTab));
    // The page count is 2 before and after the replacement, so only a different, non-null view
    // shows that it has happened.
    QVERIFY(QTest::qWaitFor([&] { return m_tabs->tabView(1) && m_tabs->tabView(1) != oldSecond; }, 10000));
    QCOMPARE(m_tabs->pageCount(), 2);
    QCOMPARE(m_tabs->activeIndex(), 1);
    QVERIFY(waitForPage(m_tabs->tabView(1), expected));
    // The old page 1 went the way of its own close command, and the new one came.
    QCOMPARE(statusCleared.count(), 1);
    QCOMPARE(closeButton.count(), 2);
    QCOMPARE(closeButton.at(0).at(0).toBool(), false);
    QCOMPARE(closeButton.at(1).at(0).toBool(), true);
    // Polled, because the old view may outlive its replacement by some turns of the event loop.
    QTRY_VERIFY(oldSecond.isNull());
}

void TestTabController::documentCompleteRaisesNavigationDone()
{
    QSignalSpy completed(m_tabs, &TabController::documentCompleted);
    QSignalSpy loginNotice(&m_tabs->loginEvents(), &LoginWindowEvents::navigationDone);
    QSignalSpy address(m_tabs, &TabController::addressChanged);
    WebView *first = m_tabs->tabView(0);
    first->load(m_pages.url(QStringLiteral("/opener.html")));
    QVERIFY(waitForPage(first, m_pages.url(QStringLiteral("/opener.html"))));
    QTRY_VERIFY(m_tabs->navigationDone());
    QTRY_VERIFY(loginNotice.count() > 0);
    QVERIFY(completed.count() > 0);
    QCOMPARE(address.last().at(0).toString(), m_pages.url(QStringLiteral("/opener.html")).toString());
    QCOMPARE(m_tabWidget->tabText(0), QStringLiteral("选课中心"));

    // Cleared by the login, the flag is raised again by the next document.
    m_tabs->setNavigationDone(false);
    m_tabs->reloadPage(0);
    QTRY_VERIFY(m_tabs->navigationDone());
}

void TestTabController::backTabCaptionFollowsRedirects()
{
    QVERIFY(openSecondPage());
    QSignalSpy loaded(m_tabs, &TabController::pageLoaded);
    QTRY_COMPARE(m_tabWidget->tabText(1), QStringLiteral("课程播放"));
    m_tabs->navigatePage(0, m_pages.url(QStringLiteral("/list.html")).toString());
    // Waits for the last address of the chain /list.html, /timeout.html, /login.html; stopping at
    // an earlier one would compare a caption that is about to change.
    QVERIFY(waitForPage(m_tabs->tabView(0), m_pages.url(QStringLiteral("/login.html"))));
    // The title has 22 characters, so the caption keeps the first 16, up to and including the
    // space after "Varnelle", and adds three dots.
    QTRY_COMPARE(
        m_tabWidget->tabText(0), QStringLiteral("学员登录 - Varnelle 网络培训学院").left(16) + QStringLiteral("..."));
    QCOMPARE(m_tabWidget->tabText(1), QStringLiteral("课程播放"));
    QCOMPARE(m_tabs->activeIndex(), 1);
    QCOMPARE(m_tabs->pageLocation(0), m_pages.url(QStringLiteral("/login.html")).toString());
    // Every finished load of the tab in the back is reported with its tab.
    auto reported = [&](int tab) {
        return std::any_of(
            loaded.cbegin(), loaded.cend(), [tab](const QList<QVariant> &s) { return s.at(0).toInt() == tab; });
    };
    QTRY_VERIFY(reported(0));

    // A title the page sets itself, in the tab in front.
    m_tabs->tabView(1)->page()->runJavaScript(QStringLiteral("document.title = '第二讲'"));
    QTRY_COMPARE(m_tabWidget->tabText(1), QStringLiteral("第二讲"));
}

void TestTabController::closeRequestOfActivePageIsIgnored()
{
    QVERIFY(openSecondPage());
    QSignalSpy closeButton(m_tabs, &TabController::secondPageChanged);
    QSignalSpy closeRequests(m_tabs, &TabController::secondPageCloseRequested);
    // The spy is connected after the controller's own handler: once it has seen the request, the
    // controller has handled it.
    QSignalSpy asked(m_tabs->tabView(1)->page(), &QWebEnginePage::windowCloseRequested);
    m_tabs->tabView(1)->page()->runJavaScript(QStringLiteral("window.close();"));
    // runJavaScript() returns before the script has run, so the request cannot slip by before this
    // wait begins.
    QVERIFY(asked.wait(10000));
    QCOMPARE(m_tabs->pageCount(), 2);
    QCOMPARE(closeButton.count(), 0);
    // Kept, but what it showed has ended: the automation hears of it either way.
    QCOMPARE(closeRequests.count(), 1);
    // In the back, the same request closes tab page 1.
    m_tabs->setActivePage(0);
    m_tabs->tabView(1)->page()->runJavaScript(QStringLiteral("window.close();"));
    QTRY_COMPARE(m_tabs->pageCount(), 1);
    // One signal in total: the request that was ignored in front added none.
    QCOMPARE(closeButton.count(), 1);
    QCOMPARE(closeButton.at(0).at(0).toBool(), false);
    QCOMPARE(closeRequests.count(), 2);
    // Tab page 0 asking to close is none of this.
    QSignalSpy asked0(m_tabs->tabView(0)->page(), &QWebEnginePage::windowCloseRequested);
    m_tabs->tabView(0)->page()->runJavaScript(QStringLiteral("window.close();"));
    // Without this wait the two checks below could pass merely because the request had not arrived
    // yet.
    QVERIFY(asked0.wait(10000));
    QCOMPARE(m_tabs->pageCount(), 1);
    // Still 2, one request from tab page 1 in front and one from the back.
    QCOMPARE(closeRequests.count(), 2);
}

void TestTabController::closingSecondPage_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("statusCleared");
    // Only closing by way of the active page announces activeSecondPageClosed; the other two
    // commands close the same page without it.
    QTest::newRow("close button") << QStringLiteral("second") << false;
    QTest::newRow("double-click tab 1") << QStringLiteral("at") << false;
    QTest::newRow("close active page") << QStringLiteral("active") << true;
}

void TestTabController::closingSecondPage()
{
    QFETCH(QString, how);
    QFETCH(bool, statusCleared);
    // With one page none of them does anything, and tab page 0 never goes.
    m_tabs->closeSecondPage();
    m_tabs->pgc1Close();
    m_tabs->closePageAt(0);
    QCOMPARE(m_tabs->pageCount(), 1);

    QVERIFY(openSecondPage());
    m_tabs->closePageAt(0);
    // -1 is what Qt's tab bar reports for a double-click that hits no tab.
    m_tabs->closePageAt(-1);
    QCOMPARE(m_tabs->pageCount(), 2);

    // Created after the opening, so that only signals of the close are counted.
    QSignalSpy address(m_tabs, &TabController::addressChanged);
    QSignalSpy cleared(m_tabs, &TabController::activeSecondPageClosed);
    QSignalSpy closeButton(m_tabs, &TabController::secondPageChanged);
    if (how == QLatin1String("second"))
        m_tabs->closeSecondPage();
    else if (how == QLatin1String("at"))
        m_tabs->closePageAt(1);
    else
        m_tabs->pgc1Close();
    QCOMPARE(m_tabs->pageCount(), 1);
    QCOMPARE(m_tabs->activeIndex(), 0);
    // Compares only whether the signal came, not how often.
    QCOMPARE(cleared.count() > 0, statusCleared);
    QCOMPARE(closeButton.count(), 1);
    QCOMPARE(closeButton.at(0).at(0).toBool(), false);
    // With tab page 1 gone, the address reported last is that of tab page 0, still on the page
    // openSecondPage() loaded.
    QCOMPARE(address.last().at(0).toString(), m_pages.url(QStringLiteral("/opener.html")).toString());
}

VARNELLE_WINDOW_TEST_MAIN(TestTabController)
#include "tst_tabcontroller.moc"
