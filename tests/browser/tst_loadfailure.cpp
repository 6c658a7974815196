// Loads the network fails: what the engine reports becomes a cause (the network, the server) or
// nothing (a load called off, a page not found); a load that gets no answer is stopped at the page
// load limit and told so, while a document that has begun to come is never cut off.

#include "FaultyServer.h"
#include "PageWaits.h"
#include "TestMain.h"
#include "ViewList.h"
#include "browser/BrowserProfile.h"
#include "browser/LoadFailure.h"
#include "browser/PageHealthReports.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"

#include <QSignalSpy>
#include <QTest>

using Cause = LoadFailure::Cause;
using Domain = QWebEngineLoadingInfo::ErrorDomain;
using std::chrono::milliseconds;
Q_DECLARE_METATYPE(std::optional<LoadFailure::Cause>)

class TestLoadFailure : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<WebPage *>(); }
    void causeOfEngineErrors_data();
    void causeOfEngineErrors();
    void failedLoads_data();
    void failedLoads();
};

namespace {

const QByteArray kPage
    = "<!DOCTYPE html><title>page</title><p id=\"first\">first</p>" + QByteArray(8192, ' ') + "<p id=\"last\">last</p>";

const milliseconds kLimit(1500);

} // namespace

void TestLoadFailure::causeOfEngineErrors_data()
{
    QTest::addColumn<int>("domain");
    QTest::addColumn<int>("code");
    QTest::addColumn<std::optional<Cause>>("cause");
    const std::optional<Cause> none;
    QTest::newRow("connection refused") << int(Domain::ConnectionErrorDomain) << -102 << std::optional(Cause::Network);
    QTest::newRow("connection reset, code without sign")
        << int(Domain::ConnectionErrorDomain) << 101 << std::optional(Cause::Network);
    QTest::newRow("name not resolved") << int(Domain::DnsErrorDomain) << -800 << std::optional(Cause::Network);
    QTest::newRow("empty response") << int(Domain::HttpErrorDomain) << -324 << std::optional(Cause::Network);
    QTest::newRow("too many redirects") << int(Domain::HttpErrorDomain) << -310 << none;
    QTest::newRow("timed out") << int(Domain::InternalErrorDomain) << -7 << std::optional(Cause::Network);
    QTest::newRow("socket cut as it was taken")
        << int(Domain::InternalErrorDomain) << -15 << std::optional(Cause::Network);
    QTest::newRow("network changed") << int(Domain::InternalErrorDomain) << -21 << std::optional(Cause::Network);
    QTest::newRow("aborted for another load") << int(Domain::InternalErrorDomain) << -3 << none;
    QTest::newRow("service unavailable") << int(Domain::HttpStatusCodeDomain) << 503 << std::optional(Cause::Server);
    QTest::newRow("bad gateway") << int(Domain::HttpStatusCodeDomain) << 502 << std::optional(Cause::Server);
    QTest::newRow("not found") << int(Domain::HttpStatusCodeDomain) << 404 << none;
    QTest::newRow("certificate") << int(Domain::CertificateErrorDomain) << -202 << none;
}

void TestLoadFailure::causeOfEngineErrors()
{
    QFETCH(int, domain);
    QFETCH(int, code);
    QFETCH(std::optional<Cause>, cause);
    QCOMPARE(LoadFailure::causeOf(Domain(domain), code), cause);
}

void TestLoadFailure::failedLoads_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<std::optional<Cause>>("cause"); // none: the load is not told failed
    QTest::newRow("refused") << int(FaultyServer::Mode::Refuse) << std::optional(Cause::Network);
    QTest::newRow("reset") << int(FaultyServer::Mode::Reset) << std::optional(Cause::Network);
    QTest::newRow("held without an answer") << int(FaultyServer::Mode::Hold) << std::optional(Cause::NoAnswer);
    QTest::newRow("the server unavailable") << int(FaultyServer::Mode::Unavailable) << std::optional(Cause::Server);
    QTest::newRow("half of the page, then nothing") << int(FaultyServer::Mode::Partial) << std::optional<Cause>();
}

void TestLoadFailure::failedLoads()
{
    QFETCH(int, mode);
    QFETCH(std::optional<Cause>, cause);
    const milliseconds before = WebPage::loadLimit();
    WebPage::setLoadLimit(kLimit);
    BrowserProfile profile(QString(), true);
    ViewList views(profile.profile());
    WebView *view = views.add();
    FaultyServer server(kPage);
    QVERIFY(server.isListening());
    QVERIFY(load(view, server.url()));
    QCOMPARE(runScript(view, QStringLiteral("document.getElementById('last').textContent")).toString(),
        QStringLiteral("last"));

    QSignalSpy failed(&PageHealthReports::instance(), &PageHealthReports::loadFailed);
    QSignalSpy succeeded(&PageHealthReports::instance(), &PageHealthReports::loadSucceeded);
    server.setMode(FaultyServer::Mode(mode));
    const QUrl again = server.url(QStringLiteral("again.localhost"));
    view->load(again);
    if (cause) {
        QVERIFY(failed.wait(int(kLimit.count()) + 10000));
        const auto failure = failed.first().at(1).value<LoadFailure>();
        QCOMPARE(failed.first().first().value<WebPage *>(), view->webPage());
        QCOMPARE(failure.cause, *cause);
        QCOMPARE(failure.url, again);
        QVERIFY(!failure.text.isEmpty());
        // Told once, and the page does not go on loading.
        QTRY_VERIFY(!view->page()->isLoading());
        QTest::qWait(int(kLimit.count()));
        QCOMPARE(failed.size(), 1);
    } else {
        // The page has begun to come: its first half is there, and it is left to load.
        QTRY_COMPARE(runScript(view, QStringLiteral("String(!!document.getElementById('first'))")).toString(),
            QStringLiteral("true"));
        QTest::qWait(int(kLimit.count()) * 2);
        QCOMPARE(failed.size(), 0);
        QVERIFY(view->page()->isLoading());
    }
    QCOMPARE(succeeded.size(), 0);
    WebPage::setLoadLimit(before);
}

VARNELLE_TEST_MAIN(TestLoadFailure)
#include "tst_loadfailure.moc"
