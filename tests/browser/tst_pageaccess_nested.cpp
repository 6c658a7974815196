// Page operations from handlers that run as posted events (queued signals, invoked methods, zero
// timers) while an outer loop dispatches them: the main window reacts to a finished load that way,
// and tests wait that way. Each operation waits for the engine in a nested loop, and the engine's
// own work reaches this thread as posted events, often queued behind the running handler.

#include "LocalPages.h"
#include "PostedHandlers.h"
#include "TestMain.h"
#include "ViewList.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/PageAccess.h"
#include "browser/PageError.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <memory>

class TestPageAccessNested : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void handlerFinished();

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void operationFromAQueuedHandler_data();
    void operationFromAQueuedHandler();

private:
    LocalPages m_pages;
    Timings m_timings = Timings::defaults();
    std::unique_ptr<BrowserProfile> m_profile;
    std::unique_ptr<ViewList> m_tabs;
    std::unique_ptr<PageAccess> m_access;
};

void TestPageAccessNested::initTestCase()
{
    QVERIFY(m_pages.isListening());
    m_pages.set(QStringLiteral("/first.html"), QStringLiteral("<body><div id='text'>first page</div>"));
    m_pages.set(QStringLiteral("/second.html"), QStringLiteral("<body><div id='text'>second page</div>"));
    m_profile = std::make_unique<BrowserProfile>(QString(), true);
}

void TestPageAccessNested::init()
{
    m_tabs = std::make_unique<ViewList>(m_profile->profile());
    m_access = std::make_unique<PageAccess>(*m_tabs, m_timings);
}

void TestPageAccessNested::cleanup()
{
    m_access.reset();
    m_tabs.reset();
}

void TestPageAccessNested::operationFromAQueuedHandler_data()
{
    addPostedHandlerRows();
}

void TestPageAccessNested::operationFromAQueuedHandler()
{
    // Reacting to the end of a load, as the main window does: the engine is still busy with the
    // load it reported, so its next work is likely to be queued behind the handler.
    QFETCH(Dispatch, how);
    QFETCH(OuterLoop, outer);
    WebView *view = m_tabs->add();
    QVERIFY(load(view, m_pages.url(QStringLiteral("/first.html"))));
    QObject scope;
    QString text;
    QString error;
    qint64 took = -1;
    whenEmitted(view->page(), &QWebEnginePage::loadFinished, &scope, how, [&] {
        QElapsedTimer clock;
        clock.start();
        try {
            text = m_access->ElementText(m_access->PageElement(m_access->TabDocument(0), QStringLiteral("text")));
        } catch (const PageError &e) {
            error = e.reason();
        }
        took = clock.elapsed();
        Q_EMIT handlerFinished();
    });
    QSignalSpy finished(this, &TestPageAccessNested::handlerFinished);
    view->load(m_pages.url(QStringLiteral("/second.html")));

    QVERIFY(runOuterLoop(outer, finished, 30000));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(text, QStringLiteral("second page"));
    // Three round trips to a loopback page take milliseconds; a stalled one ends at the limit.
    const qint64 limit = m_timings.pageScriptLimit.count();
    QVERIFY2(took < limit / 5, qPrintable(QStringLiteral("%1 ms of a %2 ms limit").arg(took).arg(limit)));
}

VARNELLE_TEST_MAIN(TestPageAccessNested)
#include "tst_pageaccess_nested.moc"
