// The keep-alive: periodic save, chapter advance, progress watch and stall recovery, on a player
// page of our own in a fake study window.

#include "PlayerFixture.h"
#include "WindowTestMain.h"
#include "base/UserTexts.h"
#include "study/KeepAlive.h"
#include "study/StudyPanelWatch.h"

#include <QElapsedTimer>

#include <csignal>

#include <QSignalSpy>

using std::chrono::milliseconds;

Q_DECLARE_METATYPE(WaitPoint)

namespace {
// These four are spelled out here, so a changed wording in the program fails the tests. kStalled
// comes from UserTexts and follows a change made there.
const QString kSaving = QStringLiteral("开始自动保存学习进度。");
const QString kSaved = QStringLiteral("自动保存学习进度成功。");
const QString kChanging = QStringLiteral("开始自动换章节。");
const QString kChanged = QStringLiteral("自动换章节成功。");
const QString kStalled = UserTexts::clockStoppedReloading;
} // namespace

class TestKeepAlive : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nothingToKeep_data();
    void nothingToKeep();
    void periodicSave_data();
    void periodicSave();
    void chapterAdvance_data();
    void chapterAdvance();
    void newPlayerLookedAtSoon();
    void ticksWaitForTheTickUnderWay();
    void progressWatch_data();
    void progressWatch();
    void stalledClockIsRecoveredEveryTime();
    void heldPlayerIsLeftAlone_data();
    void heldPlayerIsLeftAlone();
    void fullClockOfAFinishedCourse_data();
    void fullClockOfAFinishedCourse();
    void ownTimerIsOffForTheWholeTick();
    void playerReplacedDuringAWaitFailsTheStep();
    void playerGoneDuringRecovery();
    void playerRendererDies();
    void playerClosedDuringChapterAdvance_data();
    void playerClosedDuringChapterAdvance();
};

void TestKeepAlive::nothingToKeep_data()
{
    QTest::addColumn<bool>("box");
    QTest::newRow("no player in tab page 1") << false;
    // The player is there, but nothing in it answers while the box is up.
    QTest::newRow("a box over the player") << true;
}

void TestKeepAlive::nothingToKeep()
{
    QFETCH(bool, box);
    PlayerFixture f;
    QVERIFY(f.ok);
    KeepAlive keepAlive(f.context);
    f.setProgress(QStringLiteral("0:44:30/0:45:00"));
    f.state.playerPresent = box;
    const auto ticks = [&] {
        keepAlive.GXTimerTimer();
        keepAlive.fzjTimerTimer();
    };
    if (box)
        QVERIFY(whileBoxOpen(f.window.tabView(1), ticks));
    else
        ticks();
    QCOMPARE(f.count("saves"), 0);
    QVERIFY(f.window.statusHistory().isEmpty());
    QVERIFY(f.state.lastProgressText.isEmpty());
    QVERIFY(f.wait.waits().isEmpty());
}

void TestKeepAlive::periodicSave_data()
{
    QTest::addColumn<bool>("saveButton");
    QTest::addColumn<int>("saves");
    QTest::addColumn<QStringList>("statuses");
    QTest::newRow("saved") << true << 1 << QStringList {kSaving, kSaved};
    QTest::newRow("no save button") << false << 0 << QStringList {kSaving};
}

void TestKeepAlive::periodicSave()
{
    QFETCH(bool, saveButton);
    QFETCH(int, saves);
    QFETCH(QStringList, statuses);
    PlayerParts parts;
    parts.saveButton = saveButton;
    PlayerFixture f(parts);
    QVERIFY(f.ok);
    KeepAlive keepAlive(f.context);
    QSignalSpy steps(&keepAlive, &KeepAlive::stepTold);
    f.state.playerPresent = true;
    keepAlive.GXTimerTimer();
    QCOMPARE(f.count("saves"), saves);
    QCOMPARE(f.window.statusHistory(), statuses);
    // Each text is told as a step of its own, for the journal.
    const QList<RunStep::Kind> kinds {RunStep::Kind::SaveStarted, RunStep::Kind::Saved};
    QCOMPARE(steps.size(), statuses.size());
    for (qsizetype k = 0; k < steps.size(); ++k) {
        QCOMPARE(steps.at(k).at(0).value<RunStep::Kind>(), kinds.at(k));
        QCOMPARE(steps.at(k).at(1).toString(), statuses.at(k));
    }
    QVERIFY(!f.window.statusFailed());
}

