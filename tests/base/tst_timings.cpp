// The timing table and the pause of self-stopping timers.

#include "base/TimerPause.h"
#include "base/Timings.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using std::chrono::milliseconds;

class TestTimings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scalingShortensEveryWaitButTheEnginesAnswer();
    void aFasterPlatformKeepsThePageLoadsWaits();
    void dismissalMustComeRoundBeforeAPageCallGivesUp_data();
    void dismissalMustComeRoundBeforeAPageCallGivesUp();
    void pauseRestartsOnEveryWayOut();
    void pauseLeavesATimerStartedByOthers();
    void pauseSurvivesTheTimerGoing();
};

void TestTimings::scalingShortensEveryWaitButTheEnginesAnswer()
{
    const Timings real = Timings::defaults();
    const Timings fast = real.scaled(0.01);
    QCOMPARE(fast.courseRunTimer, milliseconds(600));
    QCOMPARE(fast.saveTimer, milliseconds(3000));
    QCOMPARE(fast.stallReloadWait, milliseconds(80));
    QCOMPARE(fast.loginPageLimit, milliseconds(600));
    QCOMPARE(fast.reloginSpan, milliseconds(36000));
    QCOMPARE(fast.reloginRetryPause, milliseconds(600));
    QCOMPARE(fast.pageScriptLimit, real.pageScriptLimit);
    QCOMPARE(fast.hangLookLimit, real.hangLookLimit);
    QCOMPARE(fast.playerArrivalLimit, real.playerArrivalLimit);
    // Nothing scales to zero: a zero wait would process no events at all.
    const Timings tiny = real.scaled(1e-9);
    QCOMPARE(tiny.loginStopWait, milliseconds(1));
    QCOMPARE(tiny.dialogTimer, milliseconds(1));
    // The waits the automation names, at their real values.
    QCOMPARE(real.chapterStepWait, milliseconds(2000));
    QCOMPARE(real.stallSaveWait, milliseconds(2000));
    QCOMPARE(real.stallReloadWait, milliseconds(8000));
    QCOMPARE(real.finishStepWait, milliseconds(1000));
    QCOMPARE(real.courseReadWait, milliseconds(3000));
    QCOMPARE(real.courseLinkWait, milliseconds(5000));
    QCOMPARE(real.courseOpenWait, milliseconds(10000));
    QCOMPARE(real.loginSubmitWait, milliseconds(3000));
    QCOMPARE(real.reloginRetryPause, milliseconds(60000));
}

void TestTimings::aFasterPlatformKeepsThePageLoadsWaits()
{
    using std::chrono::milliseconds;
    const Timings defaults = Timings::defaults();
    // No faster platform, no other table.
    QCOMPARE(Timings::atPlatformSpeed(1).keepAliveTimer, defaults.keepAliveTimer);
    QCOMPARE(Timings::atPlatformSpeed(0.5).courseRunTimer, defaults.courseRunTimer);

    const Timings fast = Timings::atPlatformSpeed(60);
    // The platform's minutes shrink...
    QCOMPARE(fast.keepAliveTimer, milliseconds(10000 / 60));
    QCOMPARE(fast.courseRunTimer, milliseconds(1000));
    QCOMPARE(fast.laneRestartDelay, milliseconds(5000 / 60));
    // ...a page load, a click, a submit and the login page's load do not.
    QCOMPARE(fast.courseReadWait, milliseconds(1500));
    QCOMPARE(fast.courseOpenWait, milliseconds(1500));
    QCOMPARE(fast.loginSubmitWait, milliseconds(1500));
    QCOMPARE(fast.loginPageLimit, milliseconds(20000));
    QCOMPARE(fast.stallSaveWait, milliseconds(300));
    QCOMPARE(fast.stallReloadWait, milliseconds(600));
    QCOMPARE(fast.pageScriptLimit, defaults.pageScriptLimit);
    // A wait longer than its floor once scaled stays scaled.
    QCOMPARE(Timings::atPlatformSpeed(2).courseOpenWait, milliseconds(5000));
    QVERIFY(fast.isConsistent());
}

void TestTimings::dismissalMustComeRoundBeforeAPageCallGivesUp_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("consistent");
    QTest::newRow("real") << 1.0 << true;
    QTest::newRow("test scale") << 0.01 << true;
    // Doubling stretches the scaled waits but not the page script limit, so the two no longer fit
    // together.
    QTest::newRow("slowed down") << 2.0 << false;
}

void TestTimings::dismissalMustComeRoundBeforeAPageCallGivesUp()
{
    QFETCH(double, factor);
    QFETCH(bool, consistent);
    QCOMPARE(Timings::defaults().scaled(factor).isConsistent(), consistent);
}

void TestTimings::pauseRestartsOnEveryWayOut()
{
    QTimer timer;
    timer.setInterval(50);
    timer.start();
    {
        const TimerPause pause(&timer);
        QVERIFY(!timer.isActive());
    }
    QVERIFY(timer.isActive());

    // Unwinding destroys the pause before the handler is entered, so the restart has to come from
    // its destructor.
    try {
        const TimerPause pause(&timer);
        throw std::runtime_error("tick abandoned");
    } catch (const std::runtime_error &) {
    }
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 50);
}

void TestTimings::pauseLeavesATimerStartedByOthers()
{
    QTimer timer;
    timer.setInterval(50);
    timer.start();
    {
        const TimerPause pause(&timer);
        // Someone starts it again mid-tick with another interval: the pause does not start it anew.
        timer.start(100000);
    }
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 100000);
    // A restart with the earlier interval would leave at most 50 ms here.
    QVERIFY(timer.remainingTime() > 50);
}

void TestTimings::pauseSurvivesTheTimerGoing()
{
    auto *timer = new QTimer;
    timer->start(50);
    const TimerPause pause(timer);
    // The pause outlives its timer and ends with the function, where it must notice that the timer
    // is gone. No check follows: the test passes by getting through that destructor.
    delete timer;
}

// A QTimer needs an event dispatcher in its thread; the QCoreApplication made here provides one
// without a window system.
QTEST_GUILESS_MAIN(TestTimings)
#include "tst_timings.moc"
