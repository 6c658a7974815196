#include "courses/CourseRun.h"

#include "base/NamedTimer.h"
#include "base/TimerPause.h"
#include "base/UserTexts.h"
#include "browser/GuardedStep.h"
#include "browser/MessageBoxes.h"
#include "browser/PageAccess.h"
#include "browser/PageError.h"
#include "browser/WaitSeam.h"
#include "courses/CourseList.h"
#include "courses/CourseReader.h"
#include "courses/CourseRules.h"
#include "courses/PlayerArrivalWait.h"
#include "store/StudyState.h"
#include "study/FinishingActions.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

#include <utility>

namespace {

const QString kNotice
    = QStringLiteral("注意：\r\r    使用此功能时，请不要自动手动选择课程学习，软件会自动从你所选择的课程一门门学习\r"
                     "您若手工更改课程学习则可能会导致课程没学完。");
const QString kStartFailed = QStringLiteral("选择课程自动换课学习失败。");

// Switching on a timer that is already on leaves its interval running, so a tick that comes
// after a start inside its wait does not put the start's next tick off.
void switchOn(QTimer &timer)
{
    if (!timer.isActive())
        timer.start();
}

} // namespace

CourseRun::CourseRun(const StudyContext &context, CourseReader &reader, const CourseList &courses, CourseChoice choice,
    FinishingActions &finishing, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_reader(reader)
    , m_courses(courses)
    , m_choose(std::move(choice))
    , m_finishing(finishing)
    , m_fkTimer(makeNamedTimer(this, "fkTimer", context.timings.courseRunTimer))
    , m_eventSpacing(new QTimer(this))
    , m_arrival(new PlayerArrivalWait(context, this))
{
    connect(m_fkTimer, &QTimer::timeout, this, &CourseRun::fkTimerTimer);
    m_eventSpacing->setSingleShot(true);
    m_eventSpacing->setInterval(context.timings.recoverySpacing);
    connect(m_eventSpacing, &QTimer::timeout, this, [this] {
        if (!m_checkDeferred)
            return;
        m_checkDeferred = false;
        checkSoon();
    });
    connect(m_arrival, &PlayerArrivalWait::arrived, this, &CourseRun::playerArrived);
    connect(m_arrival, &PlayerArrivalWait::notArrived, this, [this](int row) {
        if (m_context.state.autoSwitchMode)
            Q_EMIT playerNotArrived(row);
    });
}

void CourseRun::tell(RunStep::Kind step, const QString &text)
{
    m_context.window.setStatusText(text);
    Q_EMIT stepTold(step, text);
}

void CourseRun::panelTicked()
{
    m_arrival->panelTicked();
}

void CourseRun::Btn_cdfkClick()
{
    StudyWindow &window = m_context.window;
    StudyState &state = m_context.state;
    Q_EMIT started();
    m_arrival->release();
    state.playerCourseFinished = false;
    window.setStatusFailed(false);
    window.setbuttonok(false);
    Q_EMIT savingHeld(true);
    m_fkTimer->stop();
    state.autoSwitchMode = true;

    if (!m_reader.getallKC()) {
        window.setbuttonok(true);
        Q_EMIT savingHeld(false);
        MessageBoxes::plain(nullptr, UserTexts::secondTabNeeded);
        state.autoSwitchMode = false;
        return;
    }
    state.courseListUrl = window.pageLocation(0);

    // OK has stored the finishing action and the minutes and set the run active.
    if (!m_choose || !m_choose()) {
        window.setbuttonok(true);
        Q_EMIT savingHeld(false);
        state.autoSwitchMode = false;
        return;
    }
    MessageBoxes::information(nullptr, kNotice);
    startChosen();
}

bool CourseRun::resumeChosen(FinishAction finishAction)
{
    StudyWindow &window = m_context.window;
    window.setStatusFailed(false);
    window.setbuttonok(false);
    Q_EMIT savingHeld(true);
    m_fkTimer->stop();
    m_context.state.finishAction = finishAction;
    m_context.state.autoSwitchMode = true;
    return startChosen();
}

bool CourseRun::startChosen()
{
    StudyWindow &window = m_context.window;
    StudyState &state = m_context.state;
    state.courseRow = m_courses.firstChosenUnfinished();
    if (state.courseRow == -1) {
        Q_EMIT runEnded();
        finishRun();
        Q_EMIT savingHeld(false);
        window.setbuttonok(true);
        state.autoSwitchMode = false;
        return true;
    }
    reportCredit(state.courseRow);
    const int stops = m_stops;
    if (!openFirstCourse(state.courseRow)) {
        window.setbuttonok(true);
        window.setStatusFailed(true);
        tell(RunStep::Kind::RunStartFailed, kStartFailed);
        state.autoSwitchMode = false;
        Q_EMIT savingHeld(false);
        Q_EMIT runStopped(kStartFailed);
        return false;
    }
    // Stopped by the person while the course opened: the run stays off.
    if (stops != m_stops) {
        window.setbuttonok(true);
        Q_EMIT savingHeld(false);
        return true;
    }
    tell(RunStep::Kind::RunStarted, UserTexts::autoRunStarted);
    state.autoSwitchMode = true;
    window.setbuttonok(true);
    // The course has just been opened: what was seen while it was set up is behind it.
    m_checkAfterTick = false;
    switchOn(*m_fkTimer);
    Q_EMIT savingHeld(false);
    Q_EMIT runKept();
    return true;
}

bool CourseRun::openFirstCourse(int row)
{
    // Taken before the click: a start pressed while the click waits refills the list.
    const QString name = m_courses.name(row);
    bool clicked = false;
    guardedStep([&] {
        // The link is taken before the hold: a row without one leaves everything as it was.
        const PageElementRef link = courseLink(row);
        m_arrival->take();
        m_context.pages.ClickElement(link);
        clicked = true;
        Q_EMIT courseOpened(name);
        tell(RunStep::Kind::CourseOpening, UserTexts::pause5);
        m_context.wait.wait(m_context.timings.courseLinkWait, WaitPoint::CourseLinkClicked);
    });
    if (!clicked) {
        m_arrival->release();
        return false;
    }
    // The course is open; whether a lecture starts is the platform's business from here on.
    openLecture(row, false);
    Q_EMIT openingDone(row);
    return true;
}

bool CourseRun::reopenCourse(const QString &reason)
{
    const int row = m_context.state.courseRow;
    bool clicked = false;
    const QString name = m_courses.name(row);
    guardedStep([&] {
        tell(RunStep::Kind::CourseReopening, reason);
        const PageElementRef link = courseLink(row);
        m_arrival->take();
        m_context.pages.ClickElement(link);
        clicked = true;
    });
    if (!clicked) {
        m_arrival->release();
        return false;
    }
    Q_EMIT courseOpened(name);
    m_context.wait.wait(m_context.timings.courseLinkWait, WaitPoint::CourseReopening);
    // A start pressed during the wait has chosen anew; it opens its own course.
    if (m_context.state.autoSwitchMode && m_context.state.courseRow == row)
        openLecture(row, false);
    Q_EMIT openingDone(row);
    return true;
}

void CourseRun::carryOut(const CourseDecision &decision)
{
    if (!decision.reopen)
        return;
    const int row = m_context.state.courseRow;
    if (decision.saveFirst)
        saveOpenPlayer();
    // A start pressed during the save has chosen anew; it opens its own course.
    if (!m_context.state.autoSwitchMode || m_context.state.courseRow != row)
        return;
    if (reopenCourse(decision.reason))
        Q_EMIT decisionCarriedOut(decision);
}

void CourseRun::saveOpenPlayer()
{
    if (!m_context.state.playerPresent)
        return;
    guardedStep([&] {
        const PageAccess &pages = m_context.pages;
        pages.ClickElement(pages.PageElement(pages.TabDocument(1), QStringLiteral("btnSavePos")));
        m_context.wait.wait(m_context.timings.stallSaveWait, WaitPoint::ReopeningSave);
    });
}

void CourseRun::openLecture(int row, bool switched)
{
    noteCoursePage(row);
    const PageDocument before = m_arrival->playerDocument();
    bool lecture = false;
    guardedStep([&] {
        lecture = clickLectureLink();
        if (switched)
            tell(RunStep::Kind::NextCourseOpened, UserTexts::courseSwitched);
    });
    m_arrival->await(lecture && m_context.state.autoSwitchMode, before, m_context.state.courseRow);
}

void CourseRun::noteCoursePage(int row)
{
    m_coursePage = m_context.window.pageLocation(0);
    m_coursePageRow = row;
}

bool CourseRun::coursePageShown() const
{
    return m_coursePageRow == m_context.state.courseRow && !m_coursePage.isEmpty()
        && m_context.window.pageLocation(0) == m_coursePage;
}

bool CourseRun::reopenLecture(const QString &reason)
{
    const int row = m_context.state.courseRow;
    m_arrival->take();
    const PageDocument before = m_arrival->playerDocument();
    bool lecture = false;
    guardedStep([&] { lecture = clickLectureLink(); });
    if (!lecture) {
        m_arrival->release();
        return false;
    }
    tell(RunStep::Kind::CourseReopening, reason);
    Q_EMIT courseOpened(m_courses.name(row));
    m_arrival->await(m_context.state.autoSwitchMode, before, m_context.state.courseRow);
    Q_EMIT openingDone(row);
    return true;
}

PageElementRef CourseRun::courseLink(int row) const
{
    const std::optional<int> position = m_courses.linkPosition(row);
    if (!position)
        throw PageError(QStringLiteral("the course has no link position"));
    const PageElementRef link = m_context.pages.LinkAt(m_context.pages.TabDocument(0), *position);
    if (link.isNull())
        throw PageError(QStringLiteral("no link at the course's position"));
    return link;
}

void CourseRun::reportCredit(int row)
{
    Q_EMIT creditRead(m_courses.name(row), m_reader.creditOf(row));
}

void CourseRun::finishRun()
{
    m_arrival->release();
    if (!m_runEnd || !m_runEnd())
        m_finishing.lastKC();
}

bool CourseRun::clickLectureLink() const
{
    const PageAccess &pages = m_context.pages;
    const PageDocument document = pages.TabDocument(0);
    const int lecture = CourseRules::firstLectureLink(
        pages.LinkCount(document), [&](int i) { return pages.ElementText(pages.LinkAt(document, i)); });
    if (lecture < 0)
        return false;
    pages.ClickElement(pages.LinkAt(document, lecture));
    return true;
}

bool CourseRun::runIdle() const
{
    return m_context.state.autoSwitchMode && m_fkTimer->isActive();
}

bool CourseRun::checkingCourses() const
{
    return m_context.state.autoSwitchMode
        && (m_checkQueued || !m_fkTimer->isActive()
            || m_context.ticks->underWayOrWaiting(TickSequencer::Tick::CourseRun));
}

bool CourseRun::checkNow()
{
    if (!runIdle() || m_checkQueued)
        return false;
    // Too soon after the last: not dropped, but looked at once the spacing is over.
    if (m_eventSpacing->isActive()) {
        m_checkDeferred = true;
        return false;
    }
    m_eventSpacing->start();
    queueCheck();
    return true;
}

bool CourseRun::checkSessionNow()
{
    if (!checkNow())
        return false;
    m_sessionEndSeen = true;
    return true;
}

bool CourseRun::checkSoon()
{
    if (checkNow())
        return true;
    // Under way: a tick, or a reopening, that may have passed the point where it would see this.
    if (!m_context.state.autoSwitchMode || runIdle() || m_checkQueued || m_checkAfterTick)
        return false;
    if (m_eventSpacing->isActive()) {
        m_checkDeferred = true;
        return false;
    }
    m_eventSpacing->start();
    m_checkAfterTick = true;
    return true;
}

void CourseRun::checkAfterOutage()
{
    if (!m_context.state.autoSwitchMode || m_checkQueued)
        return;
    if (runIdle())
        queueCheck();
    else
        m_checkAfterTick = true;
}

void CourseRun::queueCheck()
{
    m_checkQueued = true;
    // After the caller's event, and after whatever tick is under way or waiting.
    m_context.ticks->runSoon(TickSequencer::Tick::CourseRun, [this] {
        m_checkQueued = false;
        if (runIdle())
            tick();
    });
}

bool CourseRun::courseListShown() const
{
    bool shown = false;
    guardedStep([&] {
        const PageAccess &pages = m_context.pages;
        if (pages.LocationURL(pages.TabBrowser(0)) != m_context.state.courseListUrl)
            return;
        const std::optional<int> position = m_courses.linkPosition(m_context.state.courseRow);
        shown = position && CourseRules::isCourseLink(pages.ElementText(pages.LinkAt(pages.TabDocument(0), *position)));
    });
    return shown;
}

bool CourseRun::reopenNow(const QString &reason)
{
    if (!runIdle() || m_checkQueued || m_eventSpacing->isActive())
        return false;
    bool reopened = false;
    {
        // The run is in this for its whole length, as in a tick: no tick starts inside its waits.
        const TimerPause pause(m_fkTimer);
        if (m_context.state.autoSwitchMode) {
            m_eventSpacing->start();
            // Where the course's own page is still there, its lecture is all it takes.
            reopened = coursePageShown() && reopenLecture(reason);
            if (!reopened && courseListShown() && m_context.state.autoSwitchMode)
                reopened = reopenCourse(reason);
        }
        if (!reopened)
            m_eventSpacing->stop();
    }
    checkWhatCameMeanwhile();
    return reopened;
}

void CourseRun::setSessionRecovery(SessionRecovery recovery)
{
    m_sessionRecovery = std::move(recovery);
}

void CourseRun::stop()
{
    ++m_stops;
    m_context.state.autoSwitchMode = false;
    m_fkTimer->stop();
    m_checkAfterTick = false;
    m_checkDeferred = false;
    m_sessionEndSeen = false;
    m_arrival->release();
}

void CourseRun::fkTimerTimer()
{
    m_context.ticks->run(TickSequencer::Tick::CourseRun, [this] { tick(); });
}

void CourseRun::tick()
{
    if (!m_context.state.autoSwitchMode) {
        m_checkAfterTick = false;
        Q_EMIT tickDone();
        return;
    }
    // The network is away: the failed pages are being loaded again, and the tick would only load
    // the course list into the same outage. The run looks once the network is back.
    if (m_context.state.networkDown) {
        Q_EMIT tickDone();
        return;
    }
    const TimerPause pause(m_fkTimer);
    // This tick looks at whatever was asked for before it.
    m_checkAfterTick = false;
    m_checkDeferred = false;
    bool checked = false;
    guardedStep([&] { checked = checkCourses(); });
    // Whatever way the tick went, tab page 1 stays held only while a player is awaited there.
    if (!m_arrival->awaiting())
        m_arrival->release();
    if (!checked)
        tell(RunStep::Kind::TickFailed, UserTexts::runTickFailed);
    Q_EMIT tickChecked(checked);
    // Queued: it runs once this tick has returned and its timer is on again.
    checkWhatCameMeanwhile();
    Q_EMIT tickDone();
}

void CourseRun::checkWhatCameMeanwhile()
{
    // Something seen during the tick or the reopening, after the table was read, is looked at now.
    if (m_checkAfterTick) {
        m_checkAfterTick = false;
        queueCheck();
    }
}

// A start pressed during one of the waits below that was cancelled, or that failed, has ended the
// run. The tick then does nothing more: an ended run must neither open a course nor take the
// finishing action, which could turn the computer off after the student called the run off.
bool CourseRun::checkCourses()
{
    const PageAccess &pages = m_context.pages;
    StudyWindow &window = m_context.window;
    StudyState &state = m_context.state;

    bool read = false;
    bool reloggedIn = false;
    bool reloginTried = false;
    // A page of the run is on the login page: the session has ended, and the course list would
    // only bring the login page too. The student is logged in first.
    const bool endSeen = std::exchange(m_sessionEndSeen, false);
    if (endSeen && m_sessionRecovery) {
        reloginTried = true;
        if (m_sessionRecovery(true)) {
            if (!state.autoSwitchMode)
                return true;
            reloggedIn = true;
            read = m_reader.getall2KC();
        }
    }
    if (!reloggedIn) {
        // Back to the course table, wherever tab page 0 has gone since; the same address is loaded
        // again, so the progress is the platform's latest.
        if (pages.LocationURL(pages.TabBrowser(0)) != state.courseListUrl)
            window.navigatePage(0, state.courseListUrl);
        else
            window.reloadPage(0);
        m_context.wait.wait(m_context.timings.courseOpenWait, WaitPoint::TickCourseList);
        if (!state.autoSwitchMode)
            return true;

        // A start pressed during the wait has refilled the list and chosen anew: what follows works
        // with the list and the course as they are now.
        read = m_reader.getall2KC();
        // The platform may have ended the session: tab page 0 then shows its login page instead.
        if (!read && !reloginTried && m_sessionRecovery && m_sessionRecovery(false)) {
            if (!state.autoSwitchMode)
                return true;
            reloggedIn = true;
            read = m_reader.getall2KC();
        }
    }
    if (!read)
        return false;
    Q_EMIT courseTableRead();
    reportCredit(state.courseRow);
    const CourseList &courses = m_courses;
    if (!CourseRules::isFinished(courses.progress(state.courseRow))) {
        CourseDecision decision
            = m_judge ? m_judge(state.courseRow, courses.progress(state.courseRow)) : CourseDecision::none();
        // The player in tab page 1 belonged to the ended session.
        if (reloggedIn && !decision.reopen)
            decision = CourseDecision::reopenFor(UserTexts::reloggedReopening);
        carryOut(decision);
        return true;
    }
    Q_EMIT courseFoundFinished(courses.name(state.courseRow));
    // The player in tab page 1 is this course's: its clock at the end is not a stall.
    state.playerCourseFinished = true;

    const int current = state.courseRow;
    state.courseRow = courses.nextChosenUnfinished(current);
    if (state.courseRow == current) {
        Q_EMIT runEnded();
        finishRun();
        Q_EMIT savingHeld(false);
        switchOn(*m_fkTimer);
        window.setbuttonok(true);
        return true;
    }

    // From here on the run is at the new course, even if it cannot be opened: later ticks wait
    // for it to be finished.
    Q_EMIT runKept();
    const std::optional<int> position = courses.linkPosition(state.courseRow);
    if (!position)
        return false;
    const PageElementRef link = pages.LinkAt(pages.TabDocument(0), *position);
    const QString name = courses.name(state.courseRow);
    reportCredit(state.courseRow);
    tell(RunStep::Kind::NextCourseOpening, UserTexts::autoRunStarting);
    // Held until the new course's player is there; the tick lets go on every other way out.
    m_arrival->take();
    pages.ClickElement(link);
    Q_EMIT courseOpened(name);
    tell(RunStep::Kind::NextCourseWaiting, UserTexts::pause10);
    m_context.wait.wait(m_context.timings.courseOpenWait, WaitPoint::NextCourseOpening);
    if (!state.autoSwitchMode)
        return true;
    openLecture(state.courseRow, true);
    Q_EMIT openingDone(state.courseRow);
    return true;
}
