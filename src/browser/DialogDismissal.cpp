#include "browser/DialogDismissal.h"

#include "base/NamedTimer.h"
#include "base/Timings.h"
#include "browser/PageBoxes.h"
#include "browser/PageDialog.h"
#include "browser/QtWindowSystem.h"

#include <QPointer>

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
    // The list is taken once and guarded: answering a box may close others (their page goes on
    // and loads another document) before the tick reaches them.
    QList<QPointer<PageDialog>> boxes;
    for (PageDialog *box : PageBoxes::open())
        boxes << box;
    for (const QPointer<PageDialog> &box : std::as_const(boxes)) {
        if (!DismissEnumProc(box, m_mainWindow))
            break;
    }
    Q_EMIT tickDone();
}

bool DialogDismissal::DismissEnumProc(PageDialog *box, WindowSystem::Handle mainHandle)
{
    // Without a main window nothing is owned by it; an unowned box must not count as its own.
    if (mainHandle == WindowSystem::None || !box || !box->isVisible())
        return true;
    if (m_windows.owner(QtWindowSystem::handleOf(box)) == mainHandle)
        box->answerYes();
    return true;
}
