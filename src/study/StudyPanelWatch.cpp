#include "study/StudyPanelWatch.h"

#include "base/NamedTimer.h"
#include "browser/GuardedStep.h"
#include "browser/PageAccess.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

#include <QScopedValueRollback>

StudyPanelWatch::StudyPanelWatch(const StudyContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_TSTimer(makeNamedTimer(this, "TSTimer", context.timings.panelTimer))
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
    if (m_context.window.pageCount() < 2) {
        m_context.window.hidePanel();
        Q_EMIT tickDone();
        return;
    }
    const bool read = guardedStep([&] {
        const PageElementRef name = m_context.pages.PageElement(m_context.pages.TabDocument(1), QStringLiteral("lblCourseName"));
        m_context.window.setPanelCourse(m_context.pages.ElementText(name));
    });
    if (read)
        m_context.window.showPanel();
    else
        m_context.window.hidePanel();
    Q_EMIT tickDone();
}
