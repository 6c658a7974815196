#pragma once

#include "study/RunStep.h"

#include <QObject>

class SystemShutdown;
struct StudyContext;

// Ends the unattended study when the course run finds no chosen course left, the way the student
// chose in StudyState::finishAction: stop idling, close the program, or turn the computer off.
class FinishingActions : public QObject
{
    Q_OBJECT
public:
    FinishingActions(const StudyContext &context, SystemShutdown &shutdown, QObject *parent = nullptr);

    // Returns in every case; after closing or shutting down, the program or the computer is already
    // on its way down.
    void lastKC();

Q_SIGNALS:
    // What the status line is told of the end, for the journal.
    void stepTold(RunStep::Kind step, const QString &text);

private:
    // Writes text into the status line and tells it as step.
    void tell(RunStep::Kind step, const QString &text);
    void stopIdling();

    const StudyContext &m_context;
    SystemShutdown &m_shutdown;
};
