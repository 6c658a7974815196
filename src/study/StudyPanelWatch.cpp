#include "study/StudyPanelWatch.h"

#include "base/NamedTimer.h"
#include "base/Timings.h"
#include "browser/GuardedStep.h"
#include "browser/PageAccess.h"
#include "study/StudyWindow.h"

#include <QScopedValueRollback>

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
    // A player that does not answer holds a tick for up to the page-script limit; the ticks that
    // fall due meanwhile must not pile up inside it.
    if (m_busy) {
        Q_EMIT tickDone();
        return;
    }
    const QScopedValueRollback busy(m_busy, true);
    if (m_window.pageCount() < 2) {
        m_window.hidePanel();
        Q_EMIT tickDone();
        return;
    }
    const bool read = guardedStep([&] {
        const PageElementRef name = m_pages.PageElement(m_pages.TabDocument(1), QStringLiteral("lblCourseName"));
        m_window.setPanelCourse(m_pages.ElementText(name));
    });
    if (read)
        m_window.showPanel();
    else
        m_window.hidePanel();
    Q_EMIT tickDone();
}
