/*
 * Starts the timer at construction, so nowMs has a valid origin.
 */
#include "base/RealSteadyClock.h"

RealSteadyClock::RealSteadyClock()
{
    m_timer.start();
}

qint64 RealSteadyClock::nowMs() const
{
    return m_timer.elapsed();
}
