#include "SimClock.h"

#include <QtGlobal>

#include <cmath>

SimClock::SimClock(double speed, const SteadyClock *steady, double studySpeed)
    : m_steady(steady ? *steady : m_systemClock)
    , m_startMs(m_steady.nowMs())
    , m_speed(speed > 0 ? speed : 1.0)
    , m_studySpeed(studySpeed > 0 ? studySpeed : 1.0)
{
}

qint64 SimClock::simMs() const
{
    return qint64(std::llround(double(realMs()) * m_speed));
}

qint64 SimClock::realMs() const
{
    return m_steady.nowMs() - m_startMs;
}

qint64 SimClock::toStudyMs(qint64 simMs) const
{
    return qint64(std::llround(double(simMs) * m_studySpeed));
}

int SimClock::toRealMs(qint64 simMs) const
{
    // Rounding up keeps a wait from ending early: 100 ms at speed 60 gives 2.
    return int(qBound(0.0, std::ceil(double(simMs) / m_speed), 24.0 * 3600 * 1000));
}
