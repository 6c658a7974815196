#pragma once

class SystemShutdown;
struct StudyContext;

// Ends the unattended study when the course run finds no chosen course left, the way the student
// chose in StudyState::finishAction: stop idling, close the program, or turn the computer off.
class FinishingActions
{
public:
    FinishingActions(const StudyContext &context, SystemShutdown &shutdown);
    FinishingActions(const FinishingActions &) = delete;
    FinishingActions &operator=(const FinishingActions &) = delete;

    // Returns in every case; after closing or shutting down, the program or the computer is already
    // on its way down.
    void lastKC();

private:
    void stopIdling();

    const StudyContext &m_context;
    SystemShutdown &m_shutdown;
};
