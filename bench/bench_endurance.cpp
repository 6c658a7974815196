// The endurance run: the program studies unattended at its own timings while the simulated
// platform raises its faults one after another, and every fault's cost is measured in real time.
//
// The platform runs in this process at speed 1, with only its study clock sped up (study-speed,
// 30 by default), so that a course of four 20-minute chapters is studied in a few wall minutes
// while every wait of the program (a 10-second keep-alive, a one-minute course check, a
// five-minute save) and every network fault takes its real time. endurance_program (the program
// with Timings::defaults(), its window minimised) runs in a session of its own and starts the
// automatic run over every course.
//
// The harness reads the platform's state once a second through the control endpoint on the
// platform's control-only port, which network faults leave alone. It raises the faults of the plan
// (EndurancePlan) in turn, each once the one before has been measured and credit has gone on for a
// while, and measures for each (FaultMeasurement) the seconds from the fault to credit going on
// again, and the minutes the platform's save rule lost to it. Besides the platform's faults it
// ends the player's render process (SIGKILL). A fault the platform does not know is told as not
// raised, with the platform's reason.
//
// At the end it prints one line per fault and a summary per fault kind (FaultReport), then
// credit over wall time, the platform's books for the whole run (the wall split into credited,
// unsaved, lost and not played, the lost minutes by cause and the minutes not played by why),
// the platform's counts, crashes (the program ended by itself), hangs (no keep-alive tick ended
// for --hang-limit seconds), the program's memory (PSS of all its processes, every five minutes)
// and, under the sanitizers, the errors they reported in the program's log.
//
// Run: bench/endurance [--study-speed S] [--fault SPEC] [--without NAME] [--limit MIN]
//      bench/endurance --sanitize (the same, built with the sanitizers)

#include "EndurancePlan.h"
#include "EnduranceRun.h"
#include "FaultReport.h"
#include "PlatformControl.h"
#include "ProcessTree.h"
#include "ProgramUnderTest.h"
#include "SimPlatform.h"
#include "Spread.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void askToStop(int signal)
{
    g_stopSignal = signal;
}

int sanitizerErrors(const QString &logFile)
{
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int count = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.contains("ERROR: AddressSanitizer") || line.contains("runtime error:")
            || line.contains("ERROR: LeakSanitizer"))
            ++count;
    }
    return count;
}

// A column of the books: the state view's key, its head here and what it means.
struct Column {
    const char *key;
    const char *head;
    const char *meaning;
};

// The causes of lost time, from the books' lostMinutesBy.
constexpr Column kLossColumns[] = {
    {"pageLeft", "left", "the page went away (closed or reloaded) with unsaved time"},
    {"platformClosed", "closed", "the platform closed the player on its side"},
    {"stoppedReporting", "silent", "the player stopped reporting (hung page, dead render process, the network)"},
    {"sessionEnded", "session", "the session had ended, so the player could not save"},
    {"saveRefused", "refused", "a save the platform did not credit"},
    {"pastChapter", "past-ch", "a save of more than the chapter had room for"},
};

// Why a player that was open did not count, from the ledger ("study", milliseconds). The wall
// time not played that none of them covers had no player counting: none open (a login, a course
// page, between two players), or one that had stopped reporting, until it was replaced.
constexpr Column kIdleColumns[] = {
    {"waitingMs", "loading", "the page loading, or the player not ready yet"},
    {"stalledMs", "stalled", "the player's clock had stopped"},
    {"hiddenMs", "hidden", "the page was not visible"},
    {"quietMs", "frozen", "a page silent for longer than a live one can be, that came back"},
    {"fullMs", "full", "the chapter's time was full already"},
};

void printLegend(const char *title, const auto &columns)
{
    std::printf("%s\n", title);
    for (const Column &column : columns)
        std::printf("  %-9s %s\n", column.head, column.meaning);
}