void TestKeepAlive::chapterAdvance_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("block");
    QTest::addColumn<bool>("closeButton");
    QTest::addColumn<bool>("nextLink");
    QTest::addColumn<int>("closes");
    QTest::addColumn<int>("nexts");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<bool>("watched"); // the progress watch ran on the same tick
    const QString none = QStringLiteral(" style=\"display:none\"");
    const QString shown = QStringLiteral(" style=\"display:block\"");
    QTest::newRow("no next chapter") << none << true << true << true << 0 << 0 << QStringList() << true;
    QTest::newRow("offered, no inline display")
        << QString() << true << true << true << 1 << 1 << QStringList {kChanging, kChanged} << false;
    QTest::newRow("offered, shown") << shown << true << true << true << 1 << 1 << QStringList {kChanging, kChanged}
                                    << false;
    QTest::newRow("no next-chapter block") << QString() << false << false << false << 0 << 0 << QStringList() << true;
    QTest::newRow("no close button") << QString() << true << false << true << 0 << 0 << QStringList() << true;
    QTest::newRow("no next link") << QString() << true << true << false << 1 << 0 << QStringList {kChanging} << true;
}

void TestKeepAlive::chapterAdvance()
{
    QFETCH(QString, style);
    QFETCH(bool, block);
    QFETCH(bool, closeButton);
    QFETCH(bool, nextLink);
    QFETCH(int, closes);
    QFETCH(int, nexts);
    QFETCH(QStringList, statuses);
    QFETCH(bool, watched);
    PlayerParts parts;
    parts.nextBlockStyle = style;
    parts.nextBlock = block;
    parts.closeButton = closeButton;
    parts.nextLink = nextLink;
    PlayerFixture f(parts);
    QVERIFY(f.ok);
    KeepAlive keepAlive(f.context);
    QSignalSpy advanced(&keepAlive, &KeepAlive::chapterAdvanced);
    f.setProgress(QStringLiteral("0:10:00/0:45:00"));
    f.state.playerPresent = true;
    keepAlive.fzjTimerTimer();
    QCOMPARE(f.count("closes"), closes);
    QCOMPARE(f.count("nexts"), nexts);
    // The study report counts the new chapter's clock from its own start.
    QCOMPARE(advanced.count(), nexts);
    QCOMPARE(f.window.statusHistory(), statuses);
    // 2 s after the close button, 2 s after the next-chapter link.
    QCOMPARE(f.wait.waits().size(), qsizetype(closes + nexts));
    for (milliseconds w : f.wait.waits())
        QCOMPARE(w, milliseconds(2000));
    QCOMPARE(f.state.lastProgressText, watched ? QStringLiteral("0:10:00/0:45:00") : QString());
    // After an advance the next look comes soon: the new chapter may be full too.
    QVERIFY(keepAlive.keepAliveTimer()->isActive());
    QCOMPARE(milliseconds(keepAlive.keepAliveTimer()->interval()),
        nexts > 0 ? f.context.timings.chapterStepWait : f.context.timings.keepAliveTimer);
}

// A new player is looked at soon, once: the look after is a whole interval later again.
void TestKeepAlive::newPlayerLookedAtSoon()
{
    PlayerFixture f;
    QVERIFY(f.ok);
    KeepAlive keepAlive(f.context);
    f.setProgress(QStringLiteral("0:10:00/0:45:00"));
    f.state.playerPresent = true;
    QTimer *timer = keepAlive.keepAliveTimer();
    timer->start();
    keepAlive.lookSoon();
    QVERIFY(timer->isActive());
    QCOMPARE(milliseconds(timer->interval()), f.context.timings.chapterStepWait);
    QSignalSpy ticked(&keepAlive, &KeepAlive::keepAliveTickDone);
    QVERIFY(ticked.wait(10000));
    QCOMPARE(f.state.lastProgressText, QStringLiteral("0:10:00/0:45:00"));
    QVERIFY(timer->isActive());
    QCOMPARE(milliseconds(timer->interval()), f.context.timings.keepAliveTimer);
}

