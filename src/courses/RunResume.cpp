/*
 * Decides at start-up whether a stored run or student queue goes on, and carries it out after a
 * countdown. offer() looks for a run first and for a queue only without one, fills m_pending or
 * m_pendingQueue and starts m_step. step() counts down and passes resumeNow() to the tick
 * sequencer; that empties both members and goes on with takeUp() or the queue callback. takeUp()
 * logs in, ticks the courses and starts the run, and leaves through fail() when one of the steps
 * before the start does not work out.
 */
#include "courses/RunResume.h"

#include "base/UserTexts.h"
#include "courses/CourseList.h"
#include "courses/CourseRun.h"
#include "courses/PlatformSession.h"
#include "courses/StudyQueue.h"
#include "store/Dbase.h"
#include "store/StudyState.h"
#include "study/HandOff.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

#include <QStringList>
#include <QTimer>

#include <utility>

namespace {

const QString kKeepsTrying = QStringLiteral("挂机状态已保留，处理后重新启动软件会再次自动继续；"
                                            "也可以手工登陆后按“自动换课”重新开始。");

QString damagedText(const QString &problem)
{
    return QStringLiteral("上次挂机的记录已损坏（") + problem + QStringLiteral("），不自动继续挂机。");
}

QString damagedQueueText(const QString &problem)
{
    return QStringLiteral("上次排队挂机的记录已损坏（") + problem + QStringLiteral("），不自动继续排队挂机。");
}

QString failedText(const QString &why)
{
    return QStringLiteral("上次挂机不能自动继续：") + why + kKeepsTrying;
}

} // namespace

