#include "app/Application.h"
#include "app/LaneOptions.h"
#include "app/ProgramAssembly.h"
#include "base/StartupTrace.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/EngineSetup.h"
#include "study/LogindShutdown.h"
#include "study/SleepInhibitor.h"

#include <QDBusConnection>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    StartupTrace::mark("main");
    // A study lane's arguments, read before anything else is done: wrong ones end the program at
    // once, with the store untouched.
    QStringList arguments;
    for (int k = 1; k < argc; ++k)
        arguments << QString::fromLocal8Bit(argv[k]);
    const LaneOptions lane = LaneOptions::parse(arguments);
    if (!lane.isValid()) {
        std::fprintf(stderr, "varnelle-assistant: %s\n", lane.error().toUtf8().constData());
        return 2;
    }
    EngineSetup::prepareProcess();
    Application app(argc, argv);
    StartupTrace::mark("application made");
    EngineSetup::applicationCreated();
    StartupTrace::mark("engine set up");
    QCoreApplication::setApplicationName(QStringLiteral("varnelle-assistant"));
    // The desktop matches the window to its entry (and icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("varnelle-assistant"));

    // A lane keeps its student's cookies in a profile folder of the student's own.
    BrowserProfile profile(lane.isLane() ? lane.profileFolder(BrowserProfile::defaultStorageFolder()) : QString());
    StartupTrace::mark("browser profile made");
    // Made before the program and gone after it: whatever it holds is let go as the program ends.
    SleepInhibitor inhibitor(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    LogindShutdown shutdown(QDBusConnection::systemBus(), &inhibitor);
    StartupTrace::mark("session services reached");
    int status = 0;
    {
        ProgramAssembly::Services services {shutdown};
        // The program that started a lane keeps the computer awake for all its lanes.
        if (lane.isLane())
            services.lane = &lane;
        else
            services.sleepInhibitor = &inhibitor;
        ProgramAssembly program(lane.timings(), profile.profile(), services);
        program.start();
        status = app.exec();
    }
    return status;
}