// The course run's tick (here a tick that only waits) holds tab page 1's fate: the save and the
// keep-alive's look that fall due inside its wait come once it has returned, not inside it.
void TestKeepAlive::ticksWaitForTheTickUnderWay()
{
    PlayerFixture f;
    QVERIFY(f.ok);
    KeepAlive keepAlive(f.context);
    f.setProgress(QStringLiteral("0:10:00/0:45:00"));
    f.state.playerPresent = true;
    QSignalSpy saved(&keepAlive, &KeepAlive::saveTickDone);
    QSignalSpy looked(&keepAlive, &KeepAlive::keepAliveTickDone);
    int savesInside = -1;
    f.context.ticks->run(TickSequencer::Tick::CourseRun, [&] {
        keepAlive.GXTimerTimer();
        keepAlive.fzjTimerTimer();
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        savesInside = f.count("saves");
        QCOMPARE(saved.count(), 0);
        QCOMPARE(looked.count(), 0);
    });
    QCOMPARE(savesInside, 0);
    QTRY_COMPARE(saved.count(), 1);
    QTRY_COMPARE(looked.count(), 1);
    QCOMPARE(f.count("saves"), 1);
    QCOMPARE(f.state.lastProgressText, QStringLiteral("0:10:00/0:45:00"));
}

void TestKeepAlive::progressWatch_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("saves");
    QTest::addColumn<bool>("reported"); // handed on as a reading of the player's clock
    // The waiting text is no reading: the last real one is kept, so the next real text is still
    // compared with the clock and not with the placeholder.
    QTest::newRow("player not ready") << QStringLiteral("0:01:00/0:45:00") << QStringLiteral("请稍候...") << true
                                      << QStringLiteral("0:01:00/0:45:00") << 0 << false;
    QTest::newRow("empty") << QStringLiteral("x") << QString() << true << QStringLiteral("x") << 0 << false;
    QTest::newRow("first reading") << QString() << QStringLiteral("0:01:00/0:45:00") << true
                                   << QStringLiteral("0:01:00/0:45:00") << 0 << true;
    // With 0:01:10 of 0:45:00 there are 43 min 50 s left and nothing is saved. In the next row
    // 0:44:00 leaves one minute and the tick saves once. The rows do not fix where between the two
    // the limit lies.
    QTest::newRow("changed") << QStringLiteral("0:01:00/0:45:00") << QStringLiteral("0:01:10/0:45:00") << true
                             << QStringLiteral("0:01:10/0:45:00") << 0 << true;
    QTest::newRow("changed, near the end") << QStringLiteral("0:43:50/0:45:00") << QStringLiteral("0:44:00/0:45:00")
                                           << true << QStringLiteral("0:44:00/0:45:00") << 1 << true;
    // The text column is not used here, as there is no frame to write it into; "x" must survive
    // the tick.
    QTest::newRow("no frame") << QStringLiteral("x") << QStringLiteral("0:44:00/0:45:00") << false
                              << QStringLiteral("x") << 0 << false;
}

void TestKeepAlive::progressWatch()
{
    QFETCH(QString, before);
    QFETCH(QString, text);
    QFETCH(bool, frame);
    QFETCH(QString, after);
    QFETCH(int, saves);
    QFETCH(bool, reported);
    PlayerParts parts;
    parts.frame = frame;
    PlayerFixture f(parts);
    QVERIFY(f.ok);
    KeepAlive keepAlive(f.context);
    QSignalSpy read(&keepAlive, &KeepAlive::progressRead);
    if (frame)
        f.setProgress(text);
    f.state.lastProgressText = before;
    f.state.playerPresent = true;
    keepAlive.fzjTimerTimer();
    QCOMPARE(f.state.lastProgressText, after);
    QCOMPARE(read.count(), reported ? 1 : 0);
    if (reported)
        QCOMPARE(read.at(0).at(0).toString(), text);
    QCOMPARE(f.count("saves"), saves);
    QVERIFY(f.window.statusHistory().isEmpty());
    QVERIFY(f.wait.waits().isEmpty());
}

