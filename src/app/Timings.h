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

    // Waits of the automation steps.
    ms loginStopWait{500};
    ms loginSubmitWait{3000};
    ms courseOpenWait{10000};

    // Upper bound for one answer of the browser engine to the page-access layer. A page that does
    // not answer within it (hung renderer, endless script) turns into an error of that operation.
    ms pageScriptLimit{5000};

    static Timings defaults() { return {}; }

    // Every entry multiplied by factor, none below 1 ms: factor 0.01 turns a minute into 600 ms.
    Timings scaled(double factor) const;
};
