#include "SimClock.h"

#include <QtGlobal>

#include <cmath>

SimClock::SimClock(double speed)
    : m_speed(speed > 0 ? speed : 1.0)
{
    m_timer.start();
}

qint64 SimClock::simMs() const
{
    return qint64(std::llround(double(m_timer.elapsed()) * m_speed));
}

qint64 SimClock::realMs() const
{
    return m_timer.elapsed();
}

int SimClock::toRealMs(qint64 simMs) const
{
    return int(qBound(0.0, std::ceil(double(simMs) / m_speed), 24.0 * 3600 * 1000));
}
