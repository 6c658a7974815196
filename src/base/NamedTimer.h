#pragma once

#include <QTimer>

#include <chrono>

// A timer of the program: named (tests and the composition root find it by its name), with its
// interval from the timing table, created stopped.
inline QTimer *makeNamedTimer(QObject *owner, const char *name, std::chrono::milliseconds interval)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(interval);
    return timer;
}
