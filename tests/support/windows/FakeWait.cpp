/*
 * Logs each wait, runs the action planned for it, then handles events for the scaled time.
 */
#include "FakeWait.h"

#include "browser/PumpWait.h"

#include <QCoreApplication>

void FakeWait::wait(std::chrono::milliseconds ms)
{
    const int index = int(m_waits.size());
    m_waits << ms;
    if (auto action = m_actions.take(index))
        action();
    const auto scaled = std::chrono::milliseconds(static_cast<long long>(static_cast<double>(ms.count()) * m_scale));
    if (scaled.count() > 0)
        PumpWait(scaled);
    else
        QCoreApplication::processEvents();
}

void FakeWait::during(int index, std::function<void()> action)
{
    // After three waits, index 0 is stored under 3, the number the next wait() takes.
    m_actions.insert(int(m_waits.size()) + index, std::move(action));
}
