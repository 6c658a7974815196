// The program's side of the CPU study: the main window and the automation, put together exactly as
// the program's own main() does, on a prepared program folder. Once the window is up it logs in on
// the simulated platform in tab page 0, shows the course page there and opens the first chapter's
// player from it, which the window puts into tab page 1 as it does for any new window. Then it
// says so on stdout and goes on like the program until it is asked to end (SIGTERM).
//
// Started by bench_cpustudy; see bench/cpu-study.

#include "PlayerDriver.h"
#include "app/Application.h"
#include "app/AutomationRoot.h"
#include "app/MainWindow.h"
#include "app/TerminationSignals.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/EngineSetup.h"
#include "browser/QtWindowSystem.h"
#include "browser/WaitSeam.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"
#include "store/Pubdata.h"
#include "study/SystemShutdown.h"

#include <QScreen>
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

    const Timings timings = Timings::defaults();
    BrowserProfile profile;
    int status = 0;
    {
        Tfrm_main window(timings, profile.profile());
        PasswordVault vault(PasswordVault::defaultKeyFolder());
        Tdm_Dbase dbase(arguments.folder, vault);
        if (!dbase.saveMainURL(arguments.login.toString())) {
            PlayerDriver::fail(QStringLiteral("program_player: cannot set the home page in ") + dbase.databasePath());
            return 1;
        }
        Tdm_Pubdata pubdata;
        window.setModules(&dbase, &pubdata);
        EventLoopWait wait;
        QtWindowSystem windows;
        // A measurement never turns the machine off.
        struct NoShutdown : SystemShutdown {
            bool powerOff() override { return false; }
        } shutdown;
        AutomationRoot automation(timings, {window, window, wait, windows, QtWindowSystem::handleOf(&window),
                                            pubdata.studyState(), shutdown, dbase, window});
        window.connectAutomation(automation);
        automation.start();
        TerminationSignals termination;
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &window, &QWidget::close);
        QObject::connect(&window, &Tfrm_main::startupFailed, &app, [&window] {
            window.close();
            QCoreApplication::exit(1);
        });
        if (QScreen *screen = QGuiApplication::primaryScreen())
            window.setGeometry(screen->availableGeometry());
        window.showMaximized();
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
