#include "study/UnansweredBoxWatch.h"

#include "base/SteadyClock.h"
#include "base/Timings.h"
#include "browser/DialogDismissal.h"
#include "study/HandOff.h"

#include <chrono>

namespace {

const QString kUnansweredBox
    = QStringLiteral("主窗口上有一个软件无法自动回答的对话框一直没有关闭，自动学习可能已停住，请您手动处理。");

} // namespace

UnansweredBoxWatch::UnansweredBoxWatch(const Timings &timings, WindowSystem &windows, WindowSystem::Handle mainWindow,
    DialogDismissal &dismissal, HandOff &handOff, const SteadyClock &clock, QObject *parent)
    : QObject(parent)
    , m_timings(timings)
    , m_windows(windows)
    , m_mainWindow(mainWindow)
    , m_handOff(handOff)
    , m_clock(clock)
{
    connect(&dismissal, &DialogDismissal::tickDone, this, &UnansweredBoxWatch::dismissalTicked);
}

void UnansweredBoxWatch::dismissalTicked()
{
    // Only a box seen after every tick in between counts as the same box: one that was answered
    // has gone by the end of the tick that answered it, so a page that raises box after box (each
    // answered) never adds up to a waiting box, even where a new box takes the old one's handle.
    const QList<WindowSystem::Handle> boxes = waitingBoxes();
    const qint64 now = m_clock.nowMs();
    QHash<WindowSystem::Handle, qint64> still;
    bool tooLong = false;
    for (const WindowSystem::Handle box : boxes) {
        const qint64 since = m_openSince.value(box, now);
        tooLong = tooLong || std::chrono::milliseconds(now - since) >= m_timings.unansweredBoxTime;
        still.insert(box, since);
    }
    m_openSince = still;
    if (m_openSince.isEmpty())
        m_handOff.clear(HandOff::Cause::UnansweredBox);
    else if (tooLong)
        m_handOff.raise(HandOff::Cause::UnansweredBox, kUnansweredBox);
}

QList<WindowSystem::Handle> UnansweredBoxWatch::waitingBoxes() const
{
    QList<WindowSystem::Handle> boxes;
    if (m_mainWindow == WindowSystem::None)
        return boxes;
    const QList<WindowSystem::Handle> windows = m_windows.topLevelWindows();
    for (const WindowSystem::Handle window : windows) {
        if (m_windows.owner(window) == m_mainWindow && !m_windows.isProgramDialog(window))
            boxes << window;
    }
    return boxes;
}