// The books of the whole run in the study clock's minutes: the wall, then played, credited,
// unsaved and lost as the platform booked them, what of the wall the study clock did not run, and
// the lost by cause; then where the minutes not played went.
void printBooks(double wallMinutes, const QJsonObject &student)
{
    const QJsonObject books = student[QStringLiteral("books")].toObject();
    const QJsonObject study = student[QStringLiteral("study")].toObject();
    auto minutes = [&books](const char *key) { return books[QLatin1String(key)].toDouble(); };
    const double played = minutes("playedMinutes");
    std::printf("\nthe platform's books (study-clock minutes): wall = credited + unsaved + lost + not played\n");
    std::printf("%8s %8s %8s %8s %8s %10s |", "wall", "played", "credited", "unsaved", "lost", "not played");
    for (const Column &column : kLossColumns)
        std::printf(" %8s", column.head);
    std::printf("\n%8.1f %8.1f %8.1f %8.1f %8.2f %10.1f |", wallMinutes, played, minutes("creditedMinutes"),
        minutes("unsavedMinutes"), minutes("lostMinutes"), wallMinutes - played);
    const QJsonObject by = books[QStringLiteral("lostMinutesBy")].toObject();
    for (const Column &column : kLossColumns)
        std::printf(" %8.2f", by[QLatin1String(column.key)].toDouble());
    std::printf("\n");
    printLegend("lost by cause:", kLossColumns);

    std::printf("\nnot played (study-clock minutes): a player open but not counting, or no player counting\n");
    std::printf("%10s |", "not played");
    for (const Column &column : kIdleColumns)
        std::printf(" %8s", column.head);
    std::printf(" %10s\n%10.1f |", "no player", wallMinutes - played);
    double open = 0;
    for (const Column &column : kIdleColumns) {
        const double m = study[QLatin1String(column.key)].toDouble() / 60000;
        open += m;
        std::printf(" %8.1f", m);
    }
    std::printf(" %10.1f\n", wallMinutes - played - open);
    printLegend("a player open but not counting:", kIdleColumns);
    std::printf("  %-9s the rest: none open (a login, a course page, between two players), or one that had\n"
                "            stopped reporting, until it was replaced\n",
        "no player");
}

