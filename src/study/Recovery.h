#pragma once

#include <QObject>

// What the automation mends by itself, by kind. The part that mends it tells it with its signal
// recovered(kind, text), text being what the status line shows or the journal tells of it; the
// journal and the study report go by the kind, never by the text.
namespace Recovery {
Q_NAMESPACE

enum class Kind {
    // The page watchdog: the player in tab page 1 stopped answering and had its render process
    // ended, or lost its render process; the page was loaded again.
    HungPlayer,
    DeadPlayer,
    // The same for tab page 0's page.
    HungFirstPage,
    DeadFirstPage,
    // The course watchdog: the platform closed the player (opened again at once, or the tick
    // brought forward to open it again).
    ClosedPlayer,
    // Tab page 1 showed no player on missingPlayerTicks ticks in a row: the course opened again.
    MissingPlayer,
    // The player of the course the run opened did not come (the tick brought forward, then the
    // course opened again).
    PlayerNotArrived,
    // The course's progress did not grow, or its credit lagged what was played: saved, opened again.
    StalledProgress,
    // A page landed on the login page during the run: the tick, and with it the re-login, now.
    LoginPageSeen,
    // The re-login: told as it begins.
    Relogin,
    // Network recovery: a load of the run's pages failed for the network or the platform's server,
    // and the failed pages are loaded again; then a load came through again.
    NetworkDown,
    NetworkBack,
    // The run kept from the last start, or the queue kept without a run, goes on after the notice.
    RunResumed,
    QueueResumed,
    // A page raised boxes faster than they were answered and gets no more of them.
    BoxesStopped,
};
Q_ENUM_NS(Kind)

} // namespace Recovery
