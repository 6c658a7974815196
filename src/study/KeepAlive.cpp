#include "study/KeepAlive.h"

#include "base/NamedTimer.h"
#include "base/TimerPause.h"
#include "base/UserTexts.h"
#include "browser/GuardedStep.h"
#include "browser/PageAccess.h"
#include "browser/PageError.h"
#include "browser/WaitSeam.h"
#include "browser/WebPage.h"
#include "store/StudyState.h"
#include "study/ProgressRules.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

#include <QScopedValueRollback>

#include <utility>

namespace {

const QString kSaveButton = QStringLiteral("btnSavePos");

} // namespace

KeepAlive::KeepAlive(const StudyContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_GXTimer(makeNamedTimer(this, "GXTimer", context.timings.saveTimer))
    , m_fzjTimer(makeNamedTimer(this, "fzjTimer", context.timings.keepAliveTimer))
{
    connect(m_GXTimer, &QTimer::timeout, this, &KeepAlive::GXTimerTimer);
    connect(m_fzjTimer, &QTimer::timeout, this, &KeepAlive::fzjTimerTimer);
}

void KeepAlive::click(const PageDocument &document, const QString &id) const
{
    m_context.pages.ClickElement(m_context.pages.PageElement(document, id));
}

void KeepAlive::clickInPlayer(const QString &id) const
{
    click(m_context.pages.TabDocument(1), id);
}

void KeepAlive::leaveIfHeld() const
{
    if (m_context.state.playerHeld)
        throw PageError(QStringLiteral("the course run holds tab page 1"));
}

void KeepAlive::tell(RunStep::Kind step, const QString &text)
{
    m_context.window.setStatusText(text);
    Q_EMIT stepTold(step, text);
}

void KeepAlive::holdSaving(bool held)
{
    if (held)
        m_GXTimer->stop();
    else if (!m_GXTimer->isActive())
        m_GXTimer->start();
}

bool KeepAlive::playerToKeep() const
{
    // While a page's box holds the engine nothing in the player answers: the tick waits for the
    // next instead of telling a save it cannot make.
    return m_context.state.playerPresent && !m_context.state.playerHeld && !WebPage::engineHeldByBox();
}

void KeepAlive::GXTimerTimer()
{
    m_context.ticks->run(TickSequencer::Tick::Save, [this] { saveTick(); });
}

void KeepAlive::saveTick()
{
    // A save whose click waits on a page that does not answer must not be joined by the next.
    if (m_saving || !playerToKeep()) {
        Q_EMIT saveTickDone();
        return;
    }
    const QScopedValueRollback busy(m_saving, true);
    tell(RunStep::Kind::SaveStarted, QStringLiteral("开始自动保存学习进度。"));
    if (guardedStep([&] { clickInPlayer(kSaveButton); }))
        tell(RunStep::Kind::Saved, QStringLiteral("自动保存学习进度成功。"));
    Q_EMIT saveTickDone();
}

void KeepAlive::fzjTimerTimer()
{
    m_context.ticks->run(TickSequencer::Tick::KeepAlive, [this] { keepAliveTick(); });
}

void KeepAlive::keepAliveTick()
{
    // A look brought forward is one look: the interval is the whole one again from here on.
    if (m_fzjTimer->interval() != int(m_context.timings.keepAliveTimer.count()))
        m_fzjTimer->setInterval(m_context.timings.keepAliveTimer);
    // While the course run opens a course, tab page 1 is the run's: a reload there now could put
    // the player before back over the one the run is opening.
    if (!playerToKeep()) {
        Q_EMIT keepAliveTickDone();
        return;
    }
    const TimerPause pause(m_fzjTimer);
    const QScopedValueRollback ticking(m_ticking, true);
    const bool advanced = advanceChapter();
    if (!advanced)
        watchProgress();
    // The chapter moved on may be one finished before (a course opened again at its start): the
    // next look comes soon. The pause starts the timer again with this interval.
    if (advanced || std::exchange(m_soonAfterTick, false))
        m_fzjTimer->setInterval(m_context.timings.chapterStepWait);
    Q_EMIT keepAliveTickDone();
}

void KeepAlive::lookSoon()
{
    if (m_ticking)
        m_soonAfterTick = true;
    else if (m_fzjTimer->isActive())
        m_fzjTimer->start(m_context.timings.chapterStepWait);
}

bool KeepAlive::advanceChapter()
{
    bool advanced = false;
    guardedStep([&] {
        // One document for the whole step: a player that has moved on after a wait fails the step.
        const PageDocument document = m_context.pages.TabDocument(1);
        if (m_context.pages.ElementDisplay(m_context.pages.PageElement(document, QStringLiteral("divNextWareLink")))
            == QLatin1String("none")) {
            return;
        }
        click(document, QStringLiteral("btnClose"));
        m_context.wait.wait(m_context.timings.chapterStepWait, WaitPoint::ChapterCloseClicked);
        leaveIfHeld();
        // The player may have gone during the wait (the course run finished and closed it): the
        // step ends here rather than leave its message over the run's last word.
        m_context.pages.BodyText(document);
        tell(RunStep::Kind::ChapterAdvancing, QStringLiteral("开始自动换章节。"));
        click(document, QStringLiteral("hyNextWareLink"));
        Q_EMIT chapterAdvanced();
        m_context.wait.wait(m_context.timings.chapterStepWait, WaitPoint::NextChapterClicked);
        leaveIfHeld();
        // The same after the link: the run may have finished the course and closed the player
        // meanwhile. The link has replaced the document, so only the tab itself can be asked.
        m_context.pages.TabBrowser(1);
        tell(RunStep::Kind::ChapterAdvanced, QStringLiteral("自动换章节成功。"));
        advanced = true;
    });
    return advanced;
}

void KeepAlive::watchProgress()
{
    guardedStep([&] {
        const PageDocument frame = m_context.pages.Document(m_context.pages.FrameBrowser(1, 0));
        const QString text
            = m_context.pages.ElementText(m_context.pages.PageElement(frame, QStringLiteral("LenInfoDiv")));
        if (text.isEmpty() || text.contains(QStringLiteral("请稍候")))
            return;
        Q_EMIT progressRead(text);
        if (text != m_context.state.lastProgressText) {
            m_context.state.lastProgressText = text;
            if (ProgressRules::isNearEnd(text))
                clickInPlayer(kSaveButton);
            return;
        }
        // A player at the end of its clock whose course is finished has nothing left to earn: the
        // run moves on from it, and reloading it again and again would only stand in the run's
        // way. While the run has not read the course table since, it is asked to look now.
        if (ProgressRules::isFull(text) && (m_context.state.playerCourseFinished || (m_fullClock && m_fullClock())))
            return;
        // The same text a whole interval later: the study clock has stopped. Keep what was earned,
        // reload the player, and save again once it runs.
        const PageDocument player = m_context.pages.TabDocument(1);
        click(player, kSaveButton);
        m_context.wait.wait(m_context.timings.stallSaveWait, WaitPoint::StallSave);
        leaveIfHeld();
        // Raises when the player has gone during the wait (tab page 1 closed, or loaded anew):
        // only the player that stood still is reloaded.
        m_context.pages.PageElement(player, kSaveButton);
        tell(RunStep::Kind::ClockStopped, UserTexts::clockStoppedReloading);
        Q_EMIT clockStopped();
        m_context.window.reloadPage(1);
        m_context.wait.wait(m_context.timings.stallReloadWait, WaitPoint::StallReload);
        leaveIfHeld();
        clickInPlayer(kSaveButton);
        m_context.window.setStatusText(QString());
    });
}
