#include "FakeWait.h"

#include "browser/PumpWait.h"

#include <QCoreApplication>

void FakeWait::wait(std::chrono::milliseconds ms, WaitPoint point)
{
    m_waits << ms;
    m_points << point;
    const int waitsBefore = m_counts.value(point);
    m_counts[point] = waitsBefore + 1;
    // Taken out before any runs: an action may give actions of its own, for later waits.
    QList<std::function<void()>> due;
    for (auto it = m_hooks.begin(); it != m_hooks.end();) {
        if (it->point == point && it->waitsBefore == waitsBefore) {
            due << std::move(it->action);
            it = m_hooks.erase(it);
        } else {
            ++it;
        }
    }
    for (const std::function<void()> &action : std::as_const(due))
        action();
    const auto scaled = std::chrono::milliseconds(static_cast<long long>(static_cast<double>(ms.count()) * m_scale));
    if (scaled.count() > 0)
        PumpWait(scaled);
    else
        QCoreApplication::processEvents();
}

void FakeWait::at(WaitPoint point, std::function<void()> action)
{
    at(point, 0, std::move(action));
}

void FakeWait::at(WaitPoint point, int occurrence, std::function<void()> action)
{
    m_hooks << Hook {point, occurrence, m_counts.value(point) + occurrence, std::move(action)};
}

char *toString(WaitPoint point)
{
    return qstrdup(waitPointName(point));
}

QStringList FakeWait::pendingHooks() const
{
    QStringList pending;
    for (const Hook &hook : m_hooks)
        pending << QStringLiteral("%1 #%2").arg(QLatin1String(waitPointName(hook.point))).arg(hook.occurrence);
    return pending;
}
