// CPU time of the program with a course player open, against a bare engine view showing the same
// player: both under the display they are started on (a virtual X server without a GPU, as the
// machines that study overnight have), over a scaled stretch of study.
//
// Each run starts a fresh simulated platform in this process, then one of the two programs in a
// session of its own (program_player: the main window with its automation, the home page in tab
// page 0 and the player in tab page 1; bare_player: one view with the player). Once the program
// reports a running player and a settling time has passed, the CPU time (user + system) of every
// process of that session and of the program's process tree (the engine's helper processes
// included) is read from /proc once a second for the measured stretch. The X server's own CPU time
// is read alongside and reported apart: it is not one of the program's processes, but the
// pictures the program sends it cost it work. Runs alternate program, bare, program, bare...
//
// The platform's speed scales the study: at --speed S a wall minute holds S minutes of study and
// the player's clock ticks S times a second, once per simulated second, as long as S is at most 10
// (the platform ticks no faster). Up to there CPU time per study hour stands for what a real hour
// of study costs in page updates; CPU time per wall minute is that of the scaled run. The program's
// own timings run at the same speed (program_player --speed), so its keep-alive ticks, saves and
// reloads come as often per study hour as in real use.
//
// With --window minimised both programs minimise their windows once the player runs, the same call
// on both sides. Under a virtual X server without a window manager the window then stays mapped:
// whatever the X server would be sent, each program decides itself whether it still draws.
//
// With --chromium (chromium_player) Debian's Chromium is a third side of each round, on the same
// pages; what is measured of it is the session Chromium runs in (every process of it), not its
// driver. With --stage home the three only show the home page: CPU per wall hour, no study.
//
// Run: bench/cpu-study [--rounds N] [--minutes M] [--speed S] [--settle SEC] [--bare-scene-graph software|opengl]
//                      [--window shown|minimised] [--chromium PATH] [--stage player|home]

#include "BenchWait.h"
#include "ProcessTree.h"
#include "ProgramUnderTest.h"
#include "SideBySide.h"
#include "SimPlatform.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

using BenchWait::pump;
using ProcessTree::GroupClock;
using ProcessTree::xServer;

struct Config {
    QString program;
    QString bare;
    QString database;
    QString logFolder;
    QString bareSceneGraph;
    QString window; // "shown" or "minimised", both programs alike
    QString chromium; // chromium_player; empty: no Chromium side
    QString stage; // "player" or "home"
    int rounds = 3;
    double minutes = 3;
    double speed = 10;
    int settleSeconds = 15;
};

struct Run {
    bool ok = false;
    double cpu = 0; // seconds, the program's processes
    double xCpu = -1; // seconds, the X server; negative when it could not be read
    double wall = 0; // seconds
    double study = 0; // simulated seconds of study the platform counted
    int processes = 0;
    QString sceneGraph;

    double perMinute() const { return cpu / (wall / 60.0); }
    double perHour() const { return cpu / (wall / 3600.0); }
    double xPerMinute() const { return xCpu < 0 ? -1 : xCpu / (wall / 60.0); }
    double perStudyHour() const { return study > 0 ? cpu / (study / 3600.0) : -1; }
};

double studiedSeconds(const SimPlatform &platform)
{
    double total = 0;
    for (const QJsonValue &student : platform.state()[QStringLiteral("students")].toArray()) {
        for (const QJsonValue &course : student[QStringLiteral("courses")].toArray())
            total += course[QStringLiteral("credited")].toDouble() + course[QStringLiteral("unsaved")].toDouble();
    }
    return total;
}

enum class Side { Program, Bare, Chromium };

const char *nameOf(Side side)
{
    switch (side) {
    case Side::Program:
        return "program";
    case Side::Bare:
        return "bare";
    case Side::Chromium:
        return "chromium";
    }
    return "?";
}

