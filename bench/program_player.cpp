// The program's side of the CPU study: the main window and the automation, put together exactly as
// the program's own main() does, on a prepared program folder. Once the window is up it logs in on
// the simulated platform in tab page 0, shows the course page there and opens the first chapter's
// player from it, which the window puts into tab page 1 as it does for any new window. Then it
// says so on stdout and goes on like the program until it is asked to end (SIGTERM).
//
// Started by bench_cpustudy; see bench/cpu-study.

#include "PlayerDriver.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/ProgramAssembly.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/EngineSetup.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"
#include "store/Dbase.h"
#include "study/SystemShutdown.h"

#include <QTimer>

namespace {

bool openPlayer(Tfrm_main &window, const PlayerDriver::Arguments &arguments)
{
    using namespace PlayerDriver;
    if (!waitUntil([&] { return window.formShown() && window.tabView(0); }, 60000))
        return false;
    QWebEnginePage *home = window.tabView(0)->page();
    if (!logIn(home, arguments)) {
        fail(QStringLiteral("program_player: the login did not lead to the student's space"));
        return false;
    }
    QUrl course = arguments.login;
    course.setPath(QStringLiteral("/Study/Course.aspx"));
    course.setQuery(QStringLiteral("id=1"));
    window.navigatePage(0, course.toString());
    if (!waitForPath(home, course.path(), 60000)) {
        fail(QStringLiteral("program_player: the course page did not load"));
        return false;
    }
    evaluate(home, openFirstChapterScript());
    if (!waitUntil([&] { return window.pageCount() == 2; }, 60000)) {
        fail(QStringLiteral("program_player: the player did not open in tab page 1"));
        return false;
    }
    if (!clockRunning(window.tabView(1)->page(), 60000)) {
        fail(QStringLiteral("program_player: the player's clock does not run"));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    EngineSetup::prepareProcess();
    Application app(argc, argv);
    EngineSetup::applicationCreated();
    QCoreApplication::setApplicationName(QStringLiteral("varnelle-assistant"));
    const PlayerDriver::Arguments arguments = PlayerDriver::parse(app, true);
    if (!arguments.error.isEmpty()) {
        PlayerDriver::fail(QStringLiteral("program_player: ") + arguments.error);
        return 2;
    }

    BrowserProfile profile;
    // A measurement never turns the machine off.
    struct NoShutdown : SystemShutdown {
        bool powerOff() override { return false; }
    } shutdown;
    int status = 0;
    {
        ProgramAssembly program(Timings::defaults(), profile.profile(), shutdown, arguments.folder);
        Tfrm_main &window = program.window();
        if (!program.dbase().saveMainURL(arguments.login.toString())) {
            PlayerDriver::fail(
                QStringLiteral("program_player: cannot set the home page in ") + program.dbase().databasePath());
            return 1;
        }
        program.start();
        QTimer::singleShot(0, &window, [&] {
            if (openPlayer(window, arguments))
                PlayerDriver::announceReady(arguments);
            else
                QCoreApplication::exit(1);
        });
        status = app.exec();
    }
    return status;
}
