#include "courses/CourseWatchdog.h"

#include "base/UserTexts.h"
#include "browser/GuardedStep.h"
#include "browser/PageAccess.h"
#include "browser/WaitSeam.h"
#include "courses/CourseRun.h"
#include "store/StudyState.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

#include <QTimer>

#include <algorithm>

#include <optional>

namespace {

// What the journal says of a course opened again because the platform closed its player.
const QString kPlayerClosed = UserTexts::playerClosedReopening;

// The whole percentage a progress text such as "35%" shows; none for any other text.
std::optional<int> percentOf(const QString &progress)
{
    if (!progress.endsWith(QLatin1Char('%')))
        return std::nullopt;
    bool ok = false;
    const int value = progress.chopped(1).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A percentage has grown when it is higher; any other text when it is different.
bool hasGrown(const QString &progress, const QString &before)
{
    const std::optional<int> now = percentOf(progress);
    const std::optional<int> then = percentOf(before);
    if (now && then)
        return *now > *then;
    return progress != before;
}

} // namespace

CourseWatchdog::CourseWatchdog(const StudyContext &context, CourseRun &run, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_run(run)
{
    connect(&m_run, &CourseRun::openingDone, this, &CourseWatchdog::courseOpened);
    connect(&m_run, &CourseRun::currentCourseUnfinished, this, &CourseWatchdog::courseUnfinished);
    connect(&m_run, &CourseRun::playerNotArrived, this, &CourseWatchdog::playerNotArrived);
}

void CourseWatchdog::playerNotArrived()
{
    if (!m_context.state.autoSwitchMode)
        return;
    m_playerNotArrived = true;
    // Tab page 0 shows the course's page, not the course list: the tick brings the list back and
    // opens the course again there.
    if (m_run.checkSoon())
        Q_EMIT recovered(Recovery::Kind::PlayerNotArrived, UserTexts::playerNotArrivedChecking);
}

void CourseWatchdog::panelTicked()
{
    if (m_context.state.playerPresent)
        m_playerSeen = true;
}

void CourseWatchdog::playerClosed()
{
    if (!m_context.state.autoSwitchMode)
        return;
    m_playerClosed = true;
    // After the close request has been handled: the tab set is as it will stay.
    QTimer::singleShot(0, this, [this] {
        if (m_run.reopenNow(UserTexts::playerMissingReopening))
            Q_EMIT recovered(Recovery::Kind::ClosedPlayer, kPlayerClosed);
        // Tab page 0 is elsewhere: the tick brings the course list back and opens the course
        // again there, since the player is known to be gone.
        else if (m_run.checkSoon())
            Q_EMIT recovered(Recovery::Kind::ClosedPlayer, UserTexts::playerClosedChecking);
    });
}

int CourseWatchdog::laggingTicks() const
{
    const Timings &t = m_context.timings;
    const auto saves = t.courseRunTimer.count() > 0 ? t.saveTimer.count() / t.courseRunTimer.count() : 0;
    return std::max(t.missingPlayerTicks, int(saves) + 1);
}

void CourseWatchdog::saveOpenPlayer()
{
    if (!m_context.state.playerPresent)
        return;
    guardedStep([&] {
        const PageAccess &pages = m_context.pages;
        pages.ClickElement(pages.PageElement(pages.TabDocument(1), QStringLiteral("btnSavePos")));
        m_context.wait.wait(m_context.timings.stallSaveWait, WaitPoint::ReopeningSave);
    });
}

void CourseWatchdog::courseOpened()
{
    // The progress is taken afresh at the next tick: a course opened again earns from there.
    m_row = -1;
    m_ticksWithoutPlayer = 0;
    m_ticksWithoutGrowth = 0;
    m_ticksLagging = 0;
    m_playerSeen = false;
    m_playerClosed = false;
    m_playerNotArrived = false;
}

void CourseWatchdog::courseUnfinished(int row, const QString &progress)
{
    // Whether a player was seen at any panel tick since the previous run tick.
    m_ticksWithoutPlayer = m_playerSeen ? 0 : m_ticksWithoutPlayer + 1;
    m_playerSeen = false;
    if (row != m_row) {
        m_row = row;
        m_bestProgress = progress;
        m_ticksWithoutGrowth = 0;
    } else if (hasGrown(progress, m_bestProgress)) {
        m_bestProgress = progress;
        m_ticksWithoutGrowth = 0;
    } else {
        ++m_ticksWithoutGrowth;
    }
    m_ticksLagging = m_lagging && m_lagging(row) ? m_ticksLagging + 1 : 0;

    QString reason;
    Recovery::Kind kind;
    // A player the platform closed is not waited for; one it closed in front still shows its page.
    if (m_playerNotArrived) {
        reason = UserTexts::playerNotArrivedReopening;
        kind = Recovery::Kind::PlayerNotArrived;
    } else if (m_ticksWithoutPlayer >= m_context.timings.missingPlayerTicks || m_playerClosed) {
        reason = UserTexts::playerMissingReopening;
        kind = Recovery::Kind::MissingPlayer;
    } else if (m_ticksWithoutGrowth >= m_context.timings.stalledProgressTicks || m_ticksLagging >= laggingTicks()) {
        reason = UserTexts::progressStalledReopening;
        kind = Recovery::Kind::StalledProgress;
        // The player still runs: what it has not saved yet would go with it.
        saveOpenPlayer();
    } else {
        return;
    }
    // A reopening that could not click the course's link starts the count afresh too, so the run
    // does not try again on every tick. The journal tells a player the platform closed as such.
    const bool closed = m_playerClosed;
    courseOpened();
    if (m_run.reopenCourse(reason))
        Q_EMIT recovered(closed ? Recovery::Kind::ClosedPlayer : kind, closed ? kPlayerClosed : reason);
}

void CourseWatchdog::loginPageSeen(int tab)
{
    if (m_run.checkSessionNow()) {
        Q_EMIT recovered(Recovery::Kind::LoginPageSeen,
            QStringLiteral("第%1页面转到了登录页面，立即检查课程。")
                .arg(tab == 0 ? QStringLiteral("一") : QStringLiteral("二")));
    }
}
