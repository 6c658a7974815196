#pragma once

#include "base/SteadyClock.h"

#include <QtGlobal>

#include <chrono>

// A steady clock that stands still until it is moved on. Tests give it to the parts they check,
// so a rule about elapsed time is met by moving the clock instead of waiting for it; the simulated
// platform's manual mode reads its time from one.
class ManualSteadyClock : public SteadyClock
{
public:
    explicit ManualSteadyClock(qint64 startMs = 0)
        : m_nowMs(startMs)
    {
        Q_ASSERT(startMs >= 0);
    }

    qint64 nowMs() const override { return m_nowMs; }

    // A steady clock never goes back: a negative step is a mistake of the caller.
    void advance(qint64 ms)
    {
        Q_ASSERT(ms >= 0);
        m_nowMs += qMax<qint64>(0, ms);
    }
    void advance(std::chrono::milliseconds ms) { advance(qint64(ms.count())); }

private:
    qint64 m_nowMs;
};
