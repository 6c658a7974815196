// Handles that outlive their documents, and waits that end badly: a page that navigates, closes,
// loses its render process or stops answering before or during an operation.

#include "LocalPages.h"
#include "TestMain.h"
#include "ViewList.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/PageAccess.h"
#include "browser/PageError.h"
#include "browser/PumpWait.h"
#include "browser/TabHost.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Runs operation and tells whether it raised PageError; any other exception fails the test.
bool raises(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const PageError &) {
        return true;
    }
    return false;
}

// A page whose buttons keep its renderer busy for a while or hang it for good (started from a page
// timer, so that the click itself returns, and announced by the title), navigate the page or its
// frame, or remove an element.
const QString busyPage = QStringLiteral(R"HTML(<!DOCTYPE html><body>
<div id="text">some text</div><div id="doomed">to be removed</div>
<button id="busy" onclick="setTimeout(() => { document.title = 'busy'; const end = Date.now() + 1500; while (Date.now() < end) {} }, 0)">busy</button>
<button id="hang" onclick="setTimeout(() => { document.title = 'hung'; for (;;) {} }, 0)">hang</button>
<button id="leave" onclick="location.href = '/second.html'">leave</button>
<button id="remove" onclick="document.getElementById('doomed').remove()">remove</button>
<button id="frameAway" onclick="frames[0].location.href = '/second.html'">frame away</button>
<iframe src="/frame.html"></iframe>)HTML");

} // namespace

class TestPageAccessStaleness : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void handlesGoStaleWhenThePageLoadsAgain();
    void pageNavigatesByItself();
    void removedElementIsAnError();
    void frameNavigationStalesOnlyTheFrameDocument();
    void firstLoadOfAnEmptyFrameStalesItsDocument();
    void newLoadDuringTheWait();
    void pageClosedDuringTheWait();
    void renderProcessLost();
    void deadRenderProcessFailsAtOnce();
    void hungPageRaisesWithinTheLimit();
    void lateAnswerAfterTheLimitIsHarmless();

private:
    WebView *openBusyPage();
    // Clicks "busy" or "hang" and waits until the page's renderer has started working on it.
    bool occupyRenderer(WebView *view, const char *button);
    PageElementRef element(const char *name);
    void killRenderer(WebView *view);

    LocalPages m_pages;
    Timings m_timings = Timings::defaults();
    std::unique_ptr<BrowserProfile> m_profile;
    std::unique_ptr<ViewList> m_tabs;
    std::unique_ptr<PageAccess> m_access;
};

void TestPageAccessStaleness::initTestCase()
{
    QVERIFY(m_pages.isListening());
    m_pages.set(QStringLiteral("/busy.html"), busyPage);
    m_pages.set(QStringLiteral("/second.html"), QStringLiteral("<body><div id='text'>second page</div>"));
    m_pages.set(QStringLiteral("/frame.html"), QStringLiteral("<body><div id='LenInfoDiv'>frame text</div>"));
    m_pages.set(QStringLiteral("/emptyframe.html"),
                QStringLiteral("<body><iframe id='late'></iframe>"
                               "<button id='fill' onclick=\"late.src = '/frame.html'\">fill</button>"));
    m_profile = std::make_unique<BrowserProfile>(QString(), true);
}

void TestPageAccessStaleness::init()
{
    m_timings = Timings::defaults();
    m_tabs = std::make_unique<ViewList>(m_profile->profile());
    m_access = std::make_unique<PageAccess>(*m_tabs, m_timings);
}

void TestPageAccessStaleness::cleanup()
{
    m_access.reset();
    m_tabs.reset();
}

WebView *TestPageAccessStaleness::openBusyPage()
{
    WebView *view = m_tabs->add();
    return load(view, m_pages.url(QStringLiteral("/busy.html"))) ? view : nullptr;
}

bool TestPageAccessStaleness::occupyRenderer(WebView *view, const char *button)
{
    QSignalSpy title(view->page(), &QWebEnginePage::titleChanged);
    m_access->ClickElement(element(button));
    return title.wait(10000);
}

