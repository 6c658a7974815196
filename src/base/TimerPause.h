#pragma once

#include <QPointer>
#include <QTimer>

// Stops a timer for the length of a tick that waits (and so could be re-entered by the timer's
// next tick) and starts it again on every way out of the tick. A timer that something else has
// started again meanwhile is left as it is, and so is one that was destroyed.
class TimerPause
{
public:
    explicit TimerPause(QTimer *timer)
        : m_timer(timer)
    {
        m_timer->stop();
    }
    ~TimerPause()
    {
        if (m_timer && !m_timer->isActive())
            m_timer->start();
    }
    TimerPause(const TimerPause &) = delete;
    TimerPause &operator=(const TimerPause &) = delete;

private:
    QPointer<QTimer> m_timer;
};
