#include "study/TickSequencer.h"

#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

TickSequencer::TickSequencer(QObject *parent)
    : QObject(parent)
{
}

bool TickSequencer::underWayOrWaiting(Tick tick) const
{
    return m_current == tick
        || std::any_of(m_waiting.begin(), m_waiting.end(), [tick](const Waiting &w) { return w.tick == tick; });
}

bool TickSequencer::run(Tick tick, std::function<void()> work, int slot)
{
    if (!m_current && m_waiting.empty()) {
        runNow(tick, work);
        return true;
    }
    enqueue(tick, slot, std::move(work));
    return false;
}

void TickSequencer::runSoon(Tick tick, std::function<void()> work, int slot)
{
    enqueue(tick, slot, std::move(work));
}

void TickSequencer::enqueue(Tick tick, int slot, std::function<void()> work)
{
    const auto same = std::find_if(m_waiting.begin(), m_waiting.end(),
        [tick, slot](const Waiting &w) { return w.tick == tick && w.slot == slot; });
    if (same != m_waiting.end())
        same->work = std::move(work);
    else
        m_waiting.push_back({tick, slot, std::move(work)});
    if (m_current)
        Q_EMIT tickDeferred(tick, *m_current);
    else
        drainSoon();
}

void TickSequencer::runNow(Tick tick, const std::function<void()> &work)
{
    {
        const QScopedValueRollback<std::optional<Tick>> underWay(m_current, tick);
        work();
    }
    // The next waits until this tick's caller has returned too: a timer's tick ends with its
    // timer started again.
    if (!m_waiting.empty())
        drainSoon();
}

void TickSequencer::drainSoon()
{
    if (m_drainQueued)
        return;
    m_drainQueued = true;
    QTimer::singleShot(0, this, &TickSequencer::drain);
}

void TickSequencer::drain()
{
    m_drainQueued = false;
    if (m_current || m_waiting.empty())
        return;
    Waiting next = std::move(m_waiting.front());
    m_waiting.pop_front();
    runNow(next.tick, next.work);
}
