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
double startUp(const Config &config, bool program, int round)
{
    SimPlatform platform(platformOptions(1));
    if (!platform.start())
        return -1;
    const char *kind = program ? "program" : "bare";
    ProgramUnderTest run(program ? config.program : config.bare,
        QStringLiteral("%1/startup-round%2-%3.log").arg(config.logFolder).arg(round).arg(QLatin1String(kind)));
    const auto line
        = launch(run, config, program, platform, QStringLiteral("home"), QStringLiteral("home page finished"));
    run.stop();
    return line ? double(line->atMs) : -1;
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

Memory memory(const Config &config, bool program, int round)
{
    Memory m;
    SimPlatform platform(platformOptions(config.speed));
    if (!platform.start())
        return m;
    const char *kind = program ? "program" : "bare";
    ProgramUnderTest run(program ? config.program : config.bare,
        QStringLiteral("%1/memory-round%2-%3.log").arg(config.logFolder).arg(round).arg(QLatin1String(kind)));
    if (!launch(run, config, program, platform, QStringLiteral("pages"), QStringLiteral("pages open"))) {
        std::printf("  %s: the pages did not open (see the log)\n", kind);
        return m;
    }
    BenchWait::pump(config.settleSeconds * 1000);
    if (!run.running())
        return m;
    m.openKiB = double(ProcessTree::groupPssKiB(run.pid(), true));
    if (config.perProcess)
        printPerProcess(run.pid(), kind, "open");
    const qint64 studyMs = qint64(config.studyHours * 3600.0 * 1000.0 / config.speed);
    BenchWait::pumpUntil([&] { return !run.running(); }, int(studyMs), 1000);
    if (run.running()) {
        m.studiedKiB = double(ProcessTree::groupPssKiB(run.pid(), true));
        if (config.perProcess)
            printPerProcess(run.pid(), kind, "studied");
    } else
        std::printf("  %s: ended during the study (see the log)\n", kind);
    run.stop();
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
    parser.addOptions({programOption, bareOption, databaseOption, logOption, roundsOption, hoursOption, speedOption,
        settleOption, perProcessOption});
    parser.process(app);

    Config config;
    config.program = parser.value(programOption);
    config.bare = parser.value(bareOption);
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
    bool complete = true;
    for (int round = 1; round <= config.rounds; ++round) {
        const double p = startUp(config, true, round);
        const double b = startUp(config, false, round);
        std::printf("round %d start-up: program %.0f ms, bare %.0f ms; load average %s\n", round, p, b,
            qPrintable(loadAverage()));
        if (p > 0 && b > 0)
            start.add(p, b);
        else
            complete = false;
        const Memory pm = memory(config, true, round);
        const Memory bm = memory(config, false, round);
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
    std::printf("load average at the end %s\n", qPrintable(loadAverage()));
    return complete ? 0 : 1;
}