Run runOnce(const Config &config, Side side, int round)
{
    Run run;
    const bool program = side == Side::Program;
    const char *kind = nameOf(side);
    SimOptions options;
    options.speed = config.speed;
    options.courses = 1;
    options.chapters = 1;
    options.chapterMinutes = 1440; // the longest the platform allows: the clock keeps running
    SimPlatform platform(options);
    if (!platform.start()) {
        std::printf("  %s: the simulated platform did not start\n", kind);
        return run;
    }

    const QString executable = program ? config.program : side == Side::Bare ? config.bare : config.chromium;
    ProgramUnderTest process(
        executable, QStringLiteral("%1/round%2-%3.log").arg(config.logFolder).arg(round).arg(QLatin1String(kind)));
    process.setEnvironment(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("varnelle.rendering.info=true"));
    const SimStudentAccount student = SimOptions::demoStudent();
    QStringList arguments {QStringLiteral("--login"), platform.loginUrl().toString(), QStringLiteral("--student"),
        QStringList {student.id, student.name, student.password}.join(QLatin1Char(','))};
    if (program) {
        const QString folder = process.prepareFolder(config.database);
        if (folder.isEmpty()) {
            std::printf("  program: cannot copy %s\n", qPrintable(config.database));
            return run;
        }
        arguments << QStringLiteral("--folder") << folder << QStringLiteral("--speed") << QString::number(config.speed);
    } else {
        arguments << QStringLiteral("--scene-graph") << config.bareSceneGraph;
    }
    arguments << QStringLiteral("--window") << config.window << QStringLiteral("--stage") << config.stage;
    if (!process.start(arguments)) {
        std::printf("  %s: did not start\n", kind);
        return run;
    }
    pid_t pid = process.pid();
    // The engine writes lines of its own to stdout too.
    const bool home = config.stage == QLatin1String("home");
    const auto ready
        = process.waitForLine(home ? QStringLiteral("home page finished") : QStringLiteral("player open"), 180000);
    if (!ready) {
        std::printf("  %s: no %s after %.0f s (see the log)\n", kind, home ? "home page" : "running player",
            double(process.elapsedMs()) / 1000.0);
        return run;
    }
    run.sceneGraph = home ? QStringLiteral("-") : ready->text.section(QStringLiteral("scene graph: "), 1);
    // Chromium's own session, not its driver's.
    pid_t chromium = 0;
    if (side == Side::Chromium) {
        if (const auto line = process.waitForLine(QStringLiteral("chromium session "), 1000))
            chromium = pid_t(line->text.section(QLatin1Char(' '), 2, 2).toInt());
        if (chromium <= 0) {
            std::printf("  chromium: its session is not known\n");
            process.stop();
            return run;
        }
        pid = chromium;
    }
    pump(config.settleSeconds * 1000);

    GroupClock clock(pid, true);
    const pid_t x = xServer();
    GroupClock xClock(x, false);
    QElapsedTimer wall;
    clock.sample();
    if (x)
        xClock.sample();
    wall.start();
    const double study0 = studiedSeconds(platform);
    const qint64 length = qint64(config.minutes * 60000.0);
    while (wall.elapsed() < length && process.running()) {
        pump(int(std::min<qint64>(1000, length - wall.elapsed())));
        clock.sample();
        if (x)
            xClock.sample();
    }
    run.wall = double(wall.elapsed()) / 1000.0;
    run.study = studiedSeconds(platform) - study0;
    run.cpu = clock.seconds();
    run.xCpu = x ? xClock.seconds() : -1;
    run.processes = clock.seen();
    run.ok = process.running();
    if (!run.ok)
        std::printf("  %s: ended during the measurement (see the log)\n", kind);
    process.stop();
    if (chromium > 0)
        ProcessTree::killSession(chromium);
    return run;
}

