// The tests' own waits, where the program's handlers wait in loops of their own. A look of the
// test's wait may then come inside such a loop, and the wait can return only once the handler has
// returned: a state the look found must count, even if the handler changed it again before then
// (a stall recovery whose reload hides the study panel straight after a look saw it shown).

#include "LocalPages.h"
#include "PageWaits.h"
#include "TestMain.h"
#include "ViewList.h"
#include "browser/BrowserProfile.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"

#include <QEventLoop>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

class TestPageWaits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stateSeenInsideAHandlersLoopCounts_data();
    void stateSeenInsideAHandlersLoopCounts();
    void pageSeenInsideAHandlersLoopCounts();
};

void TestPageWaits::stateSeenInsideAHandlersLoopCounts_data()
{
    QTest::addColumn<bool>("reached");
    QTest::newRow("set inside the handler, undone before it returns") << true;
    QTest::newRow("never set") << false;
}

void TestPageWaits::stateSeenInsideAHandlersLoopCounts()
{
    QFETCH(bool, reached);
    QObject scope;
    bool state = false;
    QPointer<QEventLoop> handlerLoop;
    bool handlerReturned = false;
    // The handler's own wait ends at the first look that comes inside it.
    const auto done = [&] {
        if (handlerLoop)
            handlerLoop->quit();
        return state;
    };
    QTimer::singleShot(0, &scope, [&] {
        state = reached;
        QEventLoop loop;
        handlerLoop = &loop;
        loop.exec();
        state = false;
        handlerReturned = true;
    });
    QCOMPARE(waitUntil(done, reached ? 20000 : 300, 10), reached);
    QVERIFY(handlerReturned);
    QVERIFY(!state);
}

void TestPageWaits::pageSeenInsideAHandlersLoopCounts()
{
    LocalPages pages;
    QVERIFY(pages.isListening());
    pages.set(QStringLiteral("/first.html"), QStringLiteral("<!DOCTYPE html><title>first</title><p>first</p>"));
    pages.set(QStringLiteral("/second.html"), QStringLiteral("<!DOCTYPE html><title>second</title><p>second</p>"));
    const QUrl first = pages.url(QStringLiteral("/first.html"));
    BrowserProfile profile(QString(), true);
    ViewList tabs(profile.profile());
    WebView *view = tabs.add();

    // A handler that loads the page and waits for it in a loop of its own, then has the view load
    // another page before it returns.
    bool secondStarted = false;
    QTimer::singleShot(0, view, [&] {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(view, &WebView::documentComplete, &loop, &QEventLoop::quit);
        limit.start(20000);
        view->load(first);
        loop.exec();
        QSignalSpy started(view->webPage(), &QWebEnginePage::loadStarted);
        view->load(pages.url(QStringLiteral("/second.html")));
        secondStarted = !started.isEmpty() || started.wait(20000);
    });
    QVERIFY(waitForPage(view, first));
    QVERIFY(secondStarted);
    // What the wait looked for holds no longer.
    QVERIFY(!(view->url() == first && view->isComplete()));
}

VARNELLE_TEST_MAIN(TestPageWaits)
#include "tst_pagewaits.moc"
