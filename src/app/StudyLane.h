#pragma once

#include "app/AutomationRoot.h"
#include "app/AutomationWindow.h"
#include "base/Timings.h"
#include "browser/WindowSystem.h"
#include "store/StudyState.h"

#include <memory>

class PageAccess;
class PushTransport;
class SleepInhibitor;
class SteadyClock;
class SystemShutdown;
class TabController;
class Tdm_Dbase;
class WaitSeam;

// Everything one run studies with: the tabs it works in and the page access over them, the window
// as the automation reaches it, its study state and the automation with what it keeps. The program
// builds one on the main window's tabs.
class StudyLane
{
public:
    // What the lane reaches outside itself; all of it outlives the lane.
    struct Services {
        // The tab pages are widgets of the main window's tab set: the window owns their
        // controller, so that they go with the widgets they live in, and its own navigation
        // (address bar, back and forward, the tab close button) works on them with or without a
        // lane. The lane studies in them.
        TabController &tabs;
        AutomationWindow::Widgets widgets;
        WaitSeam &wait;
        WindowSystem &windows;
        WindowSystem::Handle mainWindow;
        SystemShutdown &shutdown;
        Tdm_Dbase &dbase;
        const SteadyClock &clock;
        // Nothing keeps the computer awake when null.
        SleepInhibitor *sleepInhibitor = nullptr;
        // No messages are sent when null.
        PushTransport *push = nullptr;
    };

    StudyLane(const Timings &timings, const Services &services);
    ~StudyLane();
    StudyLane(const StudyLane &) = delete;
    StudyLane &operator=(const StudyLane &) = delete;

    TabController &tabs() const { return m_tabs; }
    const PageAccess &pageAccess() const;
    // The window as the automation reaches it.
    AutomationWindow &window() { return m_window; }
    // What the run knows of itself: the student, the course, the run's mode.
    StudyState &state() { return m_state; }
    AutomationRoot &automation() { return *m_automation; }

    // Starts the automation's timers.
    void start();

private:
    TabController &m_tabs;
    StudyState m_state;
    AutomationWindow m_window;
    std::unique_ptr<AutomationRoot> m_automation;
};
