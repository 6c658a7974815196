// What several students at once cost: the program studying N students in N lanes, against N
// separate copies of the program, each studying one student, for N = 1, 2, 4, 8.
//
// Each run starts a fresh simulated platform in this process, with N students and, for each,
// courses long enough that none ends within the run. The platform runs in real time (speed 1, its
// study clock too), and so do the programs: they are the program as a person starts it
// (varnelle-assistant, at its own timings), each in a session of its own with a HOME of its own
// and its database beside it. Each starts by taking up a queue kept in its store, as after a
// restart:
//   lanes   one program whose kept queue holds the N students with the lane count N: it starts
//           the N lanes itself at start-up (with N = 1 the program studies its one student itself,
//           as it always has);
//   copies  N programs, each with a kept queue of its one student.
// Once every student has a player that counts on the platform, every window of the programs is
// minimised through the window manager (bench/lanes runs one on the virtual X server; a lane's
// window starts minimised by itself), and after a settling time the measured stretch begins. Over
// it the CPU time (user + system) of every process of the programs' sessions (the coordinator,
// every lane, every engine helper process) is read once a second, and their proportional set size
// every 20 seconds (the median of those looks is given). Student-hours are the study time the
// platform counted (credited and not yet saved) over all students in the stretch. A student's
// credit is set against what one student alone (the lanes' run with N = 1) got per wall second.
//
// The platform answers from this process and is not measured; the X server's CPU time is read
// alongside and given apart.
//
// Run: bench/lanes [--students 1,2,4,8] [--minutes M] [--settle SEC] [--start-limit SEC]

#include "BenchWait.h"
#include "ProcessTree.h"
#include "ProgramUnderTest.h"
#include "SimPlatform.h"
#include "Spread.h"
#include "StudentCredit.h"
#include "store/Dbase.h"
#include "store/KeptQueueStore.h"
#include "store/PasswordVault.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using BenchWait::pump;
using ProcessTree::GroupClock;

struct Config {
    QString program;
    QString database;
    QString logFolder;
    std::vector<int> counts;
    double minutes = 2;
    int settleSeconds = 20;
    int startLimitSeconds = 300;
};

enum class Side { Lanes, Copies };

const char *nameOf(Side side)
{
    return side == Side::Lanes ? "lanes" : "copies";
}

struct Run {
    int students = 0;
    bool ok = false;
    QString problem;
    double startSeconds = 0; // from the start until every student counted
    double wall = 0; // seconds measured
    double cpu = 0;
    double xCpu = -1;
    std::vector<double> credit; // seconds of study each student was counted in the stretch
    double pssKiB = 0;
    int processes = 0;
    int minimised = 0;
    // Lane processes (the coordinator's children with --lane) seen over the measurement, and alive
    // at its end.
    int laneProcessesSeen = 0;
    int laneProcessesAlive = 0;

    double studentHours() const
    {
        double total = 0;
        for (const double c : credit)
            total += c;
        return total / 3600.0;
    }
    double cpuPerStudentHour() const { return studentHours() > 0 ? cpu / studentHours() : -1; }
    double pssPerStudentMiB() const { return students > 0 ? pssKiB / 1024.0 / students : -1; }
};

QList<SimStudentAccount> accounts(int count)
{
    static const char16_t *const names[]
        = {u"王小明", u"李小红", u"张大力", u"赵一鸣", u"陈思远", u"刘海燕", u"杨光", u"黄丽"};
    QList<SimStudentAccount> list;
    for (int k = 0; k < count; ++k)
        list.append({QStringLiteral("1101011990010112%1").arg(k + 10), QString::fromUtf16(names[k % 8]),
            QStringLiteral("pass-%1").arg(k + 1)});
    return list;
}

// The program's store as the last program left it with a queue on: the home page, the students
// and the queue over them, none studied yet.
bool prepareStore(ProgramUnderTest &program, const QString &database, const SimPlatform &platform,
    const QList<SimStudentAccount> &students, int laneCount)
{
    const QString folder = program.prepareFolder(database, true);
    if (folder.isEmpty())
        return false;
    PasswordVault vault(program.home() + QStringLiteral("/config/varnelle-assistant"));
    Tdm_Dbase dbase(folder, vault);
    if (!dbase.saveMainURL(platform.baseUrl().toString()))
        return false;
    KeptQueue queue;
    queue.finishAction = FinishAction::Stop;
    queue.minutesPerCourse = 600;
    queue.laneCount = laneCount;
    for (const SimStudentAccount &s : students) {
        if (!dbase.insertStudent({s.name, platform.loginUrl().toString(), s.id, s.password, 600}))
            return false;
        queue.students.append({s.name, KeptQueue::StudentState::Waiting});
    }
    return dbase.keptQueue().saveKeptQueue(queue);
}

