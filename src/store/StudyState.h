#pragma once

#include <QString>

#include <cstdint>

// What the automation knows about the study in progress, shared by the login, the keep-alive
// timers and the course run. Never persisted: it starts from its defaults each run.
struct StudyState {
    std::int32_t minutesPerCourse = 600;
    // 0 stop idling, 1 close the program, 2 (or anything else) shut the computer down.
    std::int32_t finishAction = 0;
    bool autoSwitchMode = false;
    std::int32_t courseRow = 0;
    QString courseListUrl;
    QString lastProgressText;
    // The student of the last one-click login that submitted the form; empty until there is one.
    // The run logs this student in again when the platform ends the session.
    QString oneClickStudent;
};
