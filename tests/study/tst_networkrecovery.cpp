// The network recovery over real pages and a server whose network fails: a load of the run's
// pages that the network refuses, resets or leaves unanswered is made again and again until the
// network is back, and then the run is told at once; pages nobody studies are left as they are;
// an outage that lasts is handed off once while the tries go on.

#include "FakeStudyWindow.h"
#include "FakeWait.h"
#include "FaultyServer.h"
#include "PageWaits.h"
#include "WindowTestMain.h"
#include "base/ManualSteadyClock.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/PageAccess.h"
#include "browser/PageHealthReports.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"
#include "store/StudyState.h"
#include "study/HandOff.h"
#include "study/NetworkRecovery.h"
#include "study/StudyContext.h"

#include <QSignalSpy>
#include <QTest>

using std::chrono::milliseconds;
using Mode = FaultyServer::Mode;

class TestNetworkRecovery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<WebPage *>();
        WebPage::setLoadLimit(milliseconds(1500));
    }
    void mendsTheStudiedPages_data();
    void mendsTheStudiedPages();
    void leavesPagesNobodyStudies_data();
    void leavesPagesNobodyStudies();
    void longOutageHandedOffOnce();
};

namespace {

const QByteArray kPage = "<!DOCTYPE html><title>课程播放</title><p id=\"text\">first</p>";
const QByteArray kPageAgain = "<!DOCTYPE html><title>课程播放</title><p id=\"text\">again</p>";

struct RecoveryFixture {
    RecoveryFixture()
        : window(profile.profile())
        , pages(window, timings)
        , recovery(context, window, clock, handOff)
    {
        timings.networkRetryFirst = milliseconds(200);
        timings.networkRetryMost = milliseconds(800);
        ok = server.isListening() && load(window.views().tabView(0), server.url());
        window.views().add();
        ok = ok && load(window.views().tabView(1), server.url(QStringLiteral("player.localhost")));
    }
    WebView *tab(int i) { return window.tabView(i); }
    QString text(int i) { return pages.ElementText(pages.PageElement(pages.TabDocument(i), QStringLiteral("text"))); }
    // Tab page 1 holds a player, as the panel tick finds it.
    void playerShown()
    {
        state.playerPresent = true;
        recovery.panelTicked();
    }

    Timings timings = Timings::defaults().scaled(0.01);
    BrowserProfile profile {QString(), true};
    FaultyServer server {kPage};
    FakeStudyWindow window;
    PageAccess pages;
    FakeWait wait;
    StudyState state;
    StudyContext context {timings, window, pages, wait, state};
    ManualSteadyClock clock;
    HandOff handOff;
    NetworkRecovery recovery;
    bool ok = false;
};

int loadsStarted(const QSignalSpy &spy)
{
    return int(spy.size());
}

} // namespace

void TestNetworkRecovery::mendsTheStudiedPages_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("run");
    QTest::newRow("refused, the player's reload") << int(Mode::Refuse) << 1 << false;
    QTest::newRow("reset, the player's reload during the run") << int(Mode::Reset) << 1 << true;
    QTest::newRow("no answer, the player's reload") << int(Mode::Hold) << 1 << false;
    QTest::newRow("refused, the run's course list") << int(Mode::Refuse) << 0 << true;
    QTest::newRow("no answer, the run's course list") << int(Mode::Hold) << 0 << true;
}

