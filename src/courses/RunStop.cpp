#include "courses/RunStop.h"

#include "browser/MessageBoxes.h"
#include "courses/CourseRun.h"
#include "courses/LaneQueue.h"
#include "courses/RunKeeper.h"
#include "courses/RunResume.h"
#include "courses/StudyQueue.h"
#include "store/StudyState.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

namespace {

const QString kConfirm
    = QStringLiteral("确定要停止挂机吗？\r\r停止后本次挂机（包括排队挂机）不再继续，下次启动软件也不会接着挂机。");
const QString kStopped = QStringLiteral("已停止挂机。");

} // namespace

RunStop::RunStop(const StudyContext &context, CourseRun &run, StudyQueue &queue, RunKeeper &keeper, RunResume &resume,
    QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_run(run)
    , m_queue(queue)
    , m_keeper(keeper)
    , m_resume(resume)
{
}

bool RunStop::canStop() const
{
    const StudyState &state = m_context.state;
    return state.autoSwitchMode || m_queue.active() || state.playerPresent || (m_lanes && m_lanes->active());
}

void RunStop::request()
{
    if (!canStop() || !MessageBoxes::confirm(nullptr, kConfirm))
        return;
    stop();
}

void RunStop::stop()
{
    StudyWindow &window = m_context.window;
    // The queue first: the run's end must not move it on to the next student.
    m_queue.cancel();
    if (m_lanes && m_lanes->active())
        m_lanes->stopAll();
    m_resume.cancel();
    m_run.stop();
    m_keeper.clear();
    // As the finishing action stops idling, tab page 1 goes with the panel: the keep-alive then
    // finds no player to keep, and the panel watch leaves the panel hidden. The bar is not turned
    // red: the person who stopped it is at the computer, and nothing failed.
    window.hidePanel();
    m_context.state.playerPresent = false;
    if (window.pageCount() == 2)
        window.closeSecondPage();
    window.setStatusFailed(false);
    window.setStatusText(kStopped);
    Q_EMIT stepTold(RunStep::Kind::StoppedByPerson, kStopped);
    Q_EMIT stopped();
    review();
}

void RunStop::review()
{
    const bool now = canStop();
    if (now == m_told)
        return;
    m_told = now;
    Q_EMIT availabilityChanged(now);
}
