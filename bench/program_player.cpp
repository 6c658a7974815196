// The program's side of the side-by-side benchmarks: the main window and the automation, put
// together exactly as the program's own main() does, on a prepared program folder. How far it
// goes is chosen by --stage:
//   home    says "home page finished" the moment tab page 0 has finished the home page (start-up);
//   pages   logs in on the simulated platform in tab page 0, opens the first chapter's player from
//           a course page (the window puts it into tab page 1 as it does for any new window), brings
//           tab page 0 to the course-selection page and says "pages open" (memory);
//   player  the same without the course-selection page; says "player open" (the CPU study),
//           minimised first with --window minimised.
// Then it goes on like the program, its timings sped up by --speed, until it is asked to end.
//
// Started by bench_startmem and bench_cpustudy; see bench/run.

#include "PlayerDriver.h"
#include "ScaledTimings.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/ProgramAssembly.h"
#include "base/StartupTrace.h"
#include "browser/BrowserProfile.h"
#include "browser/EngineSetup.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"
#include "store/Dbase.h"
#include "study/SystemShutdown.h"

#include <QApplication>
#include <QTimer>

namespace {

bool openPlayer(Tfrm_main &window, const PlayerDriver::Arguments &arguments)
{
    using namespace PlayerDriver;
    if (!waitUntil([&] { return window.formShown() && window.tabs().tabView(0); }, 60000))
        return false;
    QWebEnginePage *home = window.tabs().tabView(0)->page();
    if (!logIn(home, arguments)) {
        fail(QStringLiteral("program_player: the login did not lead to the student's space"));
        return false;
    }
    QUrl course = arguments.login;
    course.setPath(QStringLiteral("/Study/Course.aspx"));
    course.setQuery(QStringLiteral("id=1"));
    window.tabs().navigatePage(0, course.toString());
    if (!waitForPath(home, course.path(), 60000)) {
        fail(QStringLiteral("program_player: the course page did not load"));
        return false;
    }
    evaluate(home, openFirstChapterScript());
    if (!waitUntil([&] { return window.tabs().pageCount() == 2; }, 60000)) {
        fail(QStringLiteral("program_player: the player did not open in tab page 1"));
        return false;
    }
    if (!clockRunning(window.tabs().tabView(1)->page(), 60000)) {
        fail(QStringLiteral("program_player: the player's clock does not run"));
        return false;
    }
    return true;
}

bool showCourseList(Tfrm_main &window, const PlayerDriver::Arguments &arguments)
{
    const QUrl list = PlayerDriver::courseListUrl(arguments.login);
    window.tabs().navigatePage(0, list.toString());
    if (!PlayerDriver::waitForPath(window.tabs().tabView(0)->page(), list.path(), 60000)) {
        PlayerDriver::fail(QStringLiteral("program_player: the course-selection page did not load"));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    StartupTrace::mark("main");
    EngineSetup::prepareProcess();
    Application app(argc, argv);
    StartupTrace::mark("application made");
    EngineSetup::applicationCreated();
    StartupTrace::mark("engine set up");
    QCoreApplication::setApplicationName(QStringLiteral("varnelle-assistant"));
    const PlayerDriver::Arguments arguments = PlayerDriver::parse(app, true);
    if (!arguments.error.isEmpty()) {
        PlayerDriver::fail(QStringLiteral("program_player: ") + arguments.error);
        return 2;
    }

    BrowserProfile profile;
    StartupTrace::mark("browser profile made");
    // A measurement never turns the machine off.
    struct NoShutdown : SystemShutdown {
        bool powerOff() override { return false; }
    } shutdown;
    int status = 0;
    {
        ProgramAssembly program(scaledTimings(arguments.speed), profile.profile(), {shutdown, arguments.folder});
        Tfrm_main &window = program.window();
        if (!program.dbase().saveMainURL(arguments.login.toString())) {
            PlayerDriver::fail(
                QStringLiteral("program_player: cannot set the home page in ") + program.dbase().databasePath());
            return 1;
        }
        StartupTrace::mark("home page stored");
        if (arguments.stage == QLatin1String("home")) {
            // The window's first show loads the home page into tab page 0; its first finished
            // document there is the end of start-up.
            QObject::connect(window.tabs().tabView(0), &WebView::documentComplete, &window,
                [home = arguments.login.path(), told = false](WebView *view) mutable {
                    if (!told && view->url().path().compare(home, Qt::CaseInsensitive) == 0) {
                        told = true;
                        StartupTrace::mark("home page finished");
                        qCDebug(lcStartup) << "widgets at start-up:" << QApplication::allWidgets().size();
                        PlayerDriver::announceHomeFinished();
                    }
                });
            program.start();
        } else {
            program.start();
            QTimer::singleShot(0, &window, [&] {
                if (!openPlayer(window, arguments)) {
                    QCoreApplication::exit(1);
                } else if (arguments.stage == QLatin1String("pages")) {
                    if (showCourseList(window, arguments))
                        PlayerDriver::announcePagesOpen();
                    else
                        QCoreApplication::exit(1);
                } else {
                    PlayerDriver::minimiseIfAsked(&window, arguments);
                    PlayerDriver::announceReady(arguments);
                }
            });
        }
        status = app.exec();
    }
    return status;
}