PageElementRef TestPageAccessStaleness::element(const char *name)
{
    return m_access->PageElement(m_access->TabDocument(0), QString::fromLatin1(name));
}

void TestPageAccessStaleness::killRenderer(WebView *view)
{
    QSignalSpy terminated(view->page(), &QWebEnginePage::renderProcessTerminated);
    const qint64 pid = view->page()->renderProcessPid();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QVERIFY(terminated.wait(10000));
}

void TestPageAccessStaleness::handlesGoStaleWhenThePageLoadsAgain()
{
    WebView *view = openBusyPage();
    QVERIFY(view);
    const PageDocument doc = m_access->TabDocument(0);
    const PageElementRef text = element("text");
    const PageBrowser frame = m_access->FrameBrowser(0, 0);
    const PageDocument frameDoc = m_access->Document(frame);
    const PageElementRef frameText = m_access->PageElement(frameDoc, QStringLiteral("LenInfoDiv"));
    QCOMPARE(m_access->ElementText(frameText), QStringLiteral("frame text"));

    // The same address again is a new document all the same.
    QVERIFY(load(view, m_pages.url(QStringLiteral("/busy.html"))));
    QVERIFY(raises([&] { m_access->BodyText(doc); }));
    QVERIFY(raises([&] { m_access->ElementText(text); }));
    QVERIFY(raises([&] { m_access->PageElement(doc, QStringLiteral("text")); }));
    QVERIFY(raises([&] { m_access->Document(frame); }));
    QVERIFY(raises([&] { m_access->LocationURL(frame); }));
    QVERIFY(raises([&] { m_access->ElementText(frameText); }));

    // Taken again, everything works; the tab's browser itself never goes stale.
    QCOMPARE(m_access->ElementText(element("text")), QStringLiteral("some text"));
    QVERIFY(!(m_access->TabDocument(0) == doc));
    QVERIFY(!m_access->Document(m_access->FrameBrowser(0, 0)).isNull());
}

void TestPageAccessStaleness::pageNavigatesByItself()
{
    WebView *view = openBusyPage();
    QVERIFY(view);
    const PageDocument doc = m_access->TabDocument(0);
    const PageElementRef text = element("text");

    // The click starts the navigation; whether its answer beats the new load is up to the engine,
    // so the click may succeed or raise, but nothing taken before it is usable afterwards.
    QSignalSpy finished(view->page(), &QWebEnginePage::loadFinished);
    raises([&] { m_access->ClickElement(element("leave")); });
    QVERIFY(finished.wait(30000));
    QVERIFY(raises([&] { m_access->ElementText(text); }));
    QVERIFY(raises([&] { m_access->LinkCount(doc); }));
    QCOMPARE(m_access->ElementText(element("text")), QStringLiteral("second page"));
}

void TestPageAccessStaleness::removedElementIsAnError()
{
    QVERIFY(openBusyPage());
    const PageElementRef doomed = element("doomed");
    QCOMPARE(m_access->ElementText(doomed), QStringLiteral("to be removed"));
    m_access->ClickElement(element("remove"));
    QVERIFY(raises([&] { m_access->ElementText(doomed); }));
    QVERIFY(raises([&] { m_access->ClickElement(doomed); }));
    QVERIFY(element("doomed").isNull());
    // The rest of the document is untouched.
    QCOMPARE(m_access->ElementText(element("text")), QStringLiteral("some text"));
}