void TestKeepAlive::stalledClockIsRecoveredEveryTime()
{
    PlayerFixture f;
    QVERIFY(f.ok);
    KeepAlive keepAlive(f.context);
    QSignalSpy stopped(&keepAlive, &KeepAlive::clockStopped);
    QSignalSpy read(&keepAlive, &KeepAlive::progressRead);
    QSignalSpy steps(&keepAlive, &KeepAlive::stepTold);
    int savesWhenStopped = -1;
    int loadsWhenStopped = -1;
    connect(&keepAlive, &KeepAlive::clockStopped, this, [&] {
        savesWhenStopped = f.count("saves");
        loadsWhenStopped = f.server.requests(QStringLiteral("/player.html"));
    });
    const QString text = QStringLiteral("0:12:00/0:45:00");
    f.state.playerPresent = true;
    f.setProgress(text);
    keepAlive.fzjTimerTimer();
    QCOMPARE(f.state.lastProgressText, text);
    QCOMPARE(stopped.count(), 0);
    const int loads = f.server.requests(QStringLiteral("/player.html"));

    // The same text a tick later: save, 2 s, message, reload, 8 s, save on the reloaded player,
    // status cleared. The fake wait lets the reload finish during the 8 s.
    QSignalSpy reloaded(f.window.tabView(1), &WebView::documentComplete);
    f.wait.at(WaitPoint::StallReload, [&] { QVERIFY(reloaded.wait(20000)); });
    keepAlive.fzjTimerTimer();
    QCOMPARE(f.server.requests(QStringLiteral("/player.html")), loads + 1);
    QCOMPARE(f.wait.waits(), (QList<milliseconds> {milliseconds(2000), milliseconds(8000)}));
    QCOMPARE(f.window.statusHistory(), (QStringList {kStalled, QString()}));
    // The journal hears the stop; the status line's clearing is nothing to tell.
    QCOMPARE(steps.size(), 1);
    QCOMPARE(steps.at(0).at(0).value<RunStep::Kind>(), RunStep::Kind::ClockStopped);
    QCOMPARE(steps.at(0).at(1).toString(), kStalled);
    // The first save went with the old document; the one after the reload counts anew.
    QCOMPARE(f.count("saves"), 1);
    QCOMPARE(f.state.lastProgressText, text);
    // Told once, after the save and before the reload (what the player had not saved goes with
    // it); the unchanged reading is handed on too.
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(savesWhenStopped, 1);
    QCOMPARE(loadsWhenStopped, loads);
    QCOMPARE(read.count(), 2);

    // The reloaded player shows the same text: the recovery runs again.
    f.setProgress(text);
    f.wait.at(WaitPoint::StallReload, [&] { QVERIFY(reloaded.wait(20000)); });
    keepAlive.fzjTimerTimer();
    QCOMPARE(f.server.requests(QStringLiteral("/player.html")), loads + 2);
    QCOMPARE(f.window.statusHistory().size(), 4);
}

// While the course run opens a course, tab page 1 is the run's: a tick that finds it held does
// nothing there, and one that was waiting when the run took it over ends before its reload, so
// that the player before is not put back over the one the run is opening.
void TestKeepAlive::heldPlayerIsLeftAlone_data()
{
    QTest::addColumn<bool>("heldInTheSave"); // false: before the tick
    QTest::addColumn<int>("saves");
    QTest::newRow("held before the tick") << false << 0;
    QTest::newRow("held during the wait after the save") << true << 1;
}

void TestKeepAlive::heldPlayerIsLeftAlone()
{
    QFETCH(bool, heldInTheSave);
    QFETCH(int, saves);
    PlayerFixture f;
    QVERIFY(f.ok);
    KeepAlive keepAlive(f.context);
    QSignalSpy stopped(&keepAlive, &KeepAlive::clockStopped);
    f.state.playerPresent = true;
    const QString text = QStringLiteral("0:12:00/0:45:00");
    f.setProgress(text);
    f.state.lastProgressText = text;
    const int loads = f.server.requests(QStringLiteral("/player.html"));
    if (!heldInTheSave)
        f.state.playerHeld = true;
    else
        f.wait.at(WaitPoint::StallSave, [&] { f.state.playerHeld = true; });
    keepAlive.fzjTimerTimer();
    keepAlive.GXTimerTimer();
    QCOMPARE(stopped.count(), 0);
    QCOMPARE(f.count("saves"), saves);
    QVERIFY(f.window.statusHistory().isEmpty());
    QVERIFY(loadMarker(f.window.tabView(1), f.server.url(QStringLiteral("/list.html"))));
    QCOMPARE(f.server.requests(QStringLiteral("/player.html")), loads);
}

