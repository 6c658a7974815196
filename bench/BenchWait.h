#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// The simulated platform answers from the benchmark's own event loop: every wait there runs it.
namespace BenchWait {

inline void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline bool pumpUntil(const std::function<bool()> &done, int timeoutMs, int stepMs = 100)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < timeoutMs)
        pump(stepMs);
    return done();
}

} // namespace BenchWait
