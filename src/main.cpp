#include "app/Application.h"
#include "app/ProgramAssembly.h"
#include "base/StartupTrace.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/EngineSetup.h"
#include "study/LogindShutdown.h"
#include "study/SleepInhibitor.h"

#include <QDBusConnection>
#include <QGuiApplication>

int main(int argc, char *argv[])
{
    StartupTrace::mark("main");
    EngineSetup::prepareProcess();
    Application app(argc, argv);
    StartupTrace::mark("application made");
    EngineSetup::applicationCreated();
    StartupTrace::mark("engine set up");
    QCoreApplication::setApplicationName(QStringLiteral("varnelle-assistant"));
    // The desktop matches the window to its entry (and icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("varnelle-assistant"));

    BrowserProfile profile;
    StartupTrace::mark("browser profile made");
    // Made before the program and gone after it: whatever it holds is let go as the program ends.
    SleepInhibitor inhibitor(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    LogindShutdown shutdown(QDBusConnection::systemBus(), &inhibitor);
    StartupTrace::mark("session services reached");
    int status = 0;
    {
        ProgramAssembly::Services services {shutdown};
        services.sleepInhibitor = &inhibitor;
        ProgramAssembly program(Timings::defaults(), profile.profile(), services);
        program.start();
        status = app.exec();
    }
    return status;
}
