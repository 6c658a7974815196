#include "app/Application.h"
#include "app/ProgramAssembly.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/EngineSetup.h"
#include "study/LogindShutdown.h"

#include <QDBusConnection>

int main(int argc, char *argv[])
{
    EngineSetup::prepareProcess();
    Application app(argc, argv);
    EngineSetup::applicationCreated();
    QCoreApplication::setApplicationName(QStringLiteral("varnelle-assistant"));

    BrowserProfile profile;
    LogindShutdown shutdown(QDBusConnection::systemBus());
    int status = 0;
    {
        ProgramAssembly program(Timings::defaults(), profile.profile(), {shutdown});
        program.start();
        status = app.exec();
    }
    return status;
}
