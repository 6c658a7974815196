#include "app/ProgramAssembly.h"

#include "browser/WebPage.h"

#include "app/InstalledFiles.h"
#include "app/PushSettingsPanel.h"
#include "base/StartupTrace.h"
#include "store/DatabaseLocation.h"
#include "study/NetworkPushTransport.h"

#include "browser/SiteCookies.h"
#include "courses/CourseWatchdog.h"
#include "courses/PlatformSession.h"
#include "courses/RunKeeper.h"
#include "courses/RunResume.h"
#include "courses/StudyQueue.h"
#include "login/LoginPageWatch.h"
#include "login/LoginWindowEvents.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QtGlobal>

namespace {

// The database a running program uses: beside it whenever it is there, in the user's data folder
// when it is not (made there from the installed script on the first start). A test names its own
// folders.
QString databaseFile(const ProgramAssembly::Services &services, const QString &appFolder)
{
    const QString programFolder = services.databaseFolder.isEmpty() ? appFolder : services.databaseFolder;
    const DatabaseLocation location(programFolder,
        services.userDataFolder.isEmpty() ? DatabaseLocation::userDataFolder() : services.userDataFolder);
    QString error;
    if (!location.prepare(InstalledFiles::sysfilesFolder(programFolder) + QStringLiteral("dbase.sql"), &error))
        qWarning("The database could not be made: %s", qPrintable(error));
    return location.databasePath();
}

} // namespace
#include <QWebEngineProfile>

ProgramAssembly::ProgramAssembly(const Timings &timings, QWebEngineProfile *profile, const Services &services)
    : m_services(services)
    , m_window(timings, profile)
    , m_vault(services.keyFolder.isEmpty() ? PasswordVault::defaultKeyFolder() : services.keyFolder)
    , m_dbase(Tdm_Dbase::File {databaseFile(services, m_window.appFolder())}, m_vault)
{
    StartupTrace::mark("window and store made");
    WebPage::setBoxRepeatGap(timings.boxFloodGap);
    WebPage::setLoadLimit(timings.pageLoadLimit);
    m_window.setModules(&m_dbase, &m_pubdata);
    PushTransport *push = services.push;
    if (!push) {
        m_push = std::make_unique<NetworkPushTransport>(timings.pushTimeLimit);
        push = m_push.get();
    }
    StartupTrace::mark("push transport made");
    m_automation = std::make_unique<AutomationRoot>(timings,
        AutomationRoot::Services {m_window, m_window.tabs(), m_window.pageAccess(), m_wait, windows(),
            QtWindowSystem::handleOf(&m_window), m_pubdata.studyState(), services.shutdown, m_dbase, m_window,
            services.clock ? *services.clock : m_steadyClock, services.sleepInhibitor, push});
    StartupTrace::mark("automation made");
    m_window.connectAutomation(*m_automation);
    StartupTrace::mark("automation connected to the window");
    if (profile) {
        m_siteCookies = std::make_unique<SiteCookies>(profile->cookieStore());
        m_automation->platformSession().setCookieClearing(
            [this, limit = timings.cookieForgetLimit](const QString &domain) { m_siteCookies->clear(domain, limit); });
    }
    // Owned here, not by the window: it goes before the window does, like the other dialogs.
    m_settings = std::make_unique<SettingsDialog>(
        services.autostartFolder, QCoreApplication::applicationFilePath(), &m_window);
    m_settings->setPushPanel(new PushSettingsPanel(m_dbase.push(), *m_automation->pushSender(), *push));
    m_window.setSettingsDialog(m_settings.get());
    StartupTrace::mark("settings dialog made");
    // What the tabs see between two ticks reaches the run at once.
    QObject::connect(
        &m_window.tabs(), &TabController::pageLoaded, &m_automation->loginPageWatch(), &LoginPageWatch::pageLoaded);
    QObject::connect(&m_window.tabs(), &TabController::secondPageCloseRequested, &m_automation->courseWatchdog(),
        &CourseWatchdog::playerClosed);
    // A run the last program kept on is offered once the program stands as it starts.
    QObject::connect(&m_window, &Tfrm_main::startedUp, &m_automation->runResume(), &RunResume::offer);
    // Closing the window by hand ends the run and the queue; the end of the session (a shutdown, a
    // logout) does not, so they go on after it as after a power cut.
    QObject::connect(&m_window.loginEvents(), &LoginWindowEvents::closing, &m_window, [this] {
        if (m_sessionEnding)
            return;
        m_automation->runKeeper().clear();
        m_automation->studyQueue().cancel();
    });
}

ProgramAssembly::~ProgramAssembly() = default;

void ProgramAssembly::start()
{
    // The program ends with its main window, whatever is open over it: every loop of a box or a
    // dialog still running is ended with the main one. Quitting the application's way instead is
    // called off by any window that will not close (a box without a button that cancels it), and
    // a page's box in the making would keep the program on with no window at all.
    QObject::connect(&m_window.loginEvents(), &LoginWindowEvents::closing, &m_window, [] {
        QCoreApplication::exit(0);
    });
    // Ending the session closes the window the way its close box does, and leaves what a run has
    // kept as a power cut would (see the closing handler above).
    m_termination = std::make_unique<TerminationSignals>();
    QObject::connect(m_termination.get(), &TerminationSignals::terminationRequested, &m_window, [this] {
        m_sessionEnding = true;
        m_window.close();
        // A window that kept itself open (it would not take the close) does not keep the program.
        QCoreApplication::exit(0);
    });
    QObject::connect(&m_window, &Tfrm_main::startupFailed, &m_window, [this] {
        m_window.close();
        QCoreApplication::exit(1);
    });
    m_automation->start();
    StartupTrace::mark("automation started");
    // Without a window manager (a bare X server) "maximised" means nothing; filling the screen
    // beforehand gives the same picture.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        m_window.setGeometry(screen->availableGeometry());
    m_window.showMaximized();
    StartupTrace::mark("window shown");
}
