#pragma once

#include "browser/WindowSystem.h"

#include <QHash>
#include <QObject>

class DialogDismissal;
class HandOff;
class SteadyClock;
struct Timings;

// Tells the person when a box over the main window waits for an answer that the dismissal cannot
// give: after each of the dismissal's ticks it looks at the boxes the main window still owns, and
// one that has stayed open through the ticks for unansweredBoxTime (on the steady clock it is
// given) hands off. Boxes the dismissal answers are gone after its tick and never count; nor do the
// program's own dialogs and message boxes, which a person has opened and answers. Once no such box
// is left, the cause is cleared.
class UnansweredBoxWatch : public QObject
{
    Q_OBJECT
public:
    UnansweredBoxWatch(const Timings &timings, WindowSystem &windows, WindowSystem::Handle mainWindow,
        DialogDismissal &dismissal, HandOff &handOff, const SteadyClock &clock, QObject *parent = nullptr);

    // After a tick of the dismissal.
    void dismissalTicked();

private:
    // The boxes the main window owns that are still open and not the program's own.
    QList<WindowSystem::Handle> waitingBoxes() const;

    const Timings &m_timings;
    WindowSystem &m_windows;
    WindowSystem::Handle m_mainWindow;
    HandOff &m_handOff;
    const SteadyClock &m_clock;
    // Each waiting box since the end of the first tick that left it open, on m_clock.
    QHash<WindowSystem::Handle, qint64> m_openSince;
};
