// The composition root built on a fake window, as the program builds it on the main window:
// every timer owned by its component, named, set from the timing table, connected and started.

#include "FakeStudyWindow.h"
#include "FakeWait.h"
#include "RecordingShutdown.h"
#include "TempAppFolder.h"
#include "WindowTestMain.h"
#include "app/AutomationRoot.h"
#include "base/RealSteadyClock.h"
#include "browser/BrowserProfile.h"
#include "browser/DialogDismissal.h"
#include "browser/QtWindowSystem.h"
#include "courses/CourseRun.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"
#include "store/StudyState.h"
#include "study/KeepAlive.h"
#include "study/StudyPanelWatch.h"

#include <QSignalSpy>
#include <QTimer>

using std::chrono::milliseconds;

class TestAutomationRoot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void timersComeFromTheTable();
    void everyTimerReachesItsTick();
    void selfStoppingTicksRunAgain();
};

namespace {

// Distinct values, so that a timer wired to the wrong entry shows.
Timings distinctTimings()
{
    Timings t;
    t.dialogTimer = milliseconds(11);
    t.panelTimer = milliseconds(13);
    t.saveTimer = milliseconds(17);
    t.keepAliveTimer = milliseconds(19);
    t.courseRunTimer = milliseconds(23);
    return t;
}

struct Rig {
    BrowserProfile profile {QString(), true};
    FakeStudyWindow window {profile.profile()};
    PageAccess pages;
    FakeWait wait;
    QtWindowSystem windows;
    StudyState state;
    RecordingShutdown shutdown;
    TempAppFolder folder;
    PasswordVault vault {folder.keyFolder()};
    Tdm_Dbase dbase {folder.path(), vault};
    RealSteadyClock clock;
    AutomationRoot root;

    explicit Rig(const Timings &timings)
        : pages(window, timings)
        , root(timings,
              {window, window, pages, wait, windows, WindowSystem::None, state, shutdown, dbase, window, clock})
    {
    }
};

} // namespace

void TestAutomationRoot::timersComeFromTheTable()
{
    Rig rig(distinctTimings());
    const struct {
        const char *name;
        QTimer *owned;
        int interval;
    } expected[] = {
        {"QDTimer", rig.root.dialogDismissal().timer(), 11},
        {"TSTimer", rig.root.panelWatch().timer(), 13},
        {"GXTimer", rig.root.keepAlive().saveTimer(), 17},
        {"fzjTimer", rig.root.keepAlive().keepAliveTimer(), 19},
        {"fkTimer", rig.root.courseRun().timer(), 23},
    };
    for (const auto &e : expected) {
        QTimer *timer = rig.root.timer(QLatin1String(e.name));
        QVERIFY2(timer, e.name);
        QCOMPARE(timer, e.owned);
        QCOMPARE(timer->interval(), e.interval);
        // Built stopped: nothing ticks before the root is started.
        QVERIFY(!timer->isActive());
    }
    rig.root.start();
    for (const auto &e : expected)
        QCOMPARE(rig.root.timer(QLatin1String(e.name))->isActive(), QByteArray(e.name) != "fkTimer");
}

void TestAutomationRoot::everyTimerReachesItsTick()
{
    Rig rig(distinctTimings());
    QSignalSpy dismissal(&rig.root.dialogDismissal(), &DialogDismissal::tickDone);
    QSignalSpy panel(&rig.root.panelWatch(), &StudyPanelWatch::tickDone);
    QSignalSpy save(&rig.root.keepAlive(), &KeepAlive::saveTickDone);
    QSignalSpy keepAlive(&rig.root.keepAlive(), &KeepAlive::keepAliveTickDone);
    QSignalSpy run(&rig.root.courseRun(), &CourseRun::tickDone);
    rig.root.start();
    rig.root.courseRun().timer()->start();
    for (QSignalSpy *spy : {&dismissal, &panel, &save, &keepAlive, &run})
        QVERIFY(spy->count() > 0 || spy->wait(5000));
}

void TestAutomationRoot::selfStoppingTicksRunAgain()
{
    Rig rig(distinctTimings());
    QTimer *fzj = rig.root.keepAlive().keepAliveTimer();
    QTimer *fk = rig.root.courseRun().timer();
    rig.state.playerPresent = true; // the keep-alive acts only while a player is in tab page 1
    rig.state.autoSwitchMode = true; // and the course run only while a run is active
    bool stoppedDuringTick = true;
    // Seen from inside the tick (a direct connection runs within it): the tick's own timer is off.
    connect(&rig.root.keepAlive(), &KeepAlive::keepAliveTickDone, this, [&] { stoppedDuringTick &= !fzj->isActive(); });
    connect(&rig.root.courseRun(), &CourseRun::tickDone, this, [&] { stoppedDuringTick &= !fk->isActive(); });
    fzj->start();
    fk->start();
    QSignalSpy keepAlive(&rig.root.keepAlive(), &KeepAlive::keepAliveTickDone);
    QSignalSpy run(&rig.root.courseRun(), &CourseRun::tickDone);
    QVERIFY(keepAlive.wait(5000));
    QVERIFY(run.count() > 0 || run.wait(5000));
    QVERIFY(stoppedDuringTick);
    // And on again after it.
    QVERIFY(fzj->isActive());
    QVERIFY(fk->isActive());
}

VARNELLE_WINDOW_TEST_MAIN(TestAutomationRoot)
#include "tst_automationroot.moc"