std::vector<double> studied(const QJsonObject &state, int students)
{
    std::vector<double> seconds;
    const QJsonArray list = state[QStringLiteral("students")].toArray();
    for (int k = 0; k < students; ++k) {
        double total = 0;
        for (const QJsonValue &course : list[k].toObject()[QStringLiteral("courses")].toArray())
            total += course[QStringLiteral("credited")].toDouble() + course[QStringLiteral("unsaved")].toDouble();
        seconds.push_back(total);
    }
    return seconds;
}

QStringList arguments(const QString &command)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(command));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList list;
    for (const QByteArray &part : file.readAll().split('\0'))
        list << QString::fromLocal8Bit(part);
    return list;
}

// The program's processes that are lanes, by pid and start.
std::set<std::pair<pid_t, qint64>> laneProcesses(pid_t coordinator)
{
    std::set<std::pair<pid_t, qint64>> lanes;
    for (const pid_t pid : ProcessTree::members(coordinator, true)) {
        if (pid == coordinator || !arguments(QString::number(pid)).contains(QStringLiteral("--lane")))
            continue;
        if (const auto stat = ProcessTree::readStat(pid))
            lanes.insert({pid, stat->startTicks});
    }
    return lanes;
}

// Minimises, through the window manager, every window it manages of these processes; how many.
int minimiseWindows(const std::set<pid_t> &pids)
{
    QProcess list;
    list.start(QStringLiteral("wmctrl"), {QStringLiteral("-lp")});
    if (!list.waitForFinished(10000) || list.exitCode() != 0)
        return -1;
    int count = 0;
    for (const QByteArray &line : list.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 3 || !pids.count(pid_t(f[2].toInt())))
            continue;
        if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::fromLatin1(f[0])})
            == 0)
            ++count;
    }
    return count;
}

