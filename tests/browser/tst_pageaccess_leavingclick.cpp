// A click whose own page leaves for another document (a link, a form's submit button, a script
// that sets the address) has gone through, also when the page starts loading before its answer
// is back; a read in that position stays an error.

#include "LocalPages.h"
#include "PageWaits.h"
#include "TestMain.h"
#include "ViewList.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/PageAccess.h"
#include "browser/PageError.h"
#include "browser/WebView.h"

#include <QSignalSpy>

#include <memory>

class TestLeavingClick : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void clickThatLeavesHasGoneThrough_data();
    void clickThatLeavesHasGoneThrough();
    void readWhileThePageLeavesRaises();

private:
    LocalPages m_pages;
    Timings m_timings = Timings::defaults();
    std::unique_ptr<BrowserProfile> m_profile;
    std::unique_ptr<ViewList> m_tabs;
    std::unique_ptr<PageAccess> m_access;
};

namespace {

// The script's busy wait keeps the answer back until well after the page has started to leave.
const QString kFirst
    = QStringLiteral("<!DOCTYPE html><title>first</title><p id=\"text\">first page</p>"
                     "<a id=\"link\" href=\"/second.html\">link</a>"
                     "<form action=\"/second.html\"><input type=\"submit\" id=\"submit\" value=\"send\"></form>"
                     "<button id=\"late\" onclick=\"location.href = '/second.html'; const end = Date.now() + 500; "
                     "while (Date.now() < end) {}\">late</button>");

} // namespace

void TestLeavingClick::init()
{
    m_pages.set(QStringLiteral("/first.html"), kFirst);
    m_pages.set(QStringLiteral("/second.html"),
        QStringLiteral("<!DOCTYPE html><title>second</title><p id=\"text\">second page</p>"));
    m_profile = std::make_unique<BrowserProfile>(QString(), true);
    m_tabs = std::make_unique<ViewList>(m_profile->profile());
    m_access = std::make_unique<PageAccess>(*m_tabs, m_timings);
    m_tabs->add();
}

void TestLeavingClick::cleanup()
{
    m_access.reset();
    m_tabs.reset();
    m_profile.reset();
}

void TestLeavingClick::clickThatLeavesHasGoneThrough_data()
{
    QTest::addColumn<QString>("element");
    QTest::newRow("link") << QStringLiteral("link");
    QTest::newRow("submit button") << QStringLiteral("submit");
    QTest::newRow("address set, answer late") << QStringLiteral("late");
}

void TestLeavingClick::clickThatLeavesHasGoneThrough()
{
    QFETCH(QString, element);
    WebView *view = m_tabs->tabView(0);
    // Several rounds: which comes first, the answer or the load, is the engine's business.
    for (int round = 0; round < 3; ++round) {
        QVERIFY(load(view, m_pages.url(QStringLiteral("/first.html"))));
        const PageElementRef target = m_access->PageElement(m_access->TabDocument(0), element);
        QVERIFY(!target.isNull());
        QSignalSpy finished(view->page(), &QWebEnginePage::loadFinished);
        try {
            m_access->ClickElement(target);
        } catch (const PageError &error) {
            QFAIL(qPrintable(error.reason()));
        }
        QVERIFY(finished.count() > 0 || finished.wait(20000));
        QCOMPARE(view->url().path(), QStringLiteral("/second.html"));
    }
}

void TestLeavingClick::readWhileThePageLeavesRaises()
{
    WebView *view = m_tabs->tabView(0);
    QVERIFY(load(view, m_pages.url(QStringLiteral("/first.html"))));
    const PageDocument first = m_access->TabDocument(0);
    QSignalSpy finished(view->page(), &QWebEnginePage::loadFinished);
    m_access->ClickElement(m_access->PageElement(first, QStringLiteral("late")));
    // Whatever the first document gave is gone with it.
    bool raised = false;
    try {
        m_access->BodyText(first);
    } catch (const PageError &) {
        raised = true;
    }
    QVERIFY(raised);
    QVERIFY(finished.count() > 0 || finished.wait(20000));
    QCOMPARE(m_access->BodyText(m_access->TabDocument(0)), QStringLiteral("second page"));
}

VARNELLE_TEST_MAIN(TestLeavingClick)
#include "tst_pageaccess_leavingclick.moc"
