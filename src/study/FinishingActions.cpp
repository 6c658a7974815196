#include "study/FinishingActions.h"

#include "base/UserTexts.h"
#include "browser/WaitSeam.h"
#include "store/StudyState.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"
#include "study/SystemShutdown.h"

FinishingActions::FinishingActions(const StudyContext &context, SystemShutdown &shutdown, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_shutdown(shutdown)
{
}

void FinishingActions::tell(RunStep::Kind step, const QString &text)
{
    m_context.window.setStatusText(text);
    Q_EMIT stepTold(step, text);
}

void FinishingActions::lastKC()
{
    // The bar turns red and stays red: whoever comes back to the computer sees at a glance that
    // the run is over. The action's own message follows at once.
    m_context.window.setStatusFailed(true);
    tell(RunStep::Kind::NoCourseLeft, UserTexts::lastCourseFailed);

    switch (m_context.state.finishAction) {
    case FinishAction::Stop:
        stopIdling();
        break;
    case FinishAction::CloseProgram:
        m_context.window.setStatusFailed(true);
        tell(RunStep::Kind::Closing, UserTexts::timeUsedUpClosing);
        // Leaves the message up for a moment before the window goes.
        m_context.wait.wait(m_context.timings.finishStepWait, WaitPoint::FinishStep);
        m_context.window.closeMainWindow();
        break;
    case FinishAction::PowerOff:
    default:
        // And a value no action has, however it came about: an unknown choice must still end the
        // run rather than leave it idling unattended.
        m_context.window.setStatusFailed(true);
        tell(RunStep::Kind::ShuttingDown, UserTexts::timeUsedUpShuttingDown);
        m_context.wait.wait(m_context.timings.finishStepWait, WaitPoint::FinishStep);
        // A refused shutdown has shown its own box; the message and the red bar stay as they are.
        m_shutdown.powerOff();
        break;
    }
}

void FinishingActions::stopIdling()
{
    m_context.state.autoSwitchMode = false;
    m_context.window.setStatusFailed(true);
    // Gone before the wait, with tab page 1: the keep-alive ticks that run during it find nothing
    // to keep alive, and the panel watch leaves the panel hidden from then on.
    m_context.window.hidePanel();
    m_context.state.playerPresent = false;
    tell(RunStep::Kind::IdlingStopped, UserTexts::timeUsedUpStopped);
    if (m_context.window.pageCount() == 2)
        m_context.window.closeSecondPage();
    m_context.wait.wait(m_context.timings.finishStepWait, WaitPoint::FinishStep);
}
