// The page watchdog with real render processes: a renderer killed from outside is noticed at
// once and its page reloaded; a player caught in an endless script is ended and reloaded, while a
// page that was only busy for a while is left alone; and a page that keeps failing is not
// reloaded more often than once per recovery spacing, measured on a clock the test moves.

#include "FakeStudyWindow.h"
#include "FakeWait.h"
#include "LocalPages.h"
#include "PageWaits.h"
#include "WindowTestMain.h"
#include "base/ManualSteadyClock.h"
#include "base/Timings.h"
#include "base/UserTexts.h"
#include "browser/BrowserProfile.h"
#include "browser/GuardedStep.h"
#include "browser/PageAccess.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"
#include "store/StudyState.h"
#include "study/PageWatchdog.h"
#include "study/StudyContext.h"
#include "study/StudyPanelWatch.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>

using std::chrono::milliseconds;

class TestPageWatchdog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deadRenderProcess_data();
    void deadRenderProcess();
    void silentPlayer_data();
    void silentPlayer();
    void reloadsAtMostOncePerSpacing();
};

namespace {

const QString kPlayerDied = UserTexts::playerProcessRestarted;
const QString kListDied = QStringLiteral("第一页面进程意外退出，已自动重新打开页面。");
const QString kPlayerHung = UserTexts::playerHungRestarted;

const QString kPlayer
    = QStringLiteral("<!DOCTYPE html><title>课程播放</title><span id=\"lblCourseName\">高等数学</span>");

Timings fastTimings()
{
    Timings t = Timings::defaults().scaled(0.01);
    t.keepAliveTimer = milliseconds(600);
    t.pageScriptLimit = milliseconds(1000);
    return t;
}

// Tab page 0 on a course list, tab page 1 on a player; the two on different sites, so that each
// has a render process of its own.
struct WatchFixture {
    WatchFixture()
        : window(profile.profile())
        , pages(window, timings)
    {
        server.set(QStringLiteral("/list.html"), QStringLiteral("<title>选课</title><p id=\"list\">courses</p>"));
        server.set(QStringLiteral("/player.html"), kPlayer);
        ok = load(window.views().tabView(0), listUrl());
        window.views().add();
        ok = ok && load(window.views().tabView(1), playerUrl());
    }
    QUrl listUrl() const { return server.url(QStringLiteral("/list.html"), QStringLiteral("list.localhost")); }
    QUrl playerUrl() const { return server.url(QStringLiteral("/player.html")); }
    WebView *tab(int i) { return window.tabView(i); }

    // Tab page 1 holds a player, as the panel tick would find it.
    void playerShown(PageWatchdog &watchdog)
    {
        state.playerPresent = true;
        watchdog.panelTicked();
    }
    bool killRenderer(int i)
    {
        const qint64 pid = tab(i)->page()->renderProcessPid();
        QSignalSpy ended(tab(i)->page(), &QWebEnginePage::renderProcessTerminated);
        return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0 && ended.wait(10000);
    }
    // The page's own text, read through the page-access layer.
    QString read(int i, const QString &id) { return pages.ElementText(pages.PageElement(pages.TabDocument(i), id)); }

    Timings timings = fastTimings();
    BrowserProfile profile {QString(), true};
    LocalPages server;
    FakeStudyWindow window;
    PageAccess pages;
    FakeWait wait;
    StudyState state;
    StudyContext context {timings, window, pages, wait, state};
    // Stands still unless a test moves it: only the reload spacing reads it.
    ManualSteadyClock clock;
    bool ok = false;
};

} // namespace

