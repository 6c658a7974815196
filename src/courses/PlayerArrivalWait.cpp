#include "courses/PlayerArrivalWait.h"

#include "browser/GuardedStep.h"
#include "browser/PageAccess.h"
#include "store/StudyState.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

#include <QTimer>

PlayerArrivalWait::PlayerArrivalWait(const StudyContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_limit(new QTimer(this))
{
    m_limit->setSingleShot(true);
    connect(m_limit, &QTimer::timeout, this, [this] {
        const int row = m_awaitedRow;
        release();
        Q_EMIT notArrived(row);
    });
}

void PlayerArrivalWait::take()
{
    m_limit->stop();
    m_awaitedRow = -1;
    m_context.state.playerHeld = true;
}

PageDocument PlayerArrivalWait::playerDocument() const
{
    PageDocument document;
    if (m_context.window.pageCount() == 2)
        guardedStep([&] { document = m_context.pages.TabDocument(1); });
    return document;
}

void PlayerArrivalWait::await(bool lectureClicked, const PageDocument &before, int row)
{
    if (!lectureClicked) {
        release();
        return;
    }
    m_awaitedRow = row;
    m_before = before;
    m_limit->start(m_context.timings.playerArrivalLimit);
}

void PlayerArrivalWait::release()
{
    m_limit->stop();
    m_awaitedRow = -1;
    m_before = PageDocument();
    m_context.state.playerHeld = false;
}

bool PlayerArrivalWait::awaiting() const
{
    return m_limit->isActive();
}

void PlayerArrivalWait::panelTicked()
{
    if (!m_limit->isActive() || !m_context.state.playerPresent)
        return;
    // A player that is another document than the one tab page 1 showed before the lecture's
    // click: a new window, or the window its players had loaded anew. While tab page 1 has not
    // loaded since, it is that document still, and its page is asked nothing.
    if (m_context.pages.TabStillShows(1, m_before))
        return;
    const PageDocument now = playerDocument();
    if (!now.isNull() && !(now == m_before)) {
        m_context.state.playerCourseFinished = false;
        release();
        Q_EMIT arrived();
    }
}
