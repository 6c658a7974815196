#pragma once

#include <QMetaType>
#include <QObject>
#include <QTimer>

#include <functional>

class QSignalSpy;

// How a handler comes to run as a posted event.
enum class Dispatch { QueuedSignal, InvokedMethod, ZeroTimer };
// What dispatches it: a loop of processEvents calls (as QTest::qWaitFor and hand-written waits do)
// or an event loop (as the application, QSignalSpy::wait and the program's own waits do).
enum class OuterLoop { ProcessEvents, EventLoop };

Q_DECLARE_METATYPE(Dispatch)
Q_DECLARE_METATYPE(OuterLoop)

// Test data: the columns "how" (Dispatch) and "outer" (OuterLoop), one row for each pair.
void addPostedHandlerRows();

// Once sender emits signal, runs handler as a posted event of the kind how, in context (gone with
// it, should the test end early).
template <typename Signal>
void whenEmitted(const typename QtPrivate::FunctionPointer<Signal>::Object *sender, Signal signal, QObject *context,
                 Dispatch how, const std::function<void()> &handler)
{
    switch (how) {
    case Dispatch::QueuedSignal:
        QObject::connect(sender, signal, context, handler,
                         Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        break;
    case Dispatch::InvokedMethod:
        QObject::connect(
            sender, signal, context,
            [context, handler] { QMetaObject::invokeMethod(context, handler, Qt::QueuedConnection); },
            Qt::SingleShotConnection);
        break;
    case Dispatch::ZeroTimer:
        QObject::connect(
            sender, signal, context, [context, handler] { QTimer::singleShot(0, context, handler); },
            Qt::SingleShotConnection);
        break;
    }
}

// Dispatches events the outer way until finished has caught a signal or limitMs has passed; true
// for the signal.
bool runOuterLoop(OuterLoop outer, QSignalSpy &finished, int limitMs);