// A player standing at its full clock: reloaded as any stopped clock, unless its course is known to
// be finished or the course run takes it over (it reads the course table now).
void TestKeepAlive::fullClockOfAFinishedCourse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("courseFinished");
    QTest::addColumn<int>("runTakesOver"); // -1: no run asked; 0 or 1: what it answers
    QTest::addColumn<bool>("reloaded");
    const QString full = QStringLiteral("0:45:00/0:45:00");
    QTest::newRow("full, course finished") << full << true << -1 << false;
    QTest::newRow("full, the run looks") << full << false << 1 << false;
    QTest::newRow("full, the run does not look") << full << false << 0 << true;
    QTest::newRow("full, no run") << full << false << -1 << true;
    QTest::newRow("not full, course finished") << QStringLiteral("0:44:00/0:45:00") << true << 1 << true;
}

void TestKeepAlive::fullClockOfAFinishedCourse()
{
    QFETCH(QString, text);
    QFETCH(bool, courseFinished);
    QFETCH(int, runTakesOver);
    QFETCH(bool, reloaded);
    PlayerFixture f;
    QVERIFY(f.ok);
    KeepAlive keepAlive(f.context);
    int asked = 0;
    if (runTakesOver >= 0) {
        keepAlive.setFullClock([&] {
            ++asked;
            return runTakesOver == 1;
        });
    }
    QSignalSpy stopped(&keepAlive, &KeepAlive::clockStopped);
    f.state.playerPresent = true;
    f.setProgress(text);
    f.state.lastProgressText = text;
    f.state.playerCourseFinished = courseFinished;
    QSignalSpy reload(f.window.tabView(1), &WebView::documentComplete);
    f.wait.at(WaitPoint::StallReload, [&] { QVERIFY(reload.wait(20000)); });
    keepAlive.fzjTimerTimer();
    QCOMPARE(stopped.count(), reloaded ? 1 : 0);
    QCOMPARE(f.wait.waits().size(), reloaded ? 2 : 0);
    // The run is asked only about a full clock of a course not known to be finished.
    QCOMPARE(asked, runTakesOver >= 0 && !courseFinished && text.startsWith(QStringLiteral("0:45")) ? 1 : 0);
}

void TestKeepAlive::ownTimerIsOffForTheWholeTick()
{
    PlayerParts parts;
    parts.nextBlockStyle.clear();
    PlayerFixture f(parts);
    QVERIFY(f.ok);
    KeepAlive keepAlive(f.context);
    QTimer *timer = keepAlive.keepAliveTimer();
    timer->start();
    f.state.playerPresent = true;
    bool offDuringWaits = true;
    f.wait.at(WaitPoint::ChapterCloseClicked, [&] { offDuringWaits &= !timer->isActive(); });
    f.wait.at(WaitPoint::NextChapterClicked, [&] { offDuringWaits &= !timer->isActive(); });
    keepAlive.fzjTimerTimer();
    QCOMPARE(f.wait.waits().size(), 2);
    QCOMPARE(f.wait.pendingHooks(), QStringList());
    QVERIFY(offDuringWaits);
    QVERIFY(timer->isActive());
    // No player leaves the timer running as it was.
    f.state.playerPresent = false;
    keepAlive.fzjTimerTimer();
    QVERIFY(timer->isActive());
}

