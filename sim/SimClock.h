#pragma once

#include <QElapsedTimer>

// The platform's notion of time: real monotonic time scaled by the speed factor, so a chapter of
// thirty minutes passes in half a minute at speed 60. Everything the platform measures (study
// time, session age, stall points, page delays) goes through here.
class SimClock
{
public:
    explicit SimClock(double speed = 1.0);

    double speed() const { return m_speed; }
    qint64 simMs() const;  // simulated milliseconds since the platform started
    qint64 realMs() const; // real milliseconds since the platform started
    int toRealMs(qint64 simMs) const; // how long a simulated span lasts in real time

private:
    QElapsedTimer m_timer;
    double m_speed;
};
