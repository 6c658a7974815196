// One tick at a time: a tick asked for inside another's wait (an event loop of its own) runs once
// that one has returned, in the order asked for, a kind asked for twice meanwhile once, and a tick
// asked for "soon" never inside its caller's event.

#include "study/TickSequencer.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Tick = TickSequencer::Tick;

namespace {

// A wait of a tick: the event loop runs, as the program's waits run it.
void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

class TestTickSequencer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ticksDuringATickWaitForIt();
    void aTickRunAfterAnotherWaitsForItsOwnWait();
    void soonIsAfterTheCallersEvent();
    void twoSlotsOfOneKindBothCome();
};

void TestTickSequencer::ticksDuringATickWaitForIt()
{
    TickSequencer ticks;
    QSignalSpy deferred(&ticks, &TickSequencer::tickDeferred);
    QStringList order;
    bool ranAtOnce = false;
    const bool ran = ticks.run(Tick::CourseRun, [&] {
        order << QStringLiteral("run begins");
        QVERIFY(ticks.busy());
        // The keep-alive's timer fires twice within the run's wait, the save's once between.
        QTimer::singleShot(0, [&] {
            ranAtOnce = ticks.run(Tick::KeepAlive, [&] { order << QStringLiteral("keep-alive, first request"); });
        });
        QTimer::singleShot(0, [&] { ticks.run(Tick::Save, [&] { order << QStringLiteral("save"); }); });
        QTimer::singleShot(0, [&] { ticks.run(Tick::KeepAlive, [&] { order << QStringLiteral("keep-alive"); }); });
        pump(30);
        QVERIFY(ticks.underWayOrWaiting(Tick::Save));
        order << QStringLiteral("run ends");
    });
    QVERIFY(ran);
    QVERIFY(!ranAtOnce);
    QCOMPARE(order, (QStringList {QStringLiteral("run begins"), QStringLiteral("run ends")}));
    QTRY_COMPARE(order,
        (QStringList {QStringLiteral("run begins"), QStringLiteral("run ends"), QStringLiteral("keep-alive"),
            QStringLiteral("save")}));
    QCOMPARE(deferred.count(), 3);
    QCOMPARE(deferred.at(0).at(1).value<Tick>(), Tick::CourseRun);
    QVERIFY(!ticks.busy());
    QVERIFY(!ticks.underWayOrWaiting(Tick::Save));
}

void TestTickSequencer::aTickRunAfterAnotherWaitsForItsOwnWait()
{
    TickSequencer ticks;
    QStringList order;
    ticks.run(Tick::Queue, [&] {
        QTimer::singleShot(0, [&] {
            ticks.run(Tick::CourseRun, [&] {
                order << QStringLiteral("run begins");
                // Asked for inside the run, which itself waited for the queue's step.
                QTimer::singleShot(0, [&] { ticks.run(Tick::Save, [&] { order << QStringLiteral("save"); }); });
                pump(30);
                order << QStringLiteral("run ends");
            });
        });
        pump(30);
        order << QStringLiteral("queue step ends");
    });
    QTRY_COMPARE(order.size(), 4);
    QCOMPARE(order,
        (QStringList {QStringLiteral("queue step ends"), QStringLiteral("run begins"), QStringLiteral("run ends"),
            QStringLiteral("save")}));
}

void TestTickSequencer::soonIsAfterTheCallersEvent()
{
    TickSequencer ticks;
    int runs = 0;
    ticks.runSoon(Tick::Reopen, [&] { ++runs; });
    QCOMPARE(runs, 0);
    // Asked for meanwhile, while nothing is under way: it waits its turn behind the first.
    QVERIFY(!ticks.run(Tick::Save, [&] { runs += 10; }));
    QCOMPARE(runs, 0);
    QTRY_COMPARE(runs, 11);
}

void TestTickSequencer::twoSlotsOfOneKindBothCome()
{
    TickSequencer ticks;
    QList<int> reloaded;
    ticks.run(Tick::KeepAlive, [&] {
        QTimer::singleShot(0, [&] {
            ticks.run(
                Tick::PageReload, [&] { reloaded << 1; }, 1);
            ticks.run(
                Tick::PageReload, [&] { reloaded << 0; }, 0);
            ticks.run(
                Tick::PageReload, [&] { reloaded << 1; }, 1);
        });
        pump(30);
    });
    QTRY_COMPARE(reloaded, (QList<int> {1, 0}));
}

QTEST_GUILESS_MAIN(TestTickSequencer)
#include "tst_ticksequencer.moc"
