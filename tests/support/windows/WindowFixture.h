#pragma once

#include "PageWaits.h"
#include "RecordingShutdown.h"
#include "TempAppFolder.h"
#include "app/AutomationRoot.h"
#include "app/MainWindow.h"
#include "app/ProgramAssembly.h"
#include "app/StudyLane.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/QtWindowSystem.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"
#include "store/Pubdata.h"

#include <functional>
#include <memory>

// The program as it puts itself together (ProgramAssembly), on a throw-away program folder and a
// profile that keeps nothing on disk, with the automation's timers started and the window not yet
// shown. Timings default to the test scale: nothing a window test waits for depends on the
// program's real intervals.
struct WindowFixture {
    // systemShutdown: what the root powers the computer off with; the recording stand-in below
    // when none is given. clock: what the automation measures elapsed time on (a test's manual
    // clock, outliving the fixture); the system's steady clock, as in the program, when none is
    // given.
    // services: what the test puts in beyond these (a lane launcher, the program as a lane).
    using ServicesChange = std::function<void(ProgramAssembly::Services &)>;
    explicit WindowFixture(bool withDatabase = true, const Timings &timings = testTimings(),
        SystemShutdown *systemShutdown = nullptr, const SteadyClock *clock = nullptr,
        const ServicesChange &services = {});

    // The program's table at the scale window tests use.
    static Timings testTimings();
    // Where "设置" puts the autostart entry: inside the throw-away folder, never the user's.
    QString autostartFolder() const;
    // Where the database would go were none beside the program: inside the throw-away folder too.
    QString userDataFolder() const;

    TempAppFolder folder;
    BrowserProfile profile;
    RecordingShutdown shutdown;
    std::unique_ptr<ProgramAssembly> program;
    // The assembly's parts, by the names the tests use.
    Tfrm_main *const window;
    // The study lane on the window's tabs, with the window as the automation reaches it.
    StudyLane *const lane;
    PasswordVault &vault;
    Tdm_Dbase &dbase;
    Tdm_Pubdata &pubdata;
    WindowSystem &windows;
    AutomationRoot *const automation;

private:
    ProgramAssembly::Services services(
        SystemShutdown *systemShutdown, const SteadyClock *clock, const ServicesChange &change);
};
