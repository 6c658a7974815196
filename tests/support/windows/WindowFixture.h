#pragma once

#include "PageWaits.h"
#include "RecordingShutdown.h"
#include "TempAppFolder.h"
#include "app/AutomationRoot.h"
#include "app/MainWindow.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/QtWindowSystem.h"
#include "browser/WaitSeam.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"
#include "store/Pubdata.h"

#include <memory>

// The main window wired the way the program wires it, automation included, on a throw-away
// program folder and a profile that keeps nothing on disk. Timings default to the test scale:
// nothing a window test waits for depends on the program's real intervals.
struct WindowFixture {
    // systemShutdown: what the root powers the computer off with; the recording stand-in below
    // when none is given.
    explicit WindowFixture(bool withDatabase = true, const Timings &timings = testTimings(),
                           SystemShutdown *systemShutdown = nullptr);
    ~WindowFixture();

    // The program's table at the scale window tests use.
    static Timings testTimings();

    TempAppFolder folder;
    PasswordVault vault;
    Tdm_Dbase dbase;
    Tdm_Pubdata pubdata;
    BrowserProfile profile;
    std::unique_ptr<Tfrm_main> window;
    EventLoopWait wait;
    QtWindowSystem windows;
    RecordingShutdown shutdown;
    std::unique_ptr<AutomationRoot> automation;
};
