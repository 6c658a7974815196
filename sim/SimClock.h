#pragma once

#include "base/RealSteadyClock.h"

// The platform's notion of time: a steady clock scaled by the speed factor, so a chapter of thirty
// minutes passes in half a minute at speed 60. Everything the platform measures (study time,
// session age, stall points, page delays) goes through here. By default the steady clock is the
// system's own, and the platform's time runs with real time, as the demonstration and the
// end-to-end runs need. Its own tests give it a manual steady clock instead: the platform's time
// then stands still until the test moves that clock on, so a rule about time is checked by moving
// the clock past it rather than by waiting.
class SimClock
{
public:
    // steady: the clock read for "now"; the system's steady clock when null. It outlives this one.
    explicit SimClock(double speed = 1.0, const SteadyClock *steady = nullptr);
    SimClock(const SimClock &) = delete;
    SimClock &operator=(const SimClock &) = delete;

    double speed() const { return m_speed; }
    qint64 simMs() const; // simulated milliseconds since the platform started
    qint64 realMs() const; // milliseconds of the steady clock since the platform started
    // How long a simulated span lasts on the steady clock; the platform's delays wait that long in
    // real time whichever clock it reads.
    int toRealMs(qint64 simMs) const;

private:
    RealSteadyClock m_systemClock; // read only when no other clock was given
    const SteadyClock &m_steady;
    qint64 m_startMs;
    double m_speed;
};