void TestPageAccessStaleness::frameNavigationStalesOnlyTheFrameDocument()
{
    QVERIFY(openBusyPage());
    const PageDocument top = m_access->TabDocument(0);
    const PageBrowser frame = m_access->FrameBrowser(0, 0);
    const PageDocument before = m_access->Document(frame);
    const PageElementRef progress = m_access->PageElement(before, QStringLiteral("LenInfoDiv"));

    m_access->ClickElement(element("frameAway"));
    // Frame loads raise no signal of the page; watch the frame until it shows the new document.
    const auto frameShowsSecondPage = [&] {
        try {
            return m_access->BodyText(m_access->Document(frame)).contains(QLatin1String("second page"));
        } catch (const PageError &) {
            return false;
        }
    };
    QTRY_VERIFY_WITH_TIMEOUT(frameShowsSecondPage(), 30000);
    QCOMPARE(m_access->LocationURL(frame), m_pages.url(QStringLiteral("/second.html")).toString());

    QVERIFY(raises([&] { m_access->BodyText(before); }));
    QVERIFY(raises([&] { m_access->ElementText(progress); }));
    // The frame browser and the top document belong to the top page, which has not changed.
    QCOMPARE(m_access->ElementText(m_access->PageElement(m_access->Document(frame), QStringLiteral("text"))),
             QStringLiteral("second page"));
    QVERIFY(m_access->BodyText(top).contains(QLatin1String("some text")));
}

void TestPageAccessStaleness::firstLoadOfAnEmptyFrameStalesItsDocument()
{
    // A frame without an address holds an empty document of the page's origin; its first load
    // replaces that document (and may keep its window), and the old handle must not pass for the
    // new document's.
    QVERIFY(load(m_tabs->add(), m_pages.url(QStringLiteral("/emptyframe.html"))));
    const PageBrowser frame = m_access->FrameBrowser(0, 0);
    const PageDocument empty = m_access->Document(frame);
    QCOMPARE(m_access->LinkCount(empty), 0);

    m_access->ClickElement(element("fill"));
    const auto frameShowsItsPage = [&] {
        try {
            return !m_access->PageElement(m_access->Document(frame), QStringLiteral("LenInfoDiv")).isNull();
        } catch (const PageError &) {
            return false;
        }
    };
    QTRY_VERIFY_WITH_TIMEOUT(frameShowsItsPage(), 30000);
    QVERIFY(raises([&] { m_access->LinkCount(empty); }));
    QVERIFY(raises([&] { m_access->PageElement(empty, QStringLiteral("LenInfoDiv")); }));
}

void TestPageAccessStaleness::newLoadDuringTheWait()
{
    WebView *view = openBusyPage();
    QVERIFY(view);
    const PageElementRef text = element("text");
    QVERIFY(occupyRenderer(view, "busy"));

    // The renderer is busy, so the answer is late; the new load starts before it comes.
    QTimer::singleShot(100, view, [&] { view->load(m_pages.url(QStringLiteral("/second.html"))); });
    QSignalSpy finished(view->page(), &QWebEnginePage::loadFinished);
    QVERIFY(raises([&] { m_access->ElementText(text); }));
    QVERIFY(finished.wait(30000));
    QCOMPARE(m_access->ElementText(element("text")), QStringLiteral("second page"));
}

void TestPageAccessStaleness::pageClosedDuringTheWait()
{
    WebView *view = openBusyPage();
    QVERIFY(view);
    const PageDocument doc = m_access->TabDocument(0);
    const PageBrowser browser = m_access->TabBrowser(0);
    QVERIFY(occupyRenderer(view, "busy"));

    QObject scope; // ends the timer with the test, should the test end early
    QTimer::singleShot(100, &scope, [&] { m_tabs->remove(0); });
    QVERIFY(raises([&] { m_access->BodyText(doc); }));
    QCOMPARE(m_tabs->pageCount(), 0);
    QVERIFY(raises([&] { m_access->BodyText(doc); }));
    QVERIFY(raises([&] { m_access->Document(browser); }));
    QVERIFY(raises([&] { m_access->LocationURL(browser); }));
}

