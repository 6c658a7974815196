#pragma once

#include "app/AutomationRoot.h"
#include "app/MainWindow.h"
#include "app/SettingsDialog.h"
#include "app/TerminationSignals.h"
#include "base/RealSteadyClock.h"
#include "base/Timings.h"
#include "browser/QtWindowSystem.h"
#include "browser/SiteCookies.h"
#include "browser/WaitSeam.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"
#include "store/Pubdata.h"

#include <QString>

#include <memory>

class NetworkPushTransport;
class PushTransport;
class QWebEngineProfile;

class SleepInhibitor;
class SteadyClock;
class SystemShutdown;

// The program as its entry point puts it together: the main window, its modules and the automation
// wired to the window. Whatever runs the program (the program itself, a benchmark, the tests)
// builds it here, so the composition is written once; start() adds what only a running program
// has (the session's end closing the window, a failed start-up ending it, the maximised window).
class ProgramAssembly
{
public:
    // What the program reaches outside itself; whoever runs it (the program, a benchmark, a test)
    // may put in its own. What is given outlives the assembly.
    struct Services {
        // How the automation powers the computer off.
        SystemShutdown &shutdown;
        // The program folder whose sysfiles/dbase.kvq is used when it is there, and from which
        // the installed script is found when it is not (DatabaseLocation); the executable's when
        // empty.
        QString databaseFolder {};
        // Where the password key lives; the user's own when empty.
        QString keyFolder {};
        // What the automation measures elapsed time on (tests give one they move by hand); the
        // system's steady clock when null.
        const SteadyClock *clock = nullptr;
        // The windows of the desktop, where boxes nobody answers are looked for; the program's
        // own Qt windows when null.
        WindowSystem *windows = nullptr;
        // Where the autostart entry of "设置" goes; the user's autostart folder when empty.
        QString autostartFolder {};
        // What keeps the computer awake while the study goes on (the program's is on the system
        // and session buses); nothing does when null.
        SleepInhibitor *sleepInhibitor = nullptr;
        // How messages reach the person's phone or mail; the network's when null.
        PushTransport *push = nullptr;
        // Where the database goes when none is beside the program; the user's data folder when
        // empty.
        QString userDataFolder {};
    };

    ProgramAssembly(const Timings &timings, QWebEngineProfile *profile, const Services &services);
    ~ProgramAssembly();
    ProgramAssembly(const ProgramAssembly &) = delete;
    ProgramAssembly &operator=(const ProgramAssembly &) = delete;

    Tfrm_main &window() { return m_window; }
    Tdm_Dbase &dbase() { return m_dbase; }
    PasswordVault &vault() { return m_vault; }
    Tdm_Pubdata &pubdata() { return m_pubdata; }
    WindowSystem &windows() { return m_services.windows ? *m_services.windows : m_windows; }
    AutomationRoot &automation() { return *m_automation; }
    SettingsDialog &settingsDialog() { return *m_settings; }

    // Starts the automation's timers and shows the window maximised; a start-up that cannot read
    // the database closes it and ends the application's loop with 1.
    void start();

private:
    const Services m_services;
    Tfrm_main m_window;
    PasswordVault m_vault;
    Tdm_Dbase m_dbase;
    Tdm_Pubdata m_pubdata;
    EventLoopWait m_wait;
    QtWindowSystem m_windows;
    RealSteadyClock m_steadyClock;
    std::unique_ptr<NetworkPushTransport> m_push;
    std::unique_ptr<AutomationRoot> m_automation;
    std::unique_ptr<SettingsDialog> m_settings;
    std::unique_ptr<TerminationSignals> m_termination;
    // How the study queue logs a student out of a platform whose pages have no logout.
    std::unique_ptr<SiteCookies> m_siteCookies;
    // The window closes because the session ends, not by the person's hand.
    bool m_sessionEnding = false;
};