void printSpread(const char *what, const std::vector<double> &values, const char *unit)
{
    if (values.empty()) {
        std::printf("  %-34s n/a\n", what);
        return;
    }
    const Spread s = Spread::of(values);
    std::printf("  %-34s min %7.2f  median %7.2f  max %7.2f  %s\n", what, s.min, s.median, s.max, unit);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("CPU time of the program with a player open, against a bare view."));
    parser.addHelpOption();
    const QCommandLineOption programOption(
        QStringLiteral("program"), QStringLiteral("program_player executable."), QStringLiteral("path"));
    const QCommandLineOption bareOption(
        QStringLiteral("bare"), QStringLiteral("bare_player executable."), QStringLiteral("path"));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"), QStringLiteral("A fresh dbase.kvq to copy."), QStringLiteral("path"));
    const QCommandLineOption logOption(QStringLiteral("logs"), QStringLiteral("Folder for the programs' logs."),
        QStringLiteral("path"), QDir::tempPath());
    const QCommandLineOption roundsOption(
        QStringLiteral("rounds"), QStringLiteral("Program/bare pairs."), QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption minutesOption(QStringLiteral("minutes"), QStringLiteral("Measured wall minutes per run."),
        QStringLiteral("m"), QStringLiteral("3"));
    const QCommandLineOption speedOption(QStringLiteral("speed"), QStringLiteral("Speed of the platform's clocks."),
        QStringLiteral("s"), QStringLiteral("10"));
    const QCommandLineOption settleOption(QStringLiteral("settle"),
        QStringLiteral("Seconds between the running player and the measurement."), QStringLiteral("sec"),
        QStringLiteral("15"));
    const QCommandLineOption bareSceneGraphOption(QStringLiteral("bare-scene-graph"),
        QStringLiteral("software or opengl."), QStringLiteral("name"), QStringLiteral("software"));
    const QCommandLineOption windowOption(QStringLiteral("window"),
        QStringLiteral("shown or minimised: both programs' windows once the player runs."), QStringLiteral("state"),
        QStringLiteral("shown"));
    const QCommandLineOption chromiumOption(QStringLiteral("chromium"),
        QStringLiteral("chromium_player executable: Chromium as a third side."), QStringLiteral("path"));
    const QCommandLineOption stageOption(QStringLiteral("stage"),
        QStringLiteral("player (a running player) or home (the home page only)."), QStringLiteral("name"),
        QStringLiteral("player"));
    parser.addOptions({programOption, bareOption, databaseOption, logOption, roundsOption, minutesOption, speedOption,
        settleOption, bareSceneGraphOption, windowOption, chromiumOption, stageOption});
    parser.process(app);

    Config config;
    config.program = parser.value(programOption);
    config.bare = parser.value(bareOption);
    config.database = parser.value(databaseOption);
    config.logFolder = parser.value(logOption);
    config.bareSceneGraph = parser.value(bareSceneGraphOption);
    config.window = parser.value(windowOption);
    config.chromium = parser.value(chromiumOption);
    config.stage = parser.value(stageOption);
    if (config.stage != QLatin1String("player") && config.stage != QLatin1String("home")) {
        std::fprintf(stderr, "bench_cpustudy: --stage is player or home\n");
        return 2;
    }
    if (config.window != QLatin1String("shown") && config.window != QLatin1String("minimised")) {
        std::fprintf(stderr, "bench_cpustudy: --window is shown or minimised\n");
        return 2;
    }
    config.rounds = std::max(1, parser.value(roundsOption).toInt());
    config.minutes = std::max(0.1, parser.value(minutesOption).toDouble());
    config.speed = std::clamp(parser.value(speedOption).toDouble(), 0.01, 10000.0);
    config.settleSeconds = std::max(0, parser.value(settleOption).toInt());
    if (config.program.isEmpty() || config.bare.isEmpty() || config.database.isEmpty()) {
        std::fprintf(stderr, "bench_cpustudy: --program, --bare and --database are required (use bench/cpu-study)\n");
        return 2;
    }
    QDir().mkpath(config.logFolder);

    std::printf("CPU study: %d rounds of program and bare, %.1f measured wall minutes each after %d s of settling;\n"
                "platform speed %g (%.1f study minutes a run); display %s; X server pid %d; "
                "QTWEBENGINE_CHROMIUM_FLAGS=\"%s\"; bare view drawn by %s; windows %s\n",
        config.rounds, config.minutes, config.settleSeconds, config.speed, config.minutes * config.speed,
        qgetenv("DISPLAY").constData(), int(xServer()), qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").constData(),
        qPrintable(config.bareSceneGraph), qPrintable(config.window));
    std::fflush(stdout);

    std::vector<Run> programRuns;
    std::vector<Run> bareRuns;
    std::vector<Run> chromiumRuns;
    std::vector<Side> sides {Side::Program, Side::Bare};
    if (!config.chromium.isEmpty())
        sides.push_back(Side::Chromium);
    for (int round = 1; round <= config.rounds; ++round) {
        for (const Side side : sides) {
            const Run run = runOnce(config, side, round);
            std::printf("round %d %-7s %s  cpu %7.2f s in %5.1f s = %5.2f s/min  %7.2f s/study h  "
                        "study %5.1f min  X %5.2f s/min  processes %d  scene graph %s  load %s\n",
                round, nameOf(side), run.ok ? "ok    " : "FAILED", run.cpu, run.wall, run.ok ? run.perMinute() : 0.0,
                run.perStudyHour(), run.study / 60.0, run.xPerMinute(), run.processes,
                qPrintable(run.sceneGraph.isEmpty() ? QStringLiteral("?") : run.sceneGraph), qPrintable(loadAverage()));
            std::fflush(stdout);
            if (run.ok)
                (side == Side::Program ? programRuns : side == Side::Bare ? bareRuns : chromiumRuns).push_back(run);
        }
    }

    auto column = [](const std::vector<Run> &runs, double (Run::*value)() const) {
        std::vector<double> values;
        for (const Run &run : runs) {
            const double v = (run.*value)();
            if (v >= 0)
                values.push_back(v);
        }
        return values;
    };
    std::printf("\nsummary over %zu program, %zu bare and %zu Chromium runs\n", programRuns.size(), bareRuns.size(),
        chromiumRuns.size());
    for (const auto &[name, runs] :
        {std::pair {"program", &programRuns}, std::pair {"bare", &bareRuns}, std::pair {"chromium", &chromiumRuns}}) {
        if (runs->empty())
            continue;
        std::printf("%s\n", name);
        printSpread("CPU per wall minute", column(*runs, &Run::perMinute), "s");
        printSpread("CPU per study hour", column(*runs, &Run::perStudyHour), "s");
        printSpread("X server CPU per wall minute", column(*runs, &Run::xPerMinute), "s");
    }
    const size_t pairs = std::min(programRuns.size(), bareRuns.size());
    if (pairs == 0)
        return 1;
    std::vector<double> ratios;
    std::vector<double> ratiosWithX;
    for (size_t i = 0; i < pairs; ++i) {
        ratios.push_back(programRuns[i].perMinute() / bareRuns[i].perMinute());
        if (programRuns[i].xCpu >= 0 && bareRuns[i].xCpu >= 0)
            ratiosWithX.push_back((programRuns[i].cpu + programRuns[i].xCpu) / (bareRuns[i].cpu + bareRuns[i].xCpu)
                * (bareRuns[i].wall / programRuns[i].wall));
    }
    const double medianRatio = Spread::of(column(programRuns, &Run::perMinute)).median
        / Spread::of(column(bareRuns, &Run::perMinute)).median;
    std::printf("program / bare\n  %-34s %7.2f\n", "median over median", medianRatio);
    printSpread("per round", ratios, "");
    printSpread("per round, X server included", ratiosWithX, "");

    // The keep-alive runs in both cases; the window is either in front or minimised.
    const auto rows = [&](const std::vector<Run> &others, const char *other) {
        const size_t n = std::min(programRuns.size(), others.size());
        const auto row = [&](const std::string &figure, double (Run::*value)() const) {
            SideBySide figures {figure, "s", {}, {}, other};
            for (size_t i = 0; i < n; ++i) {
                // A side whose player counted no study (its page hidden) has no figure per study hour.
                if ((programRuns[i].*value)() >= 0 && (others[i].*value)() >= 0)
                    figures.add((programRuns[i].*value)(), (others[i].*value)());
            }
            if (figures.program.empty())
                std::printf("%s against %s: no pair of figures\n", figure.c_str(), other);
            else
                figures.print();
        };
        if (config.stage == QLatin1String("home")) {
            row("CPU per wall hour, home page", &Run::perHour);
            return;
        }
        row("CPU per study hour, window " + config.window.toStdString(), &Run::perStudyHour);
        row("CPU per wall minute, window " + config.window.toStdString(), &Run::perMinute);
    };
    rows(bareRuns, "bare engine");
    if (!chromiumRuns.empty())
        rows(chromiumRuns, "Chromium");
    std::printf("load average at the end %s\n", qPrintable(loadAverage()));
    return 0;
}
