#include "app/StudyLane.h"

#include "app/TabController.h"
#include "courses/CourseWatchdog.h"
#include "login/LoginPageWatch.h"
#include "study/RunJournal.h"

StudyLane::StudyLane(const Timings &timings, const Services &services)
    : m_tabs(services.tabs)
    , m_window(services.tabs, services.widgets)
    , m_automation(std::make_unique<AutomationRoot>(timings,
          AutomationRoot::Services {m_window, m_tabs, m_tabs.pageAccess(), services.wait, services.windows,
              services.mainWindow, m_state, services.shutdown, services.dbase, m_window, services.clock,
              services.sleepInhibitor, services.push}))
{
    // Who is logged in, as the status line tells it, is the journal's too.
    QObject::connect(&m_window, &AutomationWindow::stepTold, &m_automation->journal(), &RunJournal::stepTold);
    // What the tabs see between two ticks reaches the run at once.
    QObject::connect(&m_tabs, &TabController::pageLoaded, &m_automation->loginPageWatch(), &LoginPageWatch::pageLoaded);
    QObject::connect(&m_tabs, &TabController::secondPageCloseRequested, &m_automation->courseWatchdog(),
        &CourseWatchdog::playerClosed);
}

StudyLane::~StudyLane() = default;

const PageAccess &StudyLane::pageAccess() const
{
    return m_tabs.pageAccess();
}

void StudyLane::start()
{
    m_automation->start();
}
