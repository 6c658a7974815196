/*
 * Spreads the students of a queue over several lanes and saves the queue at each change, so that
 * it can be taken up again. A lane goes from Free to Running in launch(); when its program ends,
 * laneEnded() either settles the student and lets goOn() fetch the next, or puts the lane in
 * Restarting until its timer launches it again. When no student is left and no lane is busy,
 * finish() runs on a later tick. stopAll() drops the queue at once, but its running lanes stay in
 * Stopping until the launcher reports their end.
 */
#include "courses/LaneQueue.h"

#include "courses/LaneLauncher.h"
#include "courses/StudyQueue.h"
#include "store/Dbase.h"
#include "store/StudyState.h"
#include "study/FinishingActions.h"
#include "study/HandOff.h"
#include "study/SleepInhibitor.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

#include <QTimer>

#include <algorithm>

const QString LaneQueue::kLaneKeepsDying = QStringLiteral("学习进程多次意外退出");

LaneQueue::LaneQueue(const StudyContext &context, Tdm_Dbase &dbase, LaneLauncher &launcher, HandOff &handOff,
    FinishingActions &finishing, SleepInhibitor *inhibitor, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_dbase(dbase)
    , m_launcher(launcher)
    , m_handOff(handOff)
    , m_finishing(finishing)
    , m_inhibitor(inhibitor)
{
    connect(&m_launcher, &LaneLauncher::message, this, &LaneQueue::laneTold);
    connect(&m_launcher, &LaneLauncher::ended, this, &LaneQueue::laneEnded);
}

LaneQueue::~LaneQueue()
{
    // The lanes end with the launcher; nothing studies here any more.
    if (m_queue)
        if (m_inhibitor)
            m_inhibitor->release();
}

bool LaneQueue::start(const QStringList &students, FinishAction finishAction, int minutesPerCourse, int laneCount)
{
    // active() stays true while lanes of a stopped queue are still ending, since their numbers
    // cannot be started again before that.
    if (students.isEmpty() || active())
        return false;
    KeptQueue queue;
    for (const QString &name : students)
        queue.students.append({name, KeptQueue::StudentState::Waiting});
    queue.finishAction = finishAction;
    queue.minutesPerCourse = minutesPerCourse;
    queue.courseListUrl = m_context.state.courseListUrl;
    queue.laneCount = std::clamp(laneCount, 1, kMostLanes);
    m_queue = queue;
    keep();
    begin(queue.laneCount);
    return true;
}

bool LaneQueue::resumeKept()
{
    KeptQueue kept;
    // A kept queue refused here is not cleared and stays in the store.
    if (active() || m_dbase.keptQueue().readKeptQueue(kept) != Tdm_Dbase::KeptRunRead::Kept || kept.laneCount <= 1
        || kept.current() < 0)
        return false;
    kept.laneCount = std::min(kept.laneCount, kMostLanes);
    m_queue = kept;
    begin(kept.laneCount);
    return true;
}

void LaneQueue::begin(int laneCount)
{
    // A finish() still waiting for its tick from an earlier queue carries the old number and does
    // nothing.
    ++m_generation;
    m_uncleanEnds.clear();
    const auto left = std::count_if(m_queue->students.cbegin(), m_queue->students.cend(), [](const auto &student) {
        return student.state == KeptQueue::StudentState::Waiting || student.state == KeptQueue::StudentState::Studying;
    });
    m_lanes.clear();
    // No more lanes than students left: with 3 lanes asked for and 2 students not yet settled, 2
    // lanes are made.
    m_lanes.resize(std::size_t(std::min<qsizetype>(laneCount, left)));
    for (std::size_t k = 0; k < m_lanes.size(); ++k) {
        const int lane = int(k) + 1;
        m_lanes[k].restart = std::make_unique<QTimer>();
        m_lanes[k].restart->setSingleShot(true);
        // The timers catch the lane's number and look the lane up when they fire, rather than hold
        // a pointer into m_lanes, which begin() refills.
        connect(m_lanes[k].restart.get(), &QTimer::timeout, this, [this, lane] {
            Lane *l = laneAt(lane);
            if (m_queue && l && l->phase == Phase::Restarting)
                launch(lane);
        });
        m_lanes[k].endingGrace = std::make_unique<QTimer>();
        m_lanes[k].endingGrace->setSingleShot(true);
        connect(m_lanes[k].endingGrace.get(), &QTimer::timeout, this, [this, lane] {
            Lane *l = laneAt(lane);
            if (!l || l->phase != Phase::Running || !l->ending)
                return;
            // Set before stop(), so that laneEnded() finds it however soon the end is reported and
            // still accepts the ending the lane told.
            l->endingOverdue = true;
            m_launcher.stop(lane);
        });
    }
    if (m_inhibitor)
        m_inhibitor->hold();
    // Studying students first (taken up after the last program), then the waiting ones in order.
    for (std::size_t k = 0; k < m_lanes.size(); ++k)
        goOn(int(k) + 1);
}

bool LaneQueue::active() const
{
    return m_queue.has_value()
        || std::any_of(m_lanes.cbegin(), m_lanes.cend(), [](const Lane &l) { return l.phase == Phase::Stopping; });
}

QString LaneQueue::laneStudent(int lane) const
{
    if (!m_queue || lane < 1 || lane > int(m_lanes.size()) || m_lanes[std::size_t(lane - 1)].student < 0)
        return {};
    return m_queue->students[m_lanes[std::size_t(lane - 1)].student].name;
}

LaneQueue::Lane *LaneQueue::laneAt(int lane)
{
    if (lane < 1 || lane > int(m_lanes.size()))
        return nullptr;
    return &m_lanes[std::size_t(lane - 1)];
}

void LaneQueue::show(int lane)
{
    const Lane *l = laneAt(lane);
    if (l && l->phase == Phase::Running)
        m_launcher.send(lane, LaneMessage::command(LaneMessage::Kind::Show));
}

void LaneQueue::stopAll()
{
    if (!m_queue)
        return;
    // Voids a finish() already waiting for its tick, so that a stopped queue runs no finishing
    // action.
    ++m_generation;
    m_queue.reset();
    m_dbase.keptQueue().clearKeptQueue();
    if (m_inhibitor)
        m_inhibitor->release();
    bool stopping = false;
    for (std::size_t k = 0; k < m_lanes.size(); ++k) {
        Lane &l = m_lanes[k];
        const int lane = int(k) + 1;
        l.restart->stop();
        l.endingGrace->stop();
        l.student = -1;
        if (l.phase == Phase::Running) {
            // Set before the launcher is asked, so that an end reported at once is taken as a stop
            // and not as a crash to restart from.
            l.phase = Phase::Stopping;
            stopping = true;
            m_launcher.stop(lane);
        } else if (l.phase == Phase::Restarting) {
            l.phase = Phase::Free;
            Q_EMIT laneFree(lane);
        }
    }
    // Otherwise the end of the last stopping lane emits stopped(), in laneEnded().
    if (!stopping)
        Q_EMIT stopped();
}

// Prefers a student marked Studying whom no lane holds, as left by a program that ended midway.
// With A Done, B Studying and C Waiting, a queue just taken up gives 1 (B); once a lane holds B it
// gives 2 (C). It gives -1 when nobody is left.
int LaneQueue::nextStudent() const
{
    const auto onALane = [this](int index) {
        return std::any_of(m_lanes.cbegin(), m_lanes.cend(), [index](const Lane &l) { return l.student == index; });
    };
    for (int k = 0; k < m_queue->students.size(); ++k) {
        if (m_queue->students[k].state == KeptQueue::StudentState::Studying && !onALane(k))
            return k;
    }
    for (int k = 0; k < m_queue->students.size(); ++k) {
        if (m_queue->students[k].state == KeptQueue::StudentState::Waiting)
            return k;
    }
    return -1;
}

bool LaneQueue::anyLaneBusy() const
{
    return std::any_of(m_lanes.cbegin(), m_lanes.cend(),
        [](const Lane &l) { return l.phase == Phase::Running || l.phase == Phase::Restarting; });
}

void LaneQueue::goOn(int lane)
{
    Lane *l = laneAt(lane);
    if (!m_queue || !l)
        return;
    const int index = nextStudent();
    if (index >= 0) {
        // The lane claims the student before anything else, as launch() reads the index and
        // nextStudent() uses it to keep other lanes off them.
        l->student = index;
        setState(index, KeptQueue::StudentState::Studying);
        launch(lane);
        return;
    }
    l->phase = Phase::Free;
    l->student = -1;
    Q_EMIT laneFree(lane);
    // The last busy lane to run out of students comes through here as well and then brings on the
    // finish.
    if (anyLaneBusy())
        return;
    // Once the launcher's signal has returned: the finishing action may wait, or end the program.
    const int generation = m_generation;
    m_context.ticks->runSoon(TickSequencer::Tick::Queue, [this, generation] {
        if (generation == m_generation)
            finish();
    });
}

// Needs a queue and a student on the lane, which goOn() and the restart timer see to. What an
// earlier run of the lane told is wiped, so that the new run is judged by its own messages only.
void LaneQueue::launch(int lane)
{
    Lane &l = *laneAt(lane);
    l.phase = Phase::Running;
    l.ending.reset();
    l.endingOverdue = false;
    l.endingGrace->stop();
    const QString name = m_queue->students[l.student].name;
    Q_EMIT laneStarted(lane, name);
    // Last: a launcher may tell a start that failed before it returns.
    m_launcher.start(lane, name, m_queue->minutesPerCourse);
}

void LaneQueue::laneTold(int lane, const LaneMessage &message)
{
    Lane *l = laneAt(lane);
    if (!l || l->phase == Phase::Free)
        return;
    // Only the first ending counts: a repeated one neither replaces the result nor gives the lane
    // more time to exit.
    if (l->phase == Phase::Running && message.kind == LaneMessage::Kind::Ended && !l->ending) {
        l->ending = message;
        l->endingGrace->start(m_context.timings.laneStopGrace);
    }
    Q_EMIT laneMessage(lane, message);
}

void LaneQueue::laneEnded(int lane, bool cleanly)
{
    Lane *l = laneAt(lane);
    if (!l)
        return;
    if (l->phase == Phase::Stopping) {
        l->phase = Phase::Free;
        Q_EMIT laneFree(lane);
        if (!active())
            Q_EMIT stopped();
        return;
    }
    // An end reported for a lane that is already Free or Restarting is passed over, so one death
    // is not counted twice.
    if (l->phase != Phase::Running || !m_queue)
        return;
    l->endingGrace->stop();
    const QString name = m_queue->students[l->student].name;
    // A lane that told its end and then had to be stopped has still told what its student came to.
    if (l->ending && (cleanly || l->endingOverdue)) {
        if (l->ending->result == LaneMessage::Result::Skipped) {
            // The lane has handed the student off itself.
            Q_EMIT studentSkipped(name, l->ending->why);
            studentEnded(lane, KeptQueue::StudentState::Skipped);
        } else {
            // Done and Nothing both settle the student as Done; only Skipped is kept apart.
            studentEnded(lane, KeptQueue::StudentState::Done);
        }
        return;
    }
    // Counted for each student, not each lane, and from zero again with each begin(). The end that
    // reaches the allowance skips the student: with an allowance of 3, two deaths would each bring
    // a restart and the third the skip.
    if (++m_uncleanEnds[l->student] >= kUncleanEndsAllowed) {
        const QString text = StudyQueue::skippedText(name, kLaneKeepsDying);
        m_context.window.setStatusFailed(true);
        m_context.window.setStatusText(text);
        // Every student skipped is told, as the one-at-a-time queue tells them.
        m_handOff.raise(HandOff::Cause::QueueStudentSkipped, text);
        m_handOff.clear(HandOff::Cause::QueueStudentSkipped);
        Q_EMIT studentSkipped(name, kLaneKeepsDying);
        studentEnded(lane, KeptQueue::StudentState::Skipped);
        return;
    }
    // The lane keeps its student while it waits, so nextStudent() does not give them to another
    // lane, and it still counts as busy, so the queue cannot finish meanwhile.
    l->phase = Phase::Restarting;
    Q_EMIT laneRestarting(lane, name);
    l->restart->start(m_context.timings.laneRestartDelay);
}

void LaneQueue::studentEnded(int lane, KeptQueue::StudentState state)
{
    Lane *l = laneAt(lane);
    // Settled and saved before goOn() looks for the next student, or it would find this one still
    // Studying and take them again.
    setState(l->student, state);
    l->student = -1;
    l->phase = Phase::Free;
    goOn(lane);
}

void LaneQueue::setState(int index, KeptQueue::StudentState state)
{
    // Without a queue there is nothing to mark; a lane without a student has index -1.
    if (!m_queue || index < 0 || index >= m_queue->students.size())
        return;
    m_queue->students[index].state = state;
    keep();
}

void LaneQueue::keep()
{
    // The save is tried at every change, even after a failure has been told; m_toldNotKept only
    // holds back the second notice.
    if (!m_queue || m_dbase.keptQueue().saveKeptQueue(*m_queue) || m_toldNotKept)
        return;
    m_toldNotKept = true;
    tell(RunStep::Kind::QueueNotKept, StudyQueue::kNotKept);
}

void LaneQueue::tell(RunStep::Kind step, const QString &text)
{
    m_context.window.setStatusText(text);
    Q_EMIT stepTold(step, text);
}

void LaneQueue::finish()
{
    if (!m_queue)
        return;
    // Both are taken out first because the reset below discards the queue they come from.
    const FinishAction finishAction = m_queue->finishAction;
    const QString summary = StudyQueue::summaryOf(*m_queue);
    m_queue.reset();
    // Cleared before the finishing action, which may end the program: a queue still kept then
    // could be taken up again at the next start.
    m_dbase.keptQueue().clearKeptQueue();
    if (m_inhibitor)
        m_inhibitor->release();
    Q_EMIT finished(summary);
    StudyQueue::runFinishingAction(m_context, m_finishing, finishAction, summary,
        [this](RunStep::Kind step, const QString &text) { tell(step, text); });
}