Run runOnce(const Config &config, Side side, int students)
{
    Run run;
    run.students = students;
    SimOptions options;
    options.courses = 3;
    options.chapters = 2;
    options.chapterMinutes = 120;
    options.students = accounts(students);
    SimPlatform platform(options);
    if (!platform.start()) {
        run.problem = QStringLiteral("the simulated platform did not start");
        return run;
    }

    std::vector<std::unique_ptr<ProgramUnderTest>> programs;
    const int programCount = side == Side::Lanes ? 1 : students;
    for (int p = 0; p < programCount; ++p) {
        const QString log = QStringLiteral("%1/n%2-%3-%4.log")
                                .arg(config.logFolder)
                                .arg(students)
                                .arg(QLatin1String(nameOf(side)))
                                .arg(p + 1);
        programs.push_back(std::make_unique<ProgramUnderTest>(config.program, log));
        const QList<SimStudentAccount> theirs
            = side == Side::Lanes ? options.students : QList<SimStudentAccount> {options.students[p]};
        if (!prepareStore(*programs.back(), config.database, platform, theirs, int(theirs.size()))) {
            run.problem = QStringLiteral("cannot prepare the store in ") + programs.back()->home();
            return run;
        }
    }
    QElapsedTimer sinceStart;
    sinceStart.start();
    for (auto &program : programs) {
        if (!program->start({})) {
            run.problem = QStringLiteral("a program did not start");
            return run;
        }
    }
    const auto allRunning
        = [&] { return std::all_of(programs.begin(), programs.end(), [](const auto &p) { return p->running(); }); };
    const auto countingNow = [&] {
        const QJsonObject state = platform.state();
        int counting = 0;
        for (int k = 0; k < students; ++k)
            counting += StudentCredit::of(state, k).counting() ? 1 : 0;
        return counting;
    };
    BenchWait::pumpUntil(
        [&] { return countingNow() == students || !allRunning(); }, config.startLimitSeconds * 1000, 1000);
    run.startSeconds = double(sinceStart.elapsed()) / 1000.0;
    if (!allRunning()) {
        run.problem = QStringLiteral("a program ended before every student studied (see the logs)");
        return run;
    }
    if (const int counting = countingNow(); counting < students)
        run.problem = QStringLiteral("%1 of %2 students counting after %3 s; measured anyway")
                          .arg(counting)
                          .arg(students)
                          .arg(config.startLimitSeconds);

    const auto everyProcess = [&] {
        std::set<pid_t> pids;
        for (const auto &program : programs) {
            for (const pid_t pid : ProcessTree::members(program->pid(), true))
                pids.insert(pid);
        }
        return pids;
    };
    run.minimised = minimiseWindows(everyProcess());
    pump(config.settleSeconds * 1000);

    std::vector<GroupClock> clocks;
    for (const auto &program : programs)
        clocks.emplace_back(program->pid(), true);
    const pid_t x = ProcessTree::xServer();
    GroupClock xClock(x, false);
    std::set<std::pair<pid_t, qint64>> lanesSeen;
    std::vector<double> pssLooks;
    const auto look = [&] {
        for (GroupClock &clock : clocks)
            clock.sample();
        if (x)
            xClock.sample();
        if (side == Side::Lanes) {
            const auto lanes = laneProcesses(programs.front()->pid());
            lanesSeen.insert(lanes.begin(), lanes.end());
            run.laneProcessesAlive = int(lanes.size());
        }
    };
    const auto pss = [&] {
        qint64 total = 0;
        for (const auto &program : programs)
            total += ProcessTree::groupPssKiB(program->pid(), true);
        pssLooks.push_back(double(total));
    };
    QElapsedTimer wall;
    look();
    wall.start();
    const std::vector<double> credit0 = studied(platform.state(), students);
    pss();
    const qint64 length = qint64(config.minutes * 60000.0);
    qint64 nextPss = 20000;
    while (wall.elapsed() < length && allRunning()) {
        pump(int(std::min<qint64>(1000, length - wall.elapsed())));
        look();
        if (wall.elapsed() >= nextPss) {
            pss();
            nextPss += 20000;
        }
    }
    run.wall = double(wall.elapsed()) / 1000.0;
    const std::vector<double> credit1 = studied(platform.state(), students);
    for (int k = 0; k < students; ++k)
        run.credit.push_back(credit1[size_t(k)] - credit0[size_t(k)]);
    for (const GroupClock &clock : clocks) {
        run.cpu += clock.seconds();
        run.processes += clock.seen();
    }
    run.xCpu = x ? xClock.seconds() : -1;
    run.pssKiB = Spread::of(pssLooks).median;
    run.laneProcessesSeen = int(lanesSeen.size());
    run.ok = allRunning();
    if (!run.ok) {
        for (const auto &program : programs) {
            if (!program->running())
                run.problem = QStringLiteral("a program ended during the measurement (%1)")
                                  .arg(program->endedBySignal() ? QStringLiteral("a signal")
                                                                : QStringLiteral("code %1").arg(program->exitCode()));
        }
    }
    for (auto &program : programs)
        program->stop();
    return run;
}