void TestPageWatchdog::deadRenderProcess_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("player");
    QTest::addColumn<bool>("run");
    QTest::addColumn<QString>("text"); // empty: nothing is watched, nothing reloaded
    QTest::addColumn<Recovery::Kind>("kind");
    using Kind = Recovery::Kind;
    QTest::newRow("player dies while it is open") << 1 << true << false << kPlayerDied << Kind::DeadPlayer;
    QTest::newRow("first page dies while a player is open") << 0 << true << false << kListDied << Kind::DeadFirstPage;
    QTest::newRow("first page dies during the run") << 0 << false << true << kListDied << Kind::DeadFirstPage;
    QTest::newRow("no player, no run") << 1 << false << false << QString() << Kind::DeadPlayer;
}

void TestPageWatchdog::deadRenderProcess()
{
    QFETCH(int, tab);
    QFETCH(bool, player);
    QFETCH(bool, run);
    QFETCH(QString, text);
    QFETCH(Recovery::Kind, kind);
    WatchFixture f;
    QVERIFY(f.ok);
    PageWatchdog watchdog(f.context, f.window, f.clock);
    QSignalSpy recovered(&watchdog, &PageWatchdog::recovered);
    if (player)
        f.playerShown(watchdog);
    f.state.autoSwitchMode = run;
    QSignalSpy started(f.tab(tab)->page(), &QWebEnginePage::loadStarted);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(f.killRenderer(tab));
    if (text.isEmpty()) {
        QVERIFY(!recovered.wait(1500));
        QVERIFY(f.tab(tab)->webPage()->isRenderProcessGone());
        QCOMPARE(started.size(), 0);
        return;
    }
    // At once: no timer of the program stands between the end and the reload.
    QVERIFY(recovered.size() == 1 || recovered.wait(2000));
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(recovered.first().at(0).value<Recovery::Kind>(), kind);
    QCOMPARE(recovered.first().at(1).toString(), text);
    QCOMPARE(f.window.statusText(), text);
    QVERIFY(started.size() == 1 || started.wait(5000));
    QVERIFY(waitUntilComplete(f.tab(tab)));
    QCOMPARE(f.read(tab, tab == 1 ? QStringLiteral("lblCourseName") : QStringLiteral("list")),
        tab == 1 ? QStringLiteral("高等数学") : QStringLiteral("courses"));
}

void TestPageWatchdog::silentPlayer_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("ended");
    QTest::newRow("endless loop") << QStringLiteral("while (true) {}") << true;
    // Busy longer than the page-script limit, once, but shorter than that and the last look
    // together: a read times out, the look straight after gets its answer.
    QTest::newRow("busy for one and a half limits")
        << QStringLiteral("const end = Date.now() + 1500; while (Date.now() < end) {}") << false;
}

