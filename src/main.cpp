#include "app/Application.h"
#include "app/AutomationRoot.h"
#include "app/MainWindow.h"
#include "app/TerminationSignals.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/EngineSetup.h"
#include "browser/QtWindowSystem.h"
#include "browser/WaitSeam.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"
#include "store/Pubdata.h"
#include "study/LogindShutdown.h"

#include <QDBusConnection>
#include <QScreen>

int main(int argc, char *argv[])
{
    EngineSetup::prepareProcess();
    Application app(argc, argv);
    EngineSetup::applicationCreated();
    QCoreApplication::setApplicationName(QStringLiteral("varnelle-assistant"));

    const Timings timings = Timings::defaults();
    BrowserProfile profile;
    int status = 0;
    {
        Tfrm_main window(timings, profile.profile());
        PasswordVault vault(PasswordVault::defaultKeyFolder());
        Tdm_Dbase dbase(window.appFolder(), vault);
        Tdm_Pubdata pubdata;
        window.setModules(&dbase, &pubdata);
        EventLoopWait wait;
        QtWindowSystem windows;
        LogindShutdown shutdown(QDBusConnection::systemBus());
        AutomationRoot automation(timings, {window, window, wait, windows, QtWindowSystem::handleOf(&window),
                                            pubdata.studyState(), shutdown, dbase, window});
        window.connectAutomation(automation);
        automation.start();
        // Ending the session closes the window the way its close box does.
        TerminationSignals termination;
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &window, &QWidget::close);
        QObject::connect(&window, &Tfrm_main::startupFailed, &app, [&window] {
            window.close();
            QCoreApplication::exit(1);
        });
        // Without a window manager (a bare X server) "maximised" means nothing; filling the screen
        // beforehand gives the same picture.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            window.setGeometry(screen->availableGeometry());
        window.showMaximized();
        status = app.exec();
    }
    return status;
}
