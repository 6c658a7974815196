#include "browser/DialogDismissal.h"

#include "base/NamedTimer.h"
#include "base/Timings.h"

DialogDismissal::DialogDismissal(const Timings &timings, WindowSystem &windows, WindowSystem::Handle mainWindow,
                                 QObject *parent)
    : QObject(parent)
    , m_windows(windows)
    , m_mainWindow(mainWindow)
    , m_QDTimer(makeNamedTimer(this, "QDTimer", timings.dialogTimer))
{
    connect(m_QDTimer, &QTimer::timeout, this, &DialogDismissal::QDTimerTimer);
}

void DialogDismissal::QDTimerTimer()
{
    // The boxes the pages raise are still the engine's own; answering them comes with the
    // program's own page boxes.
    Q_EMIT tickDone();
}
