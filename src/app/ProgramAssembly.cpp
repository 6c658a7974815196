#include "app/ProgramAssembly.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

ProgramAssembly::ProgramAssembly(const Timings &timings, QWebEngineProfile *profile, SystemShutdown &shutdown,
    const QString &databaseFolder, const QString &keyFolder, const SteadyClock *clock)
    : m_window(timings, profile)
    , m_vault(keyFolder.isEmpty() ? PasswordVault::defaultKeyFolder() : keyFolder)
    , m_dbase(databaseFolder.isEmpty() ? m_window.appFolder() : databaseFolder, m_vault)
{
    m_window.setModules(&m_dbase, &m_pubdata);
    m_automation = std::make_unique<AutomationRoot>(timings,
        AutomationRoot::Services {m_window, m_window, m_wait, m_windows, QtWindowSystem::handleOf(&m_window),
            m_pubdata.studyState(), shutdown, m_dbase, m_window, clock ? *clock : m_steadyClock});
    m_window.connectAutomation(*m_automation);
}

void ProgramAssembly::start()
{
    // Ending the session closes the window the way its close box does.
    m_termination = std::make_unique<TerminationSignals>();
    QObject::connect(m_termination.get(), &TerminationSignals::terminationRequested, &m_window, &QWidget::close);
    QObject::connect(&m_window, &Tfrm_main::startupFailed, &m_window, [this] {
        m_window.close();
        QCoreApplication::exit(1);
    });
    m_automation->start();
    // Without a window manager (a bare X server) "maximised" means nothing; filling the screen
    // beforehand gives the same picture.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        m_window.setGeometry(screen->availableGeometry());
    m_window.showMaximized();
}
