#include "browser/PumpWait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

void PumpWait(std::chrono::milliseconds ms)
{
    if (ms.count() <= 0)
        return;
    QElapsedTimer clock;
    clock.start();
    const qint64 wanted = std::chrono::nanoseconds(ms).count();

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    // A timer may round to the millisecond; the wait promises at least ms, so top up if short.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        const qint64 left = wanted - clock.nsecsElapsed();
        if (left > 0)
            timer.start(std::chrono::ceil<std::chrono::milliseconds>(std::chrono::nanoseconds(left)));
        else
            loop.quit();
    });
    timer.start(ms);
    loop.exec();
}

void PumpWait(int ms)
{
    PumpWait(std::chrono::milliseconds(ms));
}
