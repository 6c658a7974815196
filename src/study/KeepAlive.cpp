#include "study/KeepAlive.h"

#include "base/NamedTimer.h"
#include "base/TimerPause.h"

KeepAlive::KeepAlive(const Timings &timings, StudyWindow &window, const PageAccess &pages, WaitSeam &wait,
                     StudyState &state, QObject *parent)
    : QObject(parent)
    , m_timings(timings)
    , m_window(window)
    , m_pages(pages)
    , m_wait(wait)
    , m_state(state)
    , m_GXTimer(makeNamedTimer(this, "GXTimer", timings.saveTimer))
    , m_fzjTimer(makeNamedTimer(this, "fzjTimer", timings.keepAliveTimer))
{
    connect(m_GXTimer, &QTimer::timeout, this, &KeepAlive::GXTimerTimer);
    connect(m_fzjTimer, &QTimer::timeout, this, &KeepAlive::fzjTimerTimer);
}

void KeepAlive::GXTimerTimer()
{
    // Saving the player's position arrives with the keep-alive steps.
    Q_EMIT saveTickDone();
}

void KeepAlive::fzjTimerTimer()
{
    const TimerPause pause(m_fzjTimer);
    // Chapter advance, progress watch and stall recovery arrive with the keep-alive steps.
    Q_EMIT keepAliveTickDone();
}