QString figure(double value, const char *format)
{
    return value < 0 ? QStringLiteral("–") : QString::asprintf(format, value);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("CPU and memory of N students in N lanes, against N copies of the program."));
    parser.addHelpOption();
    const QCommandLineOption programOption(
        QStringLiteral("program"), QStringLiteral("varnelle-assistant executable."), QStringLiteral("path"));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"), QStringLiteral("A fresh dbase.kvq to copy."), QStringLiteral("path"));
    const QCommandLineOption logOption(QStringLiteral("logs"), QStringLiteral("Folder for the programs' logs."),
        QStringLiteral("path"), QDir::tempPath());
    const QCommandLineOption studentsOption(QStringLiteral("students"),
        QStringLiteral("Students at once, each count a run of each side (1 is always measured)."),
        QStringLiteral("list"), QStringLiteral("1,2,4,8"));
    const QCommandLineOption minutesOption(QStringLiteral("minutes"), QStringLiteral("Measured wall minutes per run."),
        QStringLiteral("m"), QStringLiteral("2"));
    const QCommandLineOption settleOption(QStringLiteral("settle"),
        QStringLiteral("Seconds between every student counting and the measurement."), QStringLiteral("sec"),
        QStringLiteral("20"));
    const QCommandLineOption startLimitOption(QStringLiteral("start-limit"),
        QStringLiteral("Seconds the students are given to start counting."), QStringLiteral("sec"),
        QStringLiteral("300"));
    parser.addOptions(
        {programOption, databaseOption, logOption, studentsOption, minutesOption, settleOption, startLimitOption});
    parser.process(app);

    Config config;
    config.program = parser.value(programOption);
    config.database = parser.value(databaseOption);
    config.logFolder = parser.value(logOption);
    config.minutes = std::max(0.1, parser.value(minutesOption).toDouble());
    config.settleSeconds = std::max(0, parser.value(settleOption).toInt());
    config.startLimitSeconds = std::max(10, parser.value(startLimitOption).toInt());
    std::set<int> counts {1};
    for (const QString &n : parser.value(studentsOption).split(QLatin1Char(','), Qt::SkipEmptyParts))
        counts.insert(std::clamp(n.toInt(), 1, 8));
    config.counts.assign(counts.begin(), counts.end());
    if (config.program.isEmpty() || config.database.isEmpty()) {
        std::fprintf(stderr, "bench_lanes: --program and --database are required (use bench/lanes)\n");
        return 2;
    }
    QDir().mkpath(config.logFolder);

    std::printf("Several students at once: %.1f measured wall minutes a run after %d s of settling; platform in "
                "real time; display %s; X server pid %d; load %s\n",
        config.minutes, config.settleSeconds, qgetenv("DISPLAY").constData(), int(ProcessTree::xServer()),
        qPrintable(loadAverage()));
    std::fflush(stdout);

    std::map<int, std::map<Side, Run>> runs;
    for (const int n : config.counts) {
        for (const Side side : {Side::Lanes, Side::Copies}) {
            const Run run = runOnce(config, side, n);
            QStringList credits;
            for (const double c : run.credit)
                credits << QString::number(c, 'f', 0);
            std::printf("N %d %-6s %s  started in %5.1f s  cpu %7.2f s in %5.1f s  %7.2f s/student-h  "
                        "PSS %7.1f MiB (%6.1f a student)  X %5.2f s  processes %d  windows minimised %d  "
                        "lane processes %d seen, %d alive  credit s [%s]  load %s%s%s\n",
                n, nameOf(side), run.ok ? "ok    " : "FAILED", run.startSeconds, run.cpu, run.wall,
                run.cpuPerStudentHour(), run.pssKiB / 1024.0, run.pssPerStudentMiB(), run.xCpu, run.processes,
                run.minimised, run.laneProcessesSeen, run.laneProcessesAlive,
                qPrintable(credits.join(QLatin1Char(' '))), qPrintable(loadAverage()),
                run.problem.isEmpty() ? "" : "\n  ", qPrintable(run.problem));
            std::fflush(stdout);
            runs[n][side] = run;
        }
    }

    // One student alone: the program with N = 1, its credit per wall second.
    const Run &alone = runs[1][Side::Lanes];
    const double aloneRate = alone.wall > 0 && !alone.credit.empty() ? alone.credit.front() / alone.wall : 0;
    const double cpuAlone = alone.cpuPerStudentHour();
    const auto against = [aloneRate](const Run &run) {
        std::vector<double> ratios;
        for (const double c : run.credit) {
            if (aloneRate > 0 && run.wall > 0)
                ratios.push_back(c / run.wall / aloneRate);
        }
        if (ratios.empty())
            return QStringLiteral("–");
        const Spread s = Spread::of(ratios);
        return QString::asprintf("%.2f (%.2f–%.2f)", s.median, s.min, s.max);
    };
    std::printf("\n| N | lanes: CPU per student-hour | N copies: CPU per student-hour | lanes against N = 1 | "
                "copies against N = 1 | memory per lane | memory per copy | credit per student against alone, "
                "lanes: median (min–max) | the same, copies |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const int n : config.counts) {
        const Run &lanes = runs[n][Side::Lanes];
        const Run &copies = runs[n][Side::Copies];
        const auto ratio = [cpuAlone](const Run &run) {
            return cpuAlone > 0 && run.cpuPerStudentHour() > 0 ? run.cpuPerStudentHour() / cpuAlone : -1;
        };
        std::printf("| %d | %s | %s | %s | %s | %s | %s | %s | %s |\n", n,
            qPrintable(figure(lanes.cpuPerStudentHour(), "%.1f s")),
            qPrintable(figure(copies.cpuPerStudentHour(), "%.1f s")), qPrintable(figure(ratio(lanes), "%.2f")),
            qPrintable(figure(ratio(copies), "%.2f")), qPrintable(figure(lanes.pssPerStudentMiB(), "%.1f MiB")),
            qPrintable(figure(copies.pssPerStudentMiB(), "%.1f MiB")), qPrintable(against(lanes)),
            qPrintable(against(copies)));
    }
    std::printf("\nOne student alone (the program, N = 1) was counted %.3f s of study a wall second.\n", aloneRate);
    std::printf("load average at the end %s\n", qPrintable(loadAverage()));
    return 0;
}
