#include "study/StudyPanelWatch.h"

#include "base/NamedTimer.h"
#include "base/Timings.h"

StudyPanelWatch::StudyPanelWatch(const Timings &timings, StudyWindow &window, const PageAccess &pages,
                                 QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_pages(pages)
    , m_TSTimer(makeNamedTimer(this, "TSTimer", timings.panelTimer))
{
    connect(m_TSTimer, &QTimer::timeout, this, &StudyPanelWatch::TSTimerTimer);
}

void StudyPanelWatch::TSTimerTimer()
{
    // Reading the course name from the player arrives with the study panel.
    Q_EMIT tickDone();
}
