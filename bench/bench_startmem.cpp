// Start-up and memory of the program against the bare engine, side by side, on one machine.
//
// Start-up: from the launch to the moment the home page has finished in tab page 0
// (program_player --stage home), against a program that only opens one engine view on the same
// page (bare_player --stage home). Memory: the proportional set size of every process of each
// (the program and every engine helper) with the course-selection page in tab page 0 and a
// running player in tab page 1 (--stage pages), once the pages are open and have settled, and
// again after a stretch of study: --study-hours scaled by --speed (the platform's clocks and the
// program's timings run that much faster, so its keep-alive, saves and reloads happen as often
// per study hour as in real use).
//
// Each round runs program then bare for each figure, so slow drifts of the machine fall on both.
// Every run has a simulated platform of its own, in this process.
//
// With --chromium (chromium_player) Debian's Chromium is a third side of each round, on the same
// pages, with a fresh profile folder: its start-up is from its launch to the home page's load event
// (as its driver reads it off the page), its memory that of every process of the session Chromium
// runs in, not its driver's.
//
// Run: bench/run (or by hand under xvfb-run with --program, --bare and --database). With
// --per-process, each memory figure is followed by what each process of the program holds of it.

#include "BenchWait.h"
#include "ProcessTree.h"
#include "ProgramUnderTest.h"
#include "SideBySide.h"
#include "SimPlatform.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <optional>

