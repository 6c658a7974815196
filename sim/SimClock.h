#pragma once

#include "base/RealSteadyClock.h"

// The platform's notion of time: a steady clock scaled by the speed factor, so a chapter of thirty
// minutes passes in half a minute at speed 60. Everything the platform measures (session age, stall
// points, page delays, the faults' timings) goes through here. By default the steady clock is the
// system's own, and the platform's time runs with real time, as the demonstration and the
// end-to-end runs need. Its own tests give it a manual steady clock instead: the platform's time
// then stands still until the test moves that clock on, so a rule about time is checked by moving
// the clock past it rather than by waiting.
//
// The study clock is the platform's time once more scaled by the study speed: what a counting
// player's clock shows, what its saves credit and when its chapter is full. At study speed 1 (the
// default) it is the platform's time itself. A faster study clock lets a program keep its real
// timings (its keep-alive, its course checks, its saves) on a platform whose courses still finish
// in minutes.
class SimClock
{
public:
    // steady: the clock read for "now"; the system's steady clock when null. It outlives this one.
    explicit SimClock(double speed = 1.0, const SteadyClock *steady = nullptr, double studySpeed = 1.0);
    SimClock(const SimClock &) = delete;
    SimClock &operator=(const SimClock &) = delete;

    double speed() const { return m_speed; }
    double studySpeed() const { return m_studySpeed; }
    qint64 simMs() const; // simulated milliseconds since the platform started
    qint64 realMs() const; // milliseconds of the steady clock since the platform started
    // The study clock at a moment of the platform's time (simulated milliseconds since the start),
    // and now. Both count from the platform's start, so a moment of the platform's time (a stall
    // point, the end of a hold) is a moment of the study clock too.
    qint64 toStudyMs(qint64 simMs) const;
    qint64 studyMs() const { return toStudyMs(simMs()); }
    // How long a simulated span lasts on the steady clock; the platform's delays wait that long in
    // real time whichever clock it reads.
    int toRealMs(qint64 simMs) const;

private:
    RealSteadyClock m_systemClock; // read only when no other clock was given
    const SteadyClock &m_steady;
    qint64 m_startMs;
    double m_speed;
    double m_studySpeed;
};
