/*
 * Pairs the ways of posting a handler with the kinds of outer loop as test rows, and runs the loop
 * a row names until the spy has its signal or time is up.
 */
#include "PostedHandlers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>

#include <utility>

void addPostedHandlerRows()
{
    QTest::addColumn<Dispatch>("how");
    QTest::addColumn<OuterLoop>("outer");
    const std::pair<const char *, Dispatch> kinds[] = {
        {"queued signal", Dispatch::QueuedSignal},
        {"invoked method", Dispatch::InvokedMethod},
        {"zero timer", Dispatch::ZeroTimer},
    };
    const std::pair<const char *, OuterLoop> outers[] = {
        {"processEvents loop", OuterLoop::ProcessEvents},
        {"event loop", OuterLoop::EventLoop},
    };
    for (const auto &[kindName, how] : kinds) {
        for (const auto &[outerName, outer] : outers)
            QTest::addRow("%s, %s", kindName, outerName) << how << outer;
    }
}

bool runOuterLoop(OuterLoop outer, QSignalSpy &finished, int limitMs)
{
    if (outer == OuterLoop::EventLoop)
        return finished.wait(limitMs);
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(limitMs);
    // WaitForMoreEvents blocks until an event arrives, so the running timer does more than end the
    // loop: its timeout is what wakes processEvents when the signal never comes.
    while (finished.isEmpty() && limit.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !finished.isEmpty();
}
