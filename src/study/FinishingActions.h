#pragma once

#include "base/Timings.h"

class StudyWindow;
class SystemShutdown;
class WaitSeam;
struct StudyState;

// Ends the unattended study when the course run finds no chosen course left, the way the student
// chose in StudyState::finishAction: stop idling, close the program, or turn the computer off.
class FinishingActions
{
public:
    FinishingActions(const Timings &timings, StudyWindow &window, WaitSeam &wait, StudyState &state,
                     SystemShutdown &shutdown);
    FinishingActions(const FinishingActions &) = delete;
    FinishingActions &operator=(const FinishingActions &) = delete;

    // Returns in every case; after closing or shutting down, the program or the computer is already
    // on its way down.
    void lastKC();

private:
    void stopIdling();

    const Timings m_timings;
    StudyWindow &m_window;
    WaitSeam &m_wait;
    StudyState &m_state;
    SystemShutdown &m_shutdown;
};