void TestPageAccessStaleness::renderProcessLost()
{
    WebView *view = openBusyPage();
    QVERIFY(view);
    const PageDocument doc = m_access->TabDocument(0);

    // Lost during the wait, and afterwards. The engine reports the loss, so the wait ends with it
    // rather than at the time limit.
    QVERIFY(occupyRenderer(view, "busy"));
    QObject scope;
    QTimer::singleShot(100, &scope, [&] { killRenderer(view); });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(raises([&] { m_access->BodyText(doc); }));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(raises([&] { m_access->BodyText(doc); }));

    // The tab can be used again once it has loaded again.
    QVERIFY(load(view, m_pages.url(QStringLiteral("/second.html"))));
    QCOMPARE(m_access->ElementText(element("text")), QStringLiteral("second page"));
}

void TestPageAccessStaleness::deadRenderProcessFailsAtOnce()
{
    WebView *view = openBusyPage();
    QVERIFY(view);
    killRenderer(view);
    if (QTest::currentTestFailed())
        return;

    // Taken after the loss, nothing is stale, yet no script can run: every operation that needs
    // the page must give up at once instead of waiting out the time limit for an answer that
    // cannot come. A frame lookup turns the failure into none, as it does every failure.
    const std::vector<std::pair<const char *, std::function<bool()>>> cases = {
        {"TabDocument raises", [&] { return raises([&] { m_access->TabDocument(0); }); }},
        {"Document of the tab browser raises",
         [&] { return raises([&] { m_access->Document(m_access->TabBrowser(0)); }); }},
        {"TableCellText raises", [&] { return raises([&] { m_access->TableCellText(0, 0, 0, 0); }); }},
        {"TableRowCount raises", [&] { return raises([&] { m_access->TableRowCount(0, 0); }); }},
        {"FrameBrowser gives none", [&] { return m_access->FrameBrowser(0, 0).isNull(); }},
    };
    for (const auto &[what, outcome] : cases) {
        QElapsedTimer clock;
        clock.start();
        QVERIFY2(outcome(), what);
        QVERIFY2(clock.elapsed() < 1000,
                 qPrintable(QStringLiteral("%1: %2 ms").arg(QLatin1String(what)).arg(clock.elapsed())));
    }
    // What the tab knows without its page still answers.
    QCOMPARE(m_access->LocationURL(m_access->TabBrowser(0)), m_pages.url(QStringLiteral("/busy.html")).toString());

    // A reload brings the page back into use.
    QVERIFY(loadAndWait(view, [&] { view->reload(); }));
    QCOMPARE(m_access->ElementText(element("text")), QStringLiteral("some text"));
    QVERIFY(!m_access->Document(m_access->FrameBrowser(0, 0)).isNull());
}

void TestPageAccessStaleness::hungPageRaisesWithinTheLimit()
{
    WebView *view = openBusyPage();
    QVERIFY(view);
    const PageElementRef text = element("text");
    QVERIFY(occupyRenderer(view, "hang"));

    m_timings.pageScriptLimit = std::chrono::milliseconds(300);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(raises([&] { m_access->ElementText(text); }));
    QVERIFY(raises([&] { m_access->TabDocument(0); }));
    QVERIFY(raises([&] { m_access->TableRowCount(0, 0); }));
    // Three waits of 300 ms; far below the default limit of one.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(m_access->FrameBrowser(0, 0).isNull());

    killRenderer(view);
}

void TestPageAccessStaleness::lateAnswerAfterTheLimitIsHarmless()
{
    WebView *view = openBusyPage();
    QVERIFY(view);
    const PageElementRef text = element("text");
    QVERIFY(occupyRenderer(view, "busy"));

    m_timings.pageScriptLimit = std::chrono::milliseconds(100);
    QVERIFY(raises([&] { m_access->ElementText(text); }));
    // The answer of the abandoned wait arrives during this one and must go nowhere.
    PumpWait(2000);
    m_timings.pageScriptLimit = Timings::defaults().pageScriptLimit;
    QCOMPARE(m_access->ElementText(text), QStringLiteral("some text"));
}

VARNELLE_TEST_MAIN(TestPageAccessStaleness)
#include "tst_pageaccess_staleness.moc"