void TestPageWatchdog::silentPlayer()
{
    QFETCH(QString, script);
    QFETCH(bool, ended);
    WatchFixture f;
    QVERIFY(f.ok);
    f.server.set(QStringLiteral("/player.html"),
        kPlayer + QStringLiteral("<script>setTimeout(function () { %1 }, 300);</script>").arg(script));
    QVERIFY(load(f.tab(1), f.playerUrl()));
    // What comes on the reload is a healthy player.
    f.server.set(QStringLiteral("/player.html"), kPlayer);
    const qint64 pid = f.tab(1)->page()->renderProcessPid();
    // A keep-alive interval far beyond the waits below: the hang is ended after one timed-out
    // operation and one look, without an interval in between.
    f.context.timings.keepAliveTimer = milliseconds(60000);
    PageWatchdog watchdog(f.context, f.window, f.clock);
    StudyPanelWatch panel(f.context);
    QObject::connect(&panel, &StudyPanelWatch::tickDone, &watchdog, &PageWatchdog::panelTicked);
    QSignalSpy recovered(&watchdog, &PageWatchdog::recovered);
    QSignalSpy renderEnded(f.tab(1)->page(), &QWebEnginePage::renderProcessTerminated);
    QSignalSpy started(f.tab(1)->page(), &QWebEnginePage::loadStarted);
    panel.timer()->start();
    // The panel's ticks ask a page nothing while it tells nothing new; the keep-alive's reads of
    // the player do, here at a short interval, each once the one before has ended. The first that
    // gets no answer has the watchdog look at the page.
    QTimer reads;
    reads.setSingleShot(true);
    reads.setInterval(200);
    QObject::connect(&reads, &QTimer::timeout, [&] {
        guardedStep([&] { f.pages.TabElementText(1, QStringLiteral("lblCourseName")); });
        reads.start();
    });
    reads.start();

    if (!ended) {
        // Several keep-alive intervals after the busy spell: the page answers and stays.
        QVERIFY(!recovered.wait(4000));
        QCOMPARE(renderEnded.size(), 0);
        QCOMPARE(f.tab(1)->page()->renderProcessPid(), pid);
        QVERIFY(f.state.playerPresent);
        return;
    }
    QVERIFY(recovered.wait(15000));
    QCOMPARE(recovered.first().at(0).value<Recovery::Kind>(), Recovery::Kind::HungPlayer);
    QCOMPARE(recovered.first().at(1).toString(), kPlayerHung);
    QCOMPARE(f.window.statusText(), kPlayerHung);
    QCOMPARE(renderEnded.size(), 1);
    QCOMPARE(renderEnded.first().at(0).value<QWebEnginePage::RenderProcessTerminationStatus>(),
        QWebEnginePage::KilledTerminationStatus);
    QVERIFY(started.size() == 1 || started.wait(5000));
    QVERIFY(waitUntilComplete(f.tab(1)));
    // The reloaded player is studied again: the panel finds it.
    QVERIFY(waitUntil([&] { return f.state.playerPresent; }, 5000));
    QCOMPARE(recovered.size(), 1);
}

void TestPageWatchdog::reloadsAtMostOncePerSpacing()
{
    WatchFixture f;
    QVERIFY(f.ok);
    // The program's own spacing: the clock goes through it, the test does not wait it out.
    const milliseconds spacing = Timings::defaults().recoverySpacing;
    f.context.timings.recoverySpacing = spacing;
    PageWatchdog watchdog(f.context, f.window, f.clock);
    f.playerShown(watchdog);
    QSignalSpy recovered(&watchdog, &PageWatchdog::recovered);

    const qint64 firstPid = f.tab(1)->page()->renderProcessPid();
    QVERIFY(f.killRenderer(1));
    QVERIFY(recovered.size() == 1 || recovered.wait(2000));
    QVERIFY(waitUntilComplete(f.tab(1)));
    QVERIFY(waitUntil(
        [&] { return f.tab(1)->page()->renderProcessPid() > 0 && f.tab(1)->page()->renderProcessPid() != firstPid; },
        5000));

    // It dies again just before the spacing is over: it stays dead while the clock stands there,
    // through several looks of the held reload (each due when the rest of the spacing would have
    // passed in real time), and is reloaded once the clock has reached the spacing's end.
    const milliseconds rest(200);
    f.clock.advance(spacing - rest);
    QVERIFY(f.killRenderer(1));
    QVERIFY(!recovered.wait(int(rest.count() * 4)));
    QCOMPARE(recovered.size(), 1);
    QVERIFY(f.tab(1)->webPage()->isRenderProcessGone());
    QSignalSpy started(f.tab(1)->page(), &QWebEnginePage::loadStarted);
    f.clock.advance(rest);
    QVERIFY(recovered.wait(5000));
    QCOMPARE(recovered.size(), 2);
    QCOMPARE(recovered.last().at(0).value<Recovery::Kind>(), Recovery::Kind::DeadPlayer);
    QCOMPARE(recovered.last().at(1).toString(), kPlayerDied);
    QVERIFY(started.size() == 1 || started.wait(5000));
    QVERIFY(waitUntilComplete(f.tab(1)));
    QCOMPARE(f.read(1, QStringLiteral("lblCourseName")), QStringLiteral("高等数学"));
}

VARNELLE_WINDOW_TEST_MAIN(TestPageWatchdog)
#include "tst_pagewatchdog.moc"