void TestNetworkRecovery::mendsTheStudiedPages()
{
    QFETCH(int, mode);
    QFETCH(int, tab);
    QFETCH(bool, run);
    RecoveryFixture f;
    QVERIFY(f.ok);
    f.playerShown();
    f.state.autoSwitchMode = run;
    QSignalSpy recovered(&f.recovery, &NetworkRecovery::recovered);
    QSignalSpy back(&f.recovery, &NetworkRecovery::networkBack);
    QSignalSpy started(f.tab(tab)->page(), &QWebEnginePage::loadStarted);

    f.server.setMode(Mode(mode));
    const QString address = f.window.pageLocation(tab);
    f.window.navigatePage(tab, address);
    QVERIFY(recovered.wait(15000));
    QVERIFY(f.state.networkDown);
    QCOMPARE(recovered.first().at(0).value<Recovery::Kind>(), Recovery::Kind::NetworkDown);
    QVERIFY(recovered.first().at(1).toString().contains(QStringLiteral("重新打开页面")));
    // Tried again, and again, while the network stays away.
    QTRY_VERIFY_WITH_TIMEOUT(loadsStarted(started) >= 3, 20000);
    QVERIFY(f.state.networkDown);
    QCOMPARE(back.size(), 0);

    f.server.setBody(kPageAgain);
    f.server.setMode(Mode::Serve);
    QVERIFY(back.wait(20000));
    QVERIFY(!f.state.networkDown);
    QCOMPARE(recovered.last().at(0).value<Recovery::Kind>(), Recovery::Kind::NetworkBack);
    QVERIFY(recovered.last().at(1).toString().contains(QStringLiteral("网络已恢复")));
    QTRY_COMPARE(f.text(tab), QStringLiteral("again"));
    QCOMPARE(f.window.pageLocation(tab), address);
    // Nothing more once it is back.
    const int loads = loadsStarted(started);
    QTest::qWait(int(f.timings.networkRetryMost.count()) * 2);
    QCOMPARE(loadsStarted(started), loads);
    QCOMPARE(back.size(), 1);
}

void TestNetworkRecovery::leavesPagesNobodyStudies_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("player");
    QTest::newRow("tab page 1 without a player shown") << 1 << false;
    QTest::newRow("tab page 0 outside a run, a player open") << 0 << true;
}

void TestNetworkRecovery::leavesPagesNobodyStudies()
{
    QFETCH(int, tab);
    QFETCH(bool, player);
    RecoveryFixture f;
    QVERIFY(f.ok);
    if (player)
        f.playerShown();
    QSignalSpy recovered(&f.recovery, &NetworkRecovery::recovered);
    QSignalSpy failed(&PageHealthReports::instance(), &PageHealthReports::loadFailed);
    QSignalSpy started(f.tab(tab)->page(), &QWebEnginePage::loadStarted);
    f.server.setMode(Mode::Refuse);
    f.window.navigatePage(tab, f.window.pageLocation(tab));
    QVERIFY(failed.wait(15000));
    QTest::qWait(int(f.timings.networkRetryMost.count()) * 2);
    QCOMPARE(recovered.size(), 0);
    QCOMPARE(started.size(), 1);
    QVERIFY(!f.state.networkDown);
}

void TestNetworkRecovery::longOutageHandedOffOnce()
{
    RecoveryFixture f;
    QVERIFY(f.ok);
    f.timings.networkHandOffAfter = milliseconds(1500);
    f.state.autoSwitchMode = true;
    QSignalSpy handedOff(&f.handOff, &HandOff::handedOff);
    QSignalSpy back(&f.recovery, &NetworkRecovery::networkBack);
    f.server.setMode(Mode::Refuse);
    f.window.navigatePage(1, f.window.pageLocation(1));
    QVERIFY(handedOff.wait(20000));
    QCOMPARE(handedOff.first().first().value<HandOff::Cause>(), HandOff::Cause::NetworkDown);
    // The tries go on, and the hand-off is not told again meanwhile.
    QSignalSpy started(f.tab(1)->page(), &QWebEnginePage::loadStarted);
    QTRY_VERIFY_WITH_TIMEOUT(started.size() >= 3, 20000);
    QCOMPARE(handedOff.size(), 1);

    f.server.setMode(Mode::Serve);
    QVERIFY(back.wait(20000));
    QVERIFY(!f.handOff.isRaised(HandOff::Cause::NetworkDown));
}

VARNELLE_WINDOW_TEST_MAIN(TestNetworkRecovery)
#include "tst_networkrecovery.moc"