void TestKeepAlive::playerReplacedDuringAWaitFailsTheStep()
{
    PlayerParts parts;
    parts.nextBlockStyle.clear();
    PlayerFixture f(parts);
    QVERIFY(f.ok);
    KeepAlive keepAlive(f.context);
    f.state.playerPresent = true;
    // A new window replaces tab page 1 while the keep-alive waits after the close button.
    f.wait.at(WaitPoint::ChapterCloseClicked, [&] {
        f.window.views().remove(1);
        f.window.views().add();
        QVERIFY(load(f.window.tabView(1), f.playerUrl()));
        f.setProgress(QStringLiteral("0:20:00/0:45:00"));
    });
    keepAlive.fzjTimerTimer();
    // The next-chapter link of the old document is not clicked on the new one; the tick goes on
    // with the progress watch of the new player.
    QCOMPARE(f.count("nexts"), 0);
    QVERIFY(f.window.statusHistory().isEmpty());
    QCOMPARE(f.state.lastProgressText, QStringLiteral("0:20:00/0:45:00"));
}

void TestKeepAlive::playerGoneDuringRecovery()
{
    PlayerFixture f;
    QVERIFY(f.ok);
    KeepAlive keepAlive(f.context);
    f.state.playerPresent = true;
    f.setProgress(QStringLiteral("0:12:00/0:45:00"));
    f.state.lastProgressText = QStringLiteral("0:12:00/0:45:00");
    const int loads = f.server.requests(QStringLiteral("/player.html"));
    f.wait.at(WaitPoint::StallSave, [&] { f.window.closeSecondPage(); });
    keepAlive.fzjTimerTimer();
    QCOMPARE(f.window.pageCount(), 1);
    // Nothing is written over what closed the player.
    QVERIFY(f.window.statusHistory().isEmpty());
    QCOMPARE(f.wait.waits().size(), 1);
    QCOMPARE(f.server.requests(QStringLiteral("/player.html")), loads);
}

void TestKeepAlive::playerClosedDuringChapterAdvance_data()
{
    QTest::addColumn<WaitPoint>("wait");
    QTest::addColumn<int>("waitsTaken");
    QTest::newRow("after the close button") << WaitPoint::ChapterCloseClicked << 1;
    QTest::newRow("after the next-chapter link") << WaitPoint::NextChapterClicked << 2;
}

void TestKeepAlive::playerClosedDuringChapterAdvance()
{
    QFETCH(WaitPoint, wait);
    QFETCH(int, waitsTaken);
    PlayerParts parts;
    parts.nextBlockStyle.clear();
    PlayerFixture f(parts);
    QVERIFY(f.ok);
    KeepAlive keepAlive(f.context);
    f.state.playerPresent = true;
    // The course run ends while the chapter advance waits, closing the player with its last word.
    f.wait.at(wait, [&] {
        f.window.closeSecondPage();
        f.window.setStatusText(UserTexts::timeUsedUpStopped);
    });
    keepAlive.fzjTimerTimer();
    QCOMPARE(f.window.statusText(), UserTexts::timeUsedUpStopped);
    QCOMPARE(f.wait.waits().size(), waitsTaken);
}

void TestKeepAlive::playerRendererDies()
{
    PlayerFixture f;
    QVERIFY(f.ok);
    KeepAlive keepAlive(f.context);
    StudyPanelWatch watch(f.context);
    watch.TSTimerTimer();
    QVERIFY(f.state.playerPresent);
    QSignalSpy died(f.window.tabView(1)->page(), &QWebEnginePage::renderProcessTerminated);
    ::kill(static_cast<pid_t>(f.window.tabView(1)->page()->renderProcessPid()), SIGKILL);
    QVERIFY(died.wait(10000));

    // Every tick ends at once; the player is gone for the panel watch, and with it the keep-alive's
    // work.
    QElapsedTimer clock;
    clock.start();
    keepAlive.GXTimerTimer();
    keepAlive.fzjTimerTimer();
    watch.TSTimerTimer();
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!f.state.playerPresent);
    keepAlive.fzjTimerTimer();
    QVERIFY(f.wait.waits().isEmpty());
    // A reload brings the player back.
    QSignalSpy reloaded(f.window.tabView(1), &WebView::documentComplete);
    f.window.reloadPage(1);
    QVERIFY(reloaded.wait(20000));
    watch.TSTimerTimer();
    QVERIFY(f.state.playerPresent);
}

VARNELLE_WINDOW_TEST_MAIN(TestKeepAlive)
#include "tst_keepalive.moc"