void printMemory(const std::vector<EnduranceRun::MemoryLook> &looks)
{
    if (looks.empty())
        return;
    std::vector<double> all;
    std::vector<double> first;
    std::vector<double> last;
    const double end = looks.back().minutes;
    for (const EnduranceRun::MemoryLook &look : looks) {
        all.push_back(look.mib);
        if (look.minutes < 15)
            first.push_back(look.mib);
        if (look.minutes >= end - 15)
            last.push_back(look.mib);
    }
    std::printf("memory (PSS, MiB), a look every five minutes:");
    for (const EnduranceRun::MemoryLook &look : looks)
        std::printf(" %.1f", look.mib);
    const Spread spread = Spread::of(all);
    const double growth = Spread::of(first).median > 0 ? Spread::of(last).median / Spread::of(first).median : 1.0;
    std::printf("\nmemory: lowest %.1f, median %.1f, highest %.1f MiB; the last quarter hour's median over the first's "
                "%.3f\n",
        spread.min, spread.median, spread.max, growth);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Unattended study at the program's own timings, with faults."));
    parser.addHelpOption();
    const QCommandLineOption programOption(
        QStringLiteral("program"), QStringLiteral("endurance_program."), QStringLiteral("path"));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"), QStringLiteral("A fresh dbase.kvq to copy."), QStringLiteral("path"));
    const QCommandLineOption logOption(QStringLiteral("logs"), QStringLiteral("Folder for the program's log."),
        QStringLiteral("path"), QDir::tempPath());
    const QCommandLineOption studySpeedOption(QStringLiteral("study-speed"),
        QStringLiteral("How much faster than real time the platform's study clock runs."), QStringLiteral("factor"),
        QStringLiteral("30"));
    const QCommandLineOption coursesOption(QStringLiteral("courses"),
        QStringLiteral("Courses (more than the plan needs: the run ends with the plan)."), QStringLiteral("n"),
        QStringLiteral("20"));
    const QCommandLineOption chapterOption(QStringLiteral("chapter-minutes"),
        QStringLiteral("Study-clock minutes of each of a course's four chapters."), QStringLiteral("min"),
        QStringLiteral("20"));
    const QCommandLineOption limitOption(QStringLiteral("limit"), QStringLiteral("Wall minutes the run may take."),
        QStringLiteral("min"), QStringLiteral("60"));
    const QCommandLineOption recoveryOption(QStringLiteral("recovery-limit"),
        QStringLiteral("Seconds after a fault within which credit must go on again to be measured."),
        QStringLiteral("sec"), QStringLiteral("300"));
    const QCommandLineOption hangOption(QStringLiteral("hang-limit"),
        QStringLiteral("Seconds without an ended keep-alive tick that count as a hang."), QStringLiteral("sec"),
        QStringLiteral("60"));
    const QCommandLineOption faultOption(QStringLiteral("fault"),
        QStringLiteral("One more fault, after the plan's: action:NAME[@MIN], render-kill[@MIN], NAME[=VALUE][@MIN] "
                       "(net-refuse, net-reset, net-hold, player-hang, player-close: =SECONDS), or a condition "
                       "NAME[=VALUE]@FROM-TO; minutes of the run's wall time."),
        QStringLiteral("spec"));
    const QCommandLineOption withoutOption(QStringLiteral("without"),
        QStringLiteral("Leave out the plan's faults or conditions of this name or label."), QStringLiteral("name"));
    parser.addOptions({programOption, databaseOption, logOption, studySpeedOption, coursesOption, chapterOption,
        limitOption, recoveryOption, hangOption, faultOption, withoutOption});
    parser.process(app);

    const QString studySpeed = parser.value(studySpeedOption);
    const int courseCount = std::clamp(parser.value(coursesOption).toInt(), 1, 20);
    const QString logFolder = parser.value(logOption);
    if (parser.value(programOption).isEmpty() || parser.value(databaseOption).isEmpty()) {
        std::fprintf(stderr, "bench_endurance: --program and --database are required (use bench/endurance)\n");
        return 2;
    }
    QDir().mkpath(logFolder);

    // The plan's own faults left out first, so that --without and --fault together put others in
    // their place.
    EndurancePlan plan = EndurancePlan::standard();
    for (const QString &name : parser.values(withoutOption))
        plan.leaveOut(name);
    for (const QString &spec : parser.values(faultOption)) {
        if (!plan.add(spec)) {
            std::fprintf(stderr, "bench_endurance: --fault %s: see --help for its forms\n", qPrintable(spec));
            return 2;
        }
    }

    SimOptions options;
    options.courses = courseCount;
    options.chapters = 4;
    options.chapterMinutes = std::max(1.0, parser.value(chapterOption).toDouble());
    QString error;
    if (!options.set(QStringLiteral("study-speed"), studySpeed, &error)) {
        std::fprintf(stderr, "bench_endurance: --study-speed %s: %s\n", qPrintable(studySpeed), qPrintable(error));
        return 2;
    }
    SimPlatform platform(options);
    if (!platform.start()) {
        std::fprintf(stderr, "bench_endurance: the simulated platform did not start\n");
        return 1;
    }
    PlatformControl control(platform);

    EnduranceRun::Settings settings;
    settings.limitMinutes = std::max(1.0, parser.value(limitOption).toDouble());
    settings.recoveryLimitSeconds = std::max(10.0, parser.value(recoveryOption).toDouble());
    settings.hangLimitMs = std::max(5, parser.value(hangOption).toInt()) * 1000;
    // A run stopped from outside still tells what it has measured, and ends the program.
    settings.stopSignal = &g_stopSignal;
    std::signal(SIGTERM, askToStop);
    std::signal(SIGINT, askToStop);
    const double speed = studySpeed.toDouble();

    std::printf("endurance: %d courses of %d chapters of %.1f study minutes, study clock at %g times real time (a "
                "course %.1f wall minutes), the program at its own timings, window minimised; at most %.0f wall "
                "minutes; load average %s\n",
        courseCount, options.chapters, options.chapterMinutes, speed, options.chapters * options.chapterMinutes / speed,
        settings.limitMinutes, qPrintable(loadAverage()));
    for (const EnduranceFault &f : plan.faults)
        std::printf("fault      %s%s\n", qPrintable(f.label()),
            f.notBeforeMinutes > 0 ? qPrintable(QStringLiteral(" (not before %1 min)").arg(f.notBeforeMinutes)) : "");
    for (const EnduranceCondition &c : plan.conditions)
        std::printf("condition  %s=%s from %.0f min%s\n", qPrintable(c.name), qPrintable(c.value), c.fromMinutes,
            c.toMinutes >= 0 ? qPrintable(QStringLiteral(" to %1 min").arg(c.toMinutes)) : " on");
    std::fflush(stdout);

    const QString logFile = logFolder + QStringLiteral("/endurance-program.log");
    ProgramUnderTest program(parser.value(programOption), logFile);
    const QString folder = program.prepareFolder(parser.value(databaseOption));
    const SimStudentAccount student = SimOptions::demoStudent();
    if (folder.isEmpty()
        || !program.start({QStringLiteral("--login"), platform.loginUrl().toString(), QStringLiteral("--student"),
            QStringList {student.id, student.name, student.password}.join(QLatin1Char(',')), QStringLiteral("--folder"),
            folder})) {
        std::fprintf(stderr, "bench_endurance: the program did not start\n");
        return 1;
    }
    if (!program.waitForLine(QStringLiteral("run started"), 300000)) {
        std::printf("the automatic run did not start (see %s)\n", qPrintable(logFile));
        program.stop();
        return 1;
    }

    EnduranceRun run(control, program, plan, settings);
    QObject::connect(&run, &EnduranceRun::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    run.start();
    app.exec();

    const double wallMinutes = run.wallMinutes();
    const bool crashed = program.endedByItself();
    const bool crashedBySignal = program.endedBySignal();
    const int exitCode = program.exitCode();
    std::vector<EnduranceRun::MemoryLook> looks = run.memoryLooks();
    if (program.running())
        looks.push_back({wallMinutes, double(ProcessTree::groupPssKiB(program.pid(), true)) / 1024});
    program.stop();

    const QJsonObject &state = run.lastState();
    const StudentCredit last = StudentCredit::of(state);
    std::printf("\nendurance results after %.1f wall minutes (%s), study clock at %g; load average %s\n", wallMinutes,
        qPrintable(run.endedBecause()), speed, qPrintable(loadAverage()));
    FaultReport::print(run.measurements());

    const double runStudyMinutes = wallMinutes * speed;
    const double credited = last.creditedMinutes - run.firstCredit().creditedMinutes;
    std::printf("\ncredited over wall time: %.3f (%.1f study minutes credited in %.1f wall minutes, %.1f at %g)\n",
        runStudyMinutes > 0 ? credited / runStudyMinutes : 0.0, credited, wallMinutes, runStudyMinutes, speed);
    const QJsonObject me = state[QStringLiteral("students")].toArray()[0].toObject();
    printBooks((last.now - run.firstCredit().now) / 60 * speed, me);
    const QJsonObject counted = state[QStringLiteral("counters")].toObject();
    auto count = [&counted](const char *key) { return counted[QLatin1String(key)].toInt(); };
    std::printf("platform: logins %d (failed %d), session ends %d, players opened %d, closed by the platform %d, "
                "dropped %d, stalls %d, saves refused %d\n",
        count("logins"), count("failedLogins"), count("expiries"), count("playersOpened"), count("playersClosed"),
        count("playersDropped"), count("stalls"), count("uncreditedSaves"));
    int finishedCourses = 0;
    for (const QJsonValue &course : me[QStringLiteral("courses")].toArray())
        finishedCourses += course.toObject()[QStringLiteral("finished")].toBool() ? 1 : 0;
    std::printf("courses finished: %d of %d\n", finishedCourses, courseCount);
    printMemory(looks);
    std::printf("crashes: %d%s\n", crashed ? 1 : 0,
        crashed ? qPrintable(crashedBySignal ? QStringLiteral(" (ended by a signal)")
                                             : QStringLiteral(" (ended with code %1)").arg(exitCode))
                : "");
    std::printf("hangs: %d (longest gap between two ended keep-alive ticks %.1f s)\n", run.hangs(),
        double(run.longestTickGapMs()) / 1000);
    const int sanitizer = sanitizerErrors(logFile);
    std::printf("sanitizer errors in the program's log: %d\n", sanitizer);
    std::printf("load average at the end %s\n", qPrintable(loadAverage()));
    return (crashed || run.hangs() > 0 || sanitizer > 0) ? 1 : 0;
}
