#include "study/StudyPanelWatch.h"

#include "base/NamedTimer.h"
#include "browser/GuardedStep.h"
#include "browser/PageAccess.h"
#include "browser/WebPage.h"
#include "store/StudyState.h"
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
    bool &present = m_context.state.playerPresent;
    if (m_context.window.pageCount() < 2) {
        m_context.window.hidePanel();
        present = false;
        Q_EMIT tickDone();
        return;
    }
    // What tab page 1's document has told of its course name since the last tick: the page is
    // asked nothing while nothing has changed. A page that lost its render process tells nothing;
    // that is seen here without the page.
    std::optional<QString> name;
    const bool read
        = guardedStep([&] { name = m_context.pages.FollowedElementText(1, QStringLiteral("lblCourseName")); });
    if (read && name) {
        m_context.window.setPanelCourse(*name);
        m_context.window.showPanel();
        present = true;
    } else {
        m_context.window.hidePanel();
        // While a page's box holds the engine no page answers: the player may well be there still,
        // and what the last look found stands.
        if (!WebPage::engineHeldByBox())
            present = false;
    }
    Q_EMIT tickDone();
}