namespace {

struct Config {
    QString program;
    QString bare;
    QString chromium;
    QString database;
    QString logFolder;
    int rounds = 3;
    double studyHours = 8;
    double speed = 60;
    int settleSeconds = 10;
    bool perProcess = false;
};

SimOptions platformOptions(double speed)
{
    SimOptions options;
    options.speed = speed;
    options.courses = 1;
    options.chapters = 1;
    options.chapterMinutes = 1440; // the longest the platform allows: the clock keeps running
    return options;
}

QStringList commonArguments(const SimPlatform &platform, const QString &stage)
{
    const SimStudentAccount student = SimOptions::demoStudent();
    return {QStringLiteral("--login"), platform.loginUrl().toString(), QStringLiteral("--student"),
        QStringList {student.id, student.name, student.password}.join(QLatin1Char(',')), QStringLiteral("--stage"),
        stage};
}

enum class Side { Program, Bare, Chromium };

const char *nameOf(Side side)
{
    return side == Side::Program ? "program" : side == Side::Bare ? "bare" : "chromium";
}

QString executableOf(const Config &config, Side side)
{
    return side == Side::Program ? config.program : side == Side::Bare ? config.bare : config.chromium;
}

// The session Chromium runs in, which its driver names; 0 when it did not.
pid_t chromiumSession(ProgramUnderTest &run)
{
    const auto line = run.waitForLine(QStringLiteral("chromium session "), 1000);
    return line ? pid_t(line->text.section(QLatin1Char(' '), 2, 2).toInt()) : 0;
}

std::optional<ProgramUnderTest::Line> launch(ProgramUnderTest &run, const Config &config, bool program,
    const SimPlatform &platform, const QString &stage, const QString &line)
{
    QStringList arguments = commonArguments(platform, stage);
    if (program) {
        const QString folder = run.prepareFolder(config.database);
        if (folder.isEmpty()) {
            std::printf("  cannot copy %s\n", qPrintable(config.database));
            return std::nullopt;
        }
        arguments << QStringLiteral("--folder") << folder << QStringLiteral("--speed") << QString::number(config.speed);
    }
    if (!run.start(arguments)) {
        std::printf("  %s did not start\n", program ? "program" : "bare");
        return std::nullopt;
    }
    return run.waitForLine(line, 180000);
}

// Milliseconds from the launch to the finished home page; negative when it did not come.
double startUp(const Config &config, Side side, int round)
{
    SimPlatform platform(platformOptions(1));
    if (!platform.start())
        return -1;
    const char *kind = nameOf(side);
    ProgramUnderTest run(executableOf(config, side),
        QStringLiteral("%1/startup-round%2-%3.log").arg(config.logFolder).arg(round).arg(QLatin1String(kind)));
    const auto line = launch(
        run, config, side == Side::Program, platform, QStringLiteral("home"), QStringLiteral("home page finished"));
    const pid_t chromium = side == Side::Chromium ? chromiumSession(run) : 0;
    run.stop();
    if (chromium > 0)
        ProcessTree::killSession(chromium);
    if (!line)
        return -1;
    // Chromium's driver tells the time from Chromium's launch to the page's load event.
    if (side == Side::Chromium)
        return line->text.section(QStringLiteral("since launch "), 1).section(QLatin1Char(' '), 0, 0).toDouble();
    return double(line->atMs);
}

// The executable's name and, for an engine helper, its kind ("QtWebEngineProcess renderer").
QString processName(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    const QList<QByteArray> args = file.readAll().split('\0');
    QString name = QString::fromLocal8Bit(args.value(0).mid(args.value(0).lastIndexOf('/') + 1));
    for (const QByteArray &arg : args) {
        if (arg.startsWith("--type="))
            name += QLatin1Char(' ') + QString::fromLatin1(arg.mid(7));
    }
    return name;
}

void printPerProcess(pid_t root, const char *kind, const char *when)
{
    for (const pid_t pid : ProcessTree::members(root, true)) {
        std::printf("    %s %s: %-40s %8.1f MiB\n", kind, when, qPrintable(processName(pid)),
            double(ProcessTree::pssKiB(pid)) / 1024);
    }
}

struct Memory {
    double openKiB = -1;
    double studiedKiB = -1;
};

Memory memory(const Config &config, Side side, int round)
{
    Memory m;
    SimPlatform platform(platformOptions(config.speed));
    if (!platform.start())
        return m;
    const char *kind = nameOf(side);
    ProgramUnderTest run(executableOf(config, side),
        QStringLiteral("%1/memory-round%2-%3.log").arg(config.logFolder).arg(round).arg(QLatin1String(kind)));
    const bool open
        = launch(run, config, side == Side::Program, platform, QStringLiteral("pages"), QStringLiteral("pages open"))
              .has_value();
    const pid_t chromium = side == Side::Chromium ? chromiumSession(run) : 0;
    const pid_t measured = side == Side::Chromium ? chromium : run.pid();
    const auto end = [&] {
        run.stop();
        if (chromium > 0)
            ProcessTree::killSession(chromium);
    };
    if (!open || measured <= 0) {
        std::printf("  %s: the pages did not open (see the log)\n", kind);
        end();
        return m;
    }
    BenchWait::pump(config.settleSeconds * 1000);
    if (!run.running()) {
        end();
        return m;
    }
    m.openKiB = double(ProcessTree::groupPssKiB(measured, true));
    if (config.perProcess)
        printPerProcess(measured, kind, "open");
    const qint64 studyMs = qint64(config.studyHours * 3600.0 * 1000.0 / config.speed);
    BenchWait::pumpUntil([&] { return !run.running(); }, int(studyMs), 1000);
    if (run.running()) {
        m.studiedKiB = double(ProcessTree::groupPssKiB(measured, true));
        if (config.perProcess)
            printPerProcess(measured, kind, "studied");
    } else
        std::printf("  %s: ended during the study (see the log)\n", kind);
    end();
    return m;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Start-up and memory of the program against the bare engine."));
    parser.addHelpOption();
    const QCommandLineOption programOption(
        QStringLiteral("program"), QStringLiteral("program_player."), QStringLiteral("path"));
    const QCommandLineOption bareOption(QStringLiteral("bare"), QStringLiteral("bare_player."), QStringLiteral("path"));
    const QCommandLineOption chromiumOption(QStringLiteral("chromium"),
        QStringLiteral("chromium_player: Chromium as a third side."), QStringLiteral("path"));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"), QStringLiteral("A fresh dbase.kvq to copy."), QStringLiteral("path"));
    const QCommandLineOption logOption(QStringLiteral("logs"), QStringLiteral("Folder for the programs' logs."),
        QStringLiteral("path"), QDir::tempPath());
    const QCommandLineOption roundsOption(
        QStringLiteral("rounds"), QStringLiteral("Rounds."), QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption hoursOption(QStringLiteral("study-hours"),
        QStringLiteral("Scaled hours of study before the second memory figure."), QStringLiteral("h"),
        QStringLiteral("8"));
    const QCommandLineOption speedOption(
        QStringLiteral("speed"), QStringLiteral("Speed of the study."), QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption settleOption(QStringLiteral("settle"),
        QStringLiteral("Seconds between the open pages and the first figure."), QStringLiteral("sec"),
        QStringLiteral("10"));
    const QCommandLineOption perProcessOption(
        QStringLiteral("per-process"), QStringLiteral("Print each process's part of the memory figures."));
    parser.addOptions({programOption, bareOption, chromiumOption, databaseOption, logOption, roundsOption, hoursOption,
        speedOption, settleOption, perProcessOption});
    parser.process(app);

    Config config;
    config.program = parser.value(programOption);
    config.bare = parser.value(bareOption);
    config.chromium = parser.value(chromiumOption);
    config.database = parser.value(databaseOption);
    config.logFolder = parser.value(logOption);
    config.rounds = std::max(1, parser.value(roundsOption).toInt());
    config.studyHours = std::max(0.0, parser.value(hoursOption).toDouble());
    config.speed = std::clamp(parser.value(speedOption).toDouble(), 1.0, 1000.0);
    config.settleSeconds = std::max(0, parser.value(settleOption).toInt());
    config.perProcess = parser.isSet(perProcessOption);
    if (config.program.isEmpty() || config.bare.isEmpty() || config.database.isEmpty()) {
        std::fprintf(stderr, "bench_startmem: --program, --bare and --database are required (use bench/run)\n");
        return 2;
    }
    QDir().mkpath(config.logFolder);
    std::printf("start-up and memory: %d rounds; study %.2f scaled hours at speed %g (%.1f wall minutes a run); "
                "load average %s\n",
        config.rounds, config.studyHours, config.speed, config.studyHours * 60.0 / config.speed,
        qPrintable(loadAverage()));
    std::fflush(stdout);

    SideBySide start {"start-up to the finished home page", "ms", {}, {}};
    SideBySide open {"memory, both pages open (PSS)", "MiB", {}, {}};
    SideBySide studied {
        QStringLiteral("memory after %1 scaled study hours (PSS)").arg(config.studyHours).toStdString(), "MiB", {}, {}};
    const bool withChromium = !config.chromium.isEmpty();
    SideBySide startC {start.figure, "ms", {}, {}, "Chromium"};
    SideBySide openC {open.figure, "MiB", {}, {}, "Chromium"};
    SideBySide studiedC {studied.figure, "MiB", {}, {}, "Chromium"};
    bool complete = true;
    for (int round = 1; round <= config.rounds; ++round) {
        const double p = startUp(config, Side::Program, round);
        const double b = startUp(config, Side::Bare, round);
        const double c = withChromium ? startUp(config, Side::Chromium, round) : -1;
        if (withChromium) {
            std::printf("round %d start-up: Chromium %.0f ms\n", round, c);
            if (p > 0 && c > 0)
                startC.add(p, c);
            else
                complete = false;
        }
        std::printf("round %d start-up: program %.0f ms, bare %.0f ms; load average %s\n", round, p, b,
            qPrintable(loadAverage()));
        if (p > 0 && b > 0)
            start.add(p, b);
        else
            complete = false;
        const Memory pm = memory(config, Side::Program, round);
        const Memory bm = memory(config, Side::Bare, round);
        if (withChromium) {
            const Memory cm = memory(config, Side::Chromium, round);
            std::printf(
                "round %d memory: Chromium %.1f then %.1f MiB\n", round, cm.openKiB / 1024, cm.studiedKiB / 1024);
            if (pm.openKiB > 0 && cm.openKiB > 0)
                openC.add(pm.openKiB / 1024, cm.openKiB / 1024);
            else
                complete = false;
            if (pm.studiedKiB > 0 && cm.studiedKiB > 0)
                studiedC.add(pm.studiedKiB / 1024, cm.studiedKiB / 1024);
            else
                complete = false;
        }
        std::printf("round %d memory: program %.1f then %.1f MiB, bare %.1f then %.1f MiB; load average %s\n", round,
            pm.openKiB / 1024, pm.studiedKiB / 1024, bm.openKiB / 1024, bm.studiedKiB / 1024,
            qPrintable(loadAverage()));
        std::fflush(stdout);
        if (pm.openKiB > 0 && bm.openKiB > 0)
            open.add(pm.openKiB / 1024, bm.openKiB / 1024);
        else
            complete = false;
        if (pm.studiedKiB > 0 && bm.studiedKiB > 0)
            studied.add(pm.studiedKiB / 1024, bm.studiedKiB / 1024);
        else
            complete = false;
    }
    start.print();
    open.print();
    studied.print();
    if (withChromium) {
        startC.print();
        openC.print();
        studiedC.print();
    }
    std::printf("load average at the end %s\n", qPrintable(loadAverage()));
    return complete ? 0 : 1;
}