RunResume::RunResume(const StudyContext &context, Tdm_Dbase &dbase, PlatformSession &session, CourseRun &run,
    CourseList &courses, HandOff &handOff, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_dbase(dbase)
    , m_session(session)
    , m_run(run)
    , m_courses(courses)
    , m_handOff(handOff)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
    , m_step(new QTimer(this))
{
    connect(m_step, &QTimer::timeout, this, &RunResume::step);
}

QString RunResume::noticeText(int secondsLeft)
{
    return UserTexts::resumeNoticeStart + QString::number(secondsLeft) + UserTexts::resumeNoticeEnd;
}

QString RunResume::gapText(qint64 seconds)
{
    // A clock set back since the record was written gives a negative gap, which counts as 0
    // seconds.
    seconds = std::max<qint64>(seconds, 0);
    if (seconds < 60)
        return QStringLiteral("%1秒").arg(seconds);
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("%1分钟").arg(minutes);
    // Whole minutes only, the rest is cut off: 3950 seconds are 65 minutes, told as 1 hour 5
    // minutes.
    return QStringLiteral("%1小时%2分钟").arg(minutes / 60).arg(minutes % 60);
}

bool RunResume::counting() const
{
    return m_step->isActive();
}

void RunResume::tell(RunStep::Kind step, const QString &text)
{
    m_context.window.setStatusText(text);
    Q_EMIT stepTold(step, text);
}

bool RunResume::offer()
{
    KeptRun run;
    QString problem;
    switch (m_dbase.readKeptRun(run, &problem)) {
    case Tdm_Dbase::KeptRunRead::Kept:
        // A record that is there but not active is no run to take up, yet a queue may still be
        // waiting.
        if (!run.active)
            return offerQueue();
        m_pending = run;
        startCountdown();
        return true;
    case Tdm_Dbase::KeptRunRead::Damaged:
        tell(RunStep::Kind::KeptRunDamaged, damagedText(problem));
        // The queue is read separately from the run, so a damaged run does not keep it from being
        // offered.
        return offerQueue();
    case Tdm_Dbase::KeptRunRead::NoRun:
        return offerQueue();
    case Tdm_Dbase::KeptRunRead::StoreFailed:
        // When the store itself fails, the queue is not tried either.
        return false;
    }
    return false;
}

bool RunResume::offerQueue()
{
    KeptQueue queue;
    QString problem;
    switch (m_dbase.keptQueue().readKeptQueue(queue, &problem)) {
    case Tdm_Dbase::KeptRunRead::Kept:
        break;
    case Tdm_Dbase::KeptRunRead::Damaged:
        tell(RunStep::Kind::KeptQueueDamaged, damagedQueueText(problem));
        return false;
    case Tdm_Dbase::KeptRunRead::NoRun:
    case Tdm_Dbase::KeptRunRead::StoreFailed:
        return false;
    }
    // A negative index means that no student is left to study.
    if (queue.current() < 0)
        return false;
    m_pendingQueue = queue;
    startCountdown();
    return true;
}

void RunResume::startCountdown()
{
    m_step->setInterval(m_context.timings.resumeNoticeStep);
    // At least 1 ms, so that the division below cannot be by zero. A wait of 10500 ms in steps of
    // 1000 ms gives 10 steps; a wait shorter than one step still gives 1.
    const auto step = std::max<qint64>(1, m_context.timings.resumeNoticeStep.count());
    m_stepsLeft = static_cast<int>(std::max<qint64>(1, m_context.timings.resumeNoticeWait.count() / step));
    m_step->start();
    // Told before the first timeout, so the notice opens with the full count. The number counts
    // steps, which are seconds only when the step is one second long.
    Q_EMIT countdown(m_stepsLeft);
}

void RunResume::cancel()
{
    // Once resumeNow() has stopped the timer, a cancel does nothing: it does not break off a login
    // under way.
    if (!counting())
        return;
    m_step->stop();
    m_pending.reset();
    m_pendingQueue.reset();
    Q_EMIT noticeClosed();
}

void RunResume::step()
{
    // The timer is left running at zero and is stopped in resumeNow(). Should the sequencer not
    // run the call, the next timeout takes the count below zero and asks again.
    if (--m_stepsLeft > 0) {
        Q_EMIT countdown(m_stepsLeft);
        return;
    }
    // The login's waits are a tick of their own: none other starts inside them.
    m_context.ticks->run(TickSequencer::Tick::Resume, [this] { resumeNow(); });
}

void RunResume::resumeNow()
{
    // Nothing is pending after a cancel or an earlier call, so a late or second call ends here.
    if (!m_pending && !m_pendingQueue)
        return;
    m_step->stop();
    // Both members are emptied before the login begins, so a call arriving during its waits finds
    // nothing to take up a second time.
    const std::optional<KeptRun> run = std::exchange(m_pending, std::nullopt);
    const std::optional<KeptQueue> queue = std::exchange(m_pendingQueue, std::nullopt);
    Q_EMIT noticeClosed();
    m_handOff.clear(HandOff::Cause::ResumeFailed);
    if (run) {
        takeUp(*run);
        return;
    }
    if (!m_queueResumption || !m_queueResumption())
        return;
    // Not negative: offerQueue() checked it before keeping this copy, which has not changed since.
    const int index = queue->current();
    Q_EMIT recovered(Recovery::Kind::QueueResumed,
        QStringLiteral("上次排队挂机未正常结束，已自动继续排队挂机：")
            + StudyQueue::positionText(index + 1, int(queue->students.size()), queue->students[index].name)
            + QStringLiteral("。"));
}

// The result is always false, so that takeUp() can report a failure and leave in one statement.
bool RunResume::fail(const QString &why)
{
    const QString text = failedText(why);
    m_context.window.setStatusFailed(true);
    m_context.window.setStatusText(text);
    // The hand-off is the journal's entry.
    m_handOff.raise(HandOff::Cause::ResumeFailed, text);
    return false;
}

bool RunResume::takeUp(const KeptRun &run)
{
    if (run.student.isEmpty())
        return fail(QStringLiteral("上次挂机时没有用“一键登陆”登陆学员，软件不知道该登陆谁。"));
    QString failure;
    switch (m_session.logIn(run.student, run.courseListUrl, failure)) {
    case PlatformSession::Outcome::CourseListRead:
        break;
    case PlatformSession::Outcome::LoginFailed:
    case PlatformSession::Outcome::CalledOff:
        return fail(failure);
    case PlatformSession::Outcome::CourseListUnreadable:
        return fail(QStringLiteral("登陆后打不开课程列表（") + run.courseListUrl + QStringLiteral("）。"));
    }

    // The table's own order decides the order of study, as it did when the courses were ticked.
    CourseList &courses = m_courses;
    QStringList names;
    for (const KeptRun::Course &course : run.courses)
        names << course.name;
    int ticked = 0;
    // Each row is set, not only the kept ones, so ticks from elsewhere do not slip into the run.
    // Matching is by name alone: courses kept as finished are ticked too, and so are two rows of
    // the same name.
    for (int k = 0; k < courses.count(); ++k) {
        const bool kept = names.contains(courses.name(k));
        courses.setChecked(k, kept);
        ticked += kept ? 1 : 0;
    }
    // One course found again is enough to go on; kept courses missing from the list are passed
    // over.
    if (ticked == 0)
        return fail(QStringLiteral("课程列表中已没有上次挂机的课程：") + names.join(QStringLiteral("、"))
            + QStringLiteral("。"));

    const qint64 gap = run.updatedAt.secsTo(m_clock());
    // Both signals go out before the run is started, so they do not tell a listener that
    // resumeChosen() succeeded.
    Q_EMIT recovered(Recovery::Kind::RunResumed,
        QStringLiteral("上次挂机未正常结束，已自动继续挂机：学员 ") + run.student
            + QStringLiteral("，共 %1 门课程，中断了").arg(ticked) + gapText(gap) + QStringLiteral("。"));
    Q_EMIT resumed();
    return m_run.resumeChosen(run.finishAction);
}
