// The program the person sees, for the end-to-end test of a queue of several students at once
// taken up after a kill: put together as the program's own main() does, in a program folder and
// with a password key folder the test gives, its study lanes the built program copied into that
// folder at the platform's speed. It starts the queue over the stored students with --lanes lanes
// once the window stands; the test kills it, so it runs in a process of its own.
// It reports on stdout, one line each:
//   queue started        the queue is on
//   lane N PID NAME      lane N has told its start: its process, the student it studies

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/ProgramAssembly.h"
#include "browser/BrowserProfile.h"
#include "browser/EngineSetup.h"
#include "courses/LaneQueue.h"
#include "courses/ProcessLaneLauncher.h"
#include "store/Dbase.h"
#include "study/SystemShutdown.h"

#include <QCommandLineParser>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    EngineSetup::prepareProcess();
    Application app(argc, argv);
    EngineSetup::applicationCreated();
    QCoreApplication::setApplicationName(QStringLiteral("varnelle-assistant"));
    QCommandLineParser parser;
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("program folder"), QStringLiteral("path"));
    const QCommandLineOption keys(
        QStringLiteral("keys"), QStringLiteral("password key folder"), QStringLiteral("path"));
    const QCommandLineOption speed(QStringLiteral("speed"), QStringLiteral("platform speed"), QStringLiteral("factor"));
    const QCommandLineOption lanes(QStringLiteral("lanes"), QStringLiteral("students at once"), QStringLiteral("n"));
    parser.addOptions({folder, keys, speed, lanes});
    parser.process(app);
    const double factor = parser.value(speed).toDouble();
    if (!parser.isSet(folder) || !parser.isSet(keys) || factor < 1 || parser.value(lanes).toInt() < 2) {
        std::fprintf(stderr, "lanes_program: --folder, --keys, --speed and --lanes are needed\n");
        return 2;
    }
    const QString programFolder = parser.value(folder) + QLatin1Char('/');

    BrowserProfile profile(QString(), true);
    // A test never turns the machine off.
    struct NoShutdown : SystemShutdown {
        bool powerOff() override { return false; }
    } shutdown;
    ProcessLaneLauncher launcher(std::chrono::seconds(20), programFolder + QStringLiteral("varnelle-assistant"),
        {QStringLiteral("--lane-speed"), parser.value(speed)});
    int status = 0;
    {
        ProgramAssembly::Services services {shutdown, programFolder, parser.value(keys)};
        services.autostartFolder = programFolder + QStringLiteral("autostart");
        services.userDataFolder = programFolder + QStringLiteral("user");
        services.laneLauncher = &launcher;
        ProgramAssembly program(Timings::atPlatformSpeed(factor), profile.profile(), services);
        LaneQueue &queue = *program.laneQueue();
        QObject::connect(&queue, &LaneQueue::laneMessage, &queue, [&launcher](int lane, const LaneMessage &message) {
            if (message.kind == LaneMessage::Kind::Started)
                say(QStringLiteral("lane %1 %2 %3").arg(lane).arg(launcher.processId(lane)).arg(message.student));
        });
        QObject::connect(&program.window(), &Tfrm_main::startedUp, &queue, [&] {
            QStringList students;
            if (!program.dbase().listNames(students)
                || !queue.start(students, FinishAction::PowerOff, 600, parser.value(lanes).toInt())) {
                QCoreApplication::exit(1);
                return;
            }
            say(QStringLiteral("queue started"));
        });
        program.start();
        status = app.exec();
    }
    return status;
}
