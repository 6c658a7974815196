#pragma once

#include <chrono>

// Every interval and wait the program uses, in one table. The defaults are the program's real
// values; tests build their objects with a scaled table so that long runs take seconds.
// Not a user setting.
struct Timings {
    using ms = std::chrono::milliseconds;

    // Timers of the main window.
    ms dialogTimer{1500};      // answers the boxes that pages raise
    ms panelTimer{1000};       // shows or hides the study panel
    ms saveTimer{300000};      // clicks the player's save button
    ms keepAliveTimer{10000};  // next chapter, progress watch, stall recovery
    ms courseRunTimer{60000};  // the automatic course run
    ms runStateRefresh{60000}; // the time studied, on the study panel and the tray's hint

    // Waits of the keep-alive tick.
    ms chapterStepWait{2000};   // after closing the chapter box and after the next-chapter link
    ms stallSaveWait{2000};     // after saving a stalled player, before its reload
    ms stallReloadWait{8000};   // after reloading a stalled player, before saving again

    // Waits of the finishing actions, the course read and the automatic run.
    ms finishStepWait{1000};    // between the steps of a finishing action
    ms courseReadWait{3000};    // after moving the course table into tab page 0
    ms courseLinkWait{5000};    // after a course's own link, before its lecture link
    ms courseOpenWait{10000};   // after opening a course or returning to the course list
    // Longest wait for a course's player to come into tab page 1 after its lecture was clicked;
    // a course whose player has not come by then is opened again. A page load's time, the
    // engine's and the network's: not shortened in a scaled table.
    ms playerArrivalLimit{30000};

    // Waits of the one-click login.
    ms loginStopWait{500};      // after closing tab page 1, before the login page is opened
    ms loginSubmitWait{3000};   // after submitting the form, before reading the student's name
    // Longest wait for the login page to finish loading; a slow platform page still meets it.
    ms loginPageLimit{60000};

    // A page that raises its next box sooner than this after the one before was answered, five
    // times in a row, is flooding the screen with boxes and gets no more. The program's own clicks
    // raise boxes seconds apart.
    ms boxFloodGap{1000};

    // Upper bound for one answer of the browser engine to the page-access layer. A page that does
    // not answer within it (hung renderer, endless script) turns into an error of that operation.
    ms pageScriptLimit{5000};
    // How long the watchdog's last look at a page that has just let an operation time out waits
    // for an answer before it ends the page's render process. Not shortened in a scaled table
    // either: it is the engine's time too.
    ms hangLookLimit{1000};
    // Longest wait for the engine to report a site's cookies gone once they are deleted: the
    // engine's time, not shortened in a scaled table.
    ms cookieForgetLimit{5000};

    // The watchdogs. A page is reloaded by them at most once in this span, however often it
    // fails, so a player that breaks at once after each reload is not reloaded in a tight loop.
    ms recoverySpacing{60000};
    // Run ticks (counts, not times) after which the run opens its current course again: when tab
    // page 1 has shown no course player on this many ticks in a row...
    int missingPlayerTicks = 2;
    // ...or when the course's progress in the course table has not grown on this many. A tick
    // comes at least a minute and ten seconds after the previous one, so 30 ticks span over 35
    // minutes: more than a whole chapter (30 minutes on the platform) plus one period of the
    // periodic save. A course that studies normally is credited by the periodic save every five
    // minutes and at the latest by the player's own save at its chapter's end, and with over 30
    // minutes credited its whole percentage moves for any course shorter than 50 hours. Only a
    // player that earns nothing trips it.
    int stalledProgressTicks = 30;

    // A load of either tab page that the network or the platform's server failed during the run or
    // while a player is open is made again after networkRetryFirst, each later try after twice the
    // pause before (counted from the start of the try before), at most networkRetryMost; a load
    // that succeeds ends it, and the study goes on from there. An outage that has lasted
    // networkHandOffAfter is told to the person; the tries go on.
    ms networkRetryFirst{3000};
    ms networkRetryMost{20000};
    ms networkHandOffAfter{900000};
    // Longest time a page's load may go without its document (a network that takes connections
    // and answers nothing) before it is stopped and made again as above. The engine's and the
    // network's time: not shortened in a scaled table.
    ms pageLoadLimit{20000};

    // Hand-off to the person at the computer. Run ticks in a row that could not read the course
    // table before the person is told (a count, like the ones above)...
    int failingRunTicks = 10;
    // ...and how long a box over the main window that the dismissal cannot answer may stay open.
    ms unansweredBoxTime{60000};
    // Logging the student in again when the platform has ended the session: at most this many
    // attempts within any span of this length, so a platform that ends every session at once is
    // not logged in to in a loop.
    ms reloginSpan {3600000};
    int reloginsPerSpan = 3;
    // A login nobody watches that the platform turns down (a busy platform, or the form back) is
    // made once more after this pause; only a second refusal in a row counts as a wrong password.
    ms reloginRetryPause {60000};

    // A run that did not end by the person's hand is taken up again at the next start after this
    // notice, which counts down in steps of resumeNoticeStep and may be cancelled meanwhile.
    ms resumeNoticeWait {15000};
    ms resumeNoticeStep {1000};

    // Messages pushed to the person's phone or mail: the time limit of one try, the pause after a
    // failed try (twice as long after the second), the pause after the third before the queue is
    // tried again, and the spacing of the progress report. The time limit is the network's time
    // and is not shortened in a scaled table.
    ms pushTimeLimit {20000};
    ms pushRetryPause {10000};
    ms pushRoundPause {300000};
    ms pushProgressInterval {3600000};

    // Study lanes, each a program of its own: one whose process ended without telling its student's
    // end is started again after this pause, so that one that dies at once does not spin; one
    // asked to stop is ended by force when it has not ended by itself within the grace time.
    ms laneRestartDelay {5000};
    ms laneStopGrace {15000};

    static Timings defaults() { return {}; }

    // Every time but pageScriptLimit, hangLookLimit, playerArrivalLimit, pageLoadLimit and pushTimeLimit multiplied by factor, none below 1 ms: factor 0.01 turns a
    // minute into 600 ms. The engine's answer time is not shortened: a scaled run must not turn a
    // slow but healthy page into an error. The tick counts stay as they are.
    Timings scaled(double factor) const;
    // The table for a platform that runs `speed` times faster (a benchmark's, a test's, a lane
    // started with --lane-speed): scaled by 1 / speed, with the waits that cover a page load, a
    // click, a submit or a round trip to the platform kept long enough for one on a busy machine.
    // The speed-up shortens the platform's minutes, not the network's or the engine's time. The
    // defaults for a speed of 1 or less.
    static Timings atPlatformSpeed(double speed);

    // A box that a page raises holds up the page-access call that caused it until the dismissal
    // answers it; the dismissal must therefore come round well before that call gives up.
    bool isConsistent() const { return dialogTimer * 2 <= pageScriptLimit; }
};
