#pragma once

#include <QString>

// One open course player window. Study time it has counted but not yet saved lives here and is
// lost with it. Its moments are in the platform's time (simulated milliseconds since the start),
// but for the last report, which is on the study clock its spans are counted by; its amounts of
// time are on the study clock too.
struct SimPlayer {
    QString id;
    int student = -1;
    int course = -1;  // from 0
    int chapter = -1; // from 0
    qint64 openedSimMs = 0;
    qint64 lastBeatStudyMs = 0; // on the study clock
    qint64 lastSeenRealMs = 0;
    qint64 forcedStallSimMs = -1; // when the clock was stopped on demand, or -1
    qint64 readySimMs = 0;        // LenInfoDiv shows the clock from here on
    qint64 closeAtSimMs = -1;     // the platform ends this player then, or -1
    qint64 openMs = 0;            // as in SimStudyLedger, for this player alone
    qint64 countedMs = 0;
    qint64 unsavedMs = 0;
    qint64 refusedMs = 0; // counted, saved without credit, still on the player's clock
    bool started = false; // the page has reported in at least once
    bool visible = false; // as the page last reported it
    bool stalled = false;
    // Its last report came without a valid session: it cannot save any more, so what it loses from
    // here on is the session's doing, unless a new login lets it report again.
    bool sessionEnded = false;
};
