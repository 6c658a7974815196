#pragma once

#include "store/FinishAction.h"

#include <QString>

#include <cstdint>

// What the automation knows about the study in progress, shared by the login, the keep-alive
// timers and the course run. Never persisted: it starts from its defaults each run.
struct StudyState {
    std::int32_t minutesPerCourse = 600;
    // What follows the last course of the run (or the last student of a queue).
    FinishAction finishAction = FinishAction::Stop;
    bool autoSwitchMode = false;
    std::int32_t courseRow = 0;
    QString courseListUrl;
    QString lastProgressText;
    // The student of the last one-click login that submitted the form; empty until there is one.
    // The run logs this student in again when the platform ends the session.
    QString oneClickStudent;
    // The course run is opening a course: tab page 1 is the run's until the course's player is
    // there (or the run has given up waiting for it), and the keep-alive leaves it alone, so that
    // no save or reload of the player before puts that one back over the new one.
    bool playerHeld = false;
    // Tab page 1 holds a course player: what the study panel watch found at its last tick, drawn or
    // not. A tick that cannot look because a page's box holds the engine keeps what it found
    // before; the parts that end the study and close tab page 1 clear it.
    bool playerPresent = false;
    // The run has read the course of the player in tab page 1 as finished: a stopped clock there is
    // the chapter's end, not a stall, and is left for the run to move on from.
    bool playerCourseFinished = false;
    // A load of the run's pages has failed for the network or the platform's server and none has
    // succeeded since: the failed pages are being loaded again, and the run's ticks, which would
    // only load pages into the same outage, wait for the network to come back.
    bool networkDown = false;
};
