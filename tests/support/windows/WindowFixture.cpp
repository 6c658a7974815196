#include "WindowFixture.h"

WindowFixture::WindowFixture(bool withDatabase, const Timings &timings, SystemShutdown *systemShutdown)
    : folder(withDatabase)
    , vault(folder.keyFolder())
    , dbase(folder.path(), vault)
    , profile(QString(), true)
    , window(std::make_unique<Tfrm_main>(timings, profile.profile()))
{
    window->setModules(&dbase, &pubdata);
    automation = std::make_unique<AutomationRoot>(
        timings, AutomationRoot::Services{*window, *window, wait, windows, QtWindowSystem::handleOf(window.get()),
                                          pubdata.studyState(),
                                          systemShutdown ? *systemShutdown : shutdown, dbase, *window});
    window->connectAutomation(*automation);
    automation->start();
}

WindowFixture::~WindowFixture()
{
    automation.reset();
    window.reset();
}

Timings WindowFixture::testTimings()
{
    return Timings::defaults().scaled(0.01);
}
