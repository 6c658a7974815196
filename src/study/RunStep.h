#pragma once

#include <QObject>

// What the program tells on the status line as it goes, by kind: the steps of the study, the login
// and the run, and what they came to. The part that takes the step tells it with its signal
// stepTold(kind, text), text being the status line's; the journal keeps each as a 提示.
// Recoveries and hand-offs are told by signals of their own (Recovery, HandOff).
namespace RunStep {
Q_NAMESPACE

enum class Kind {
    // The keep-alive.
    SaveStarted,
    Saved,
    ChapterAdvancing,
    ChapterAdvanced,
    // The study clock stood still: the player is saved and reloaded.
    ClockStopped,
    // The course run: its start, and what came of it.
    RunStarted,
    RunStartFailed,
    // The course's own link clicked at the start, and the wait after it.
    CourseOpening,
    // The current course opened again; the text says why.
    CourseReopening,
    // A tick could not read the course table.
    TickFailed,
    // On to the next course: its link, the wait after it, its first lecture.
    NextCourseOpening,
    NextCourseWaiting,
    NextCourseOpened,
    // The run or the queue cannot be kept in the store.
    RunNotKept,
    QueueNotKept,
    // The record of the last start's run or queue cannot be read: nothing is taken up.
    KeptRunDamaged,
    KeptQueueDamaged,
    // The study queue: a student begins, has nothing left, is logged out; the queue is over.
    StudentStarting,
    NothingLeft,
    StudentLoggedOut,
    QueueFinished,
    // A login: begun, its page opened, its form filled, a refusal tried again, done or failed.
    LoginStarted,
    LoginOpening,
    LoginFilling,
    LoginRetrying,
    LoginSucceeded,
    LoginFailed,
    // The window read who is logged in.
    StudentShown,
    // The network is still away: the failed pages are loaded again.
    NetworkRetrying,
    // The finishing actions: no course left, then the action chosen.
    NoCourseLeft,
    IdlingStopped,
    Closing,
    ShuttingDown,
    // The person's "停止挂机": the run, the queue and the keep-alive ended by hand.
    StoppedByPerson,
};
Q_ENUM_NS(Kind)

} // namespace RunStep
