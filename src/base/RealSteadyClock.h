#pragma once

#include "base/SteadyClock.h"

#include <QElapsedTimer>

// The monotonic clock of the system, counted from the moment this object was made: a change of
// the wall-clock time (by hand, by time synchronisation) never moves it.
class RealSteadyClock : public SteadyClock
{
public:
    RealSteadyClock();

    qint64 nowMs() const override;

private:
    QElapsedTimer m_timer;
};
