#pragma once

#include "study/Recovery.h"

#include <QString>

#include <optional>

// What a watchdog of the run decides about the current course at a tick that found it not finished:
// nothing, or to open it again. The run's tick carries it out, once, after whatever else the tick
// found (a re-login also has the course opened again: one opening does for both).
struct CourseDecision {
    bool reopen = false;
    // What the status line says as the course is opened again.
    QString reason;
    // The player still runs: it is saved first, so that its unsaved minutes are credited.
    bool saveFirst = false;
    // Told as this recovery, with this text, once the course's link was clicked; nothing is told
    // without one.
    std::optional<Recovery::Kind> kind;
    QString told;

    static CourseDecision none() { return {}; }
    static CourseDecision reopenFor(const QString &reason) { return {true, reason, false, std::nullopt, QString()}; }
};
