#pragma once

#include "app/AutomationRoot.h"
#include "app/JournalWindow.h"
#include "app/MainWindow.h"
#include "app/SettingsDialog.h"
#include "app/StudyLane.h"
#include "app/TerminationSignals.h"
#include "base/RealSteadyClock.h"
#include "base/Timings.h"
#include "browser/QtWindowSystem.h"
#include "browser/SiteCookies.h"
#include "browser/WaitSeam.h"
#include "courses/LaneBoard.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"
#include "store/Pubdata.h"

#include <QString>

#include <functional>
#include <memory>

class HandOffNotice;
class LanePanel;
class LaneCommands;
class LaneLauncher;
class LaneQueue;
class LaneOptions;
class LaneReporter;
class NetworkPushTransport;
class PushTransport;
class QueueDialog;
class QWebEngineProfile;
class ResumeNotice;
class RunEndNotice;
class TrayIcon;

class SleepInhibitor;
class SteadyClock;
class SystemShutdown;

// The program as its entry point puts it together: the main window, its modules, the study lane
// that works in the window's tabs, and every connection between them: the tool buttons and tray
// entries that start the automation's work, the run journal's window, the notices and the queue's
// dialog. Whatever runs the program (the program itself, a benchmark, the tests) builds it here,
// so the composition is written once; start() adds what only a running program has (the session's
// end closing the window, a failed start-up ending it, the maximised window).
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
        // The program as a study lane (see LaneOptions): it studies that one student, talks to
        // the program that started it on its standard input and output, keeps nothing for a next
        // start and shows no tray icon. The program as the person starts it when null.
        const LaneOptions *lane = nullptr;
        // What starts the lanes of a queue of several students at once: this program's own
        // executable as a lane (ProcessLaneLauncher) when null.
        LaneLauncher *laneLauncher = nullptr;
        // Where a lane writes its lines, one call a line (tests keep them): its standard output
        // when empty.
        std::function<void(const QByteArray &line)> laneOutput {};
        // What a lane reads its commands from: its standard input when negative.
        int laneInput = -1;
    };

    ProgramAssembly(const Timings &timings, QWebEngineProfile *profile, const Services &services);
    ~ProgramAssembly();
    ProgramAssembly(const ProgramAssembly &) = delete;
    ProgramAssembly &operator=(const ProgramAssembly &) = delete;

    Tfrm_main &window() { return m_window; }
    Tdm_Dbase &dbase() { return m_dbase; }
    PasswordVault &vault() { return m_vault; }
    Tdm_Pubdata &pubdata() { return *m_pubdata; }
    WindowSystem &windows() { return m_services.windows ? *m_services.windows : m_windows; }
    // The one study lane, on the window's tabs.
    StudyLane &lane() { return *m_lane; }
    SettingsDialog &settingsDialog() { return *m_settings; }
    TrayIcon &tray() const { return *m_tray; }
    // "运行记录".
    Tfrm_yxjl &journalWindow() const { return *m_journalWindow; }
    // How hand-offs reach the person.
    HandOffNotice &handOffNotice() const { return *m_handOffNotice; }
    // The countdown before a kept run goes on.
    ResumeNotice &resumeNotice() const { return *m_resumeNotice; }
    // What the run came to, at its end.
    RunEndNotice &runEndNotice() const { return *m_runEndNotice; }
    // "排队挂机".
    QueueDialog &queueDialog() const { return *m_queueDialog; }
    // The study lanes of a queue studied several students at once, as the window's lane panel and
    // the tray's hint show them. Whatever runs the lanes tells the board what they do and answers
    // the panel's LanePanel::showRequested.
    LaneBoard &laneBoard() { return m_laneBoard; }
    // The queue of several students at once; none in a lane.
    LaneQueue *laneQueue() const { return m_laneQueue.get(); }
    LanePanel &lanePanel();

    // Starts the automation's timers and shows the window maximised (a lane's minimised); a
    // start-up that cannot read the database closes it and ends the application's loop with 1.
    void start();

private:
    // The window's tool buttons, its tray entries and the views of what the automation does.
    void connectWindow();
    // "排队挂机" and its tray entry: the queue dialog, then the queue.
    void startQueue();
    // "停止挂机" in the tool strip and the tray, and what the panel and the tray's hint tell of the
    // run's state.
    void connectRunStop();
    // The lane board to the window's lane panel and the tray's hint.
    void connectLanes();
    // The queue of several students at once, its launcher, and what it tells the board, the
    // journal and "停止挂机".
    void makeLaneQueue(const Timings &timings);
    // A lane's study of its student from the window's start-up, its lines to the program that
    // started it and that program's commands; the lane ends after its ending, or at once at a
    // stop or the end of its input.
    void connectLane();
    void endLane();

    const Services m_services;
    Tfrm_main m_window;
    PasswordVault m_vault;
    Tdm_Dbase m_dbase;
    EventLoopWait m_wait;
    QtWindowSystem m_windows;
    RealSteadyClock m_steadyClock;
    std::unique_ptr<NetworkPushTransport> m_push;
    std::unique_ptr<StudyLane> m_lane;
    // Over the lane's study state.
    std::unique_ptr<Tdm_Pubdata> m_pubdata;
    LaneBoard m_laneBoard;
    // Not in a lane. The queue goes before its launcher, and both before the lane whose parts
    // the queue uses.
    std::unique_ptr<LaneLauncher> m_laneLauncher;
    std::unique_ptr<LaneQueue> m_laneQueue;
    // These are the window's children and go with it.
    TrayIcon *m_tray = nullptr;
    HandOffNotice *m_handOffNotice = nullptr;
    ResumeNotice *m_resumeNotice = nullptr;
    RunEndNotice *m_runEndNotice = nullptr;
    // The window's child, so that it opens over the window.
    QueueDialog *m_queueDialog = nullptr;
    // Owned here but not a child: see Tfrm_yxjl.
    std::unique_ptr<Tfrm_yxjl> m_journalWindow;
    std::unique_ptr<SettingsDialog> m_settings;
    std::unique_ptr<TerminationSignals> m_termination;
    // How the study queue logs a student out of a platform whose pages have no logout.
    std::unique_ptr<SiteCookies> m_siteCookies;
    // A lane's only.
    std::unique_ptr<LaneReporter> m_laneReporter;
    std::unique_ptr<LaneCommands> m_laneCommands;
    // The window closes because the session ends, not by the person's hand.
    bool m_sessionEnding = false;
};
