// The endurance run: a scaled working day of unattended study over six courses, with the faults of
// the simulated platform switched on at realistic rates, the main window minimised throughout.
//
// The platform runs in this process at --speed; endurance_program (the program, its timings sped
// up alike) runs in a session of its own and starts the automatic run over every course. The
// courses are cut so that studying them all takes --hours of study time. Along the run this
// harness switches the faults on and off through the platform's control endpoint, by name, at
// their scaled hours; a name the platform does not know is reported as "skipped: not available".
// Besides the platform's own faults it ends the player's render process once (SIGKILL).
//
// It prints, per course, the study time credited over the wall time the course was being studied
// (and over the wall time less page loads, which the speed-up stretches into simulated minutes a
// real platform does not have), the program's memory (PSS of all its processes) six times a scaled hour,
// crashes (the program ended by itself), hangs (no keep-alive tick ended for --hang-limit seconds),
// lost progress (study time the platform counted but never credited), and, under the sanitizers,
// the errors they reported in the program's log. Then the platform's books per course and for the
// whole run: the wall time split into credited, unsaved, lost and not played (the study clock did
// not run), the lost minutes by what the platform saw take them, and the minutes not played by why
// the clock stood (a player open but not counting, or none counting), with the platform's counts of
// logins, session ends and closed players, so that a missed goal shows where the time went.
//
// Run: bench/endurance [--hours H] [--speed S] [--fault NAME[=VALUE]@FROM[-TO]] [--without NAME]
//      bench/endurance --sanitize (the same, shorter, built with the sanitizers)

#include "BenchWait.h"
#include "ProcessTree.h"
#include "ProgramUnderTest.h"
#include "SimPlatform.h"
#include "Spread.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <signal.h>
#include <vector>

namespace {

// One fault of the plan. An option is switched on at `from` and back to `off` at `to` (never when
// to is negative); an action is asked for once at `from`; the render-process death is this
// harness's own doing.
struct Fault {
    enum class Kind { Option, Action, RenderProcess };
    Kind kind = Kind::Option;
    QString name;
    QString value;
    QString off;
    double from = 0;
    double to = -1;
    bool on = false;
    bool done = false;
};

// The plan at realistic rates over a working day of `hours`, each fault at its share of the day.
// A knob the platform does not know is skipped with a line that says so. Uncredited progress is
// not in it: it credits nothing by design, which is not what this run measures.
std::vector<Fault> defaultPlan(double hours)
{
    auto at = [hours](double share) { return share * hours; };
    // Slow pages: four seconds of the platform's time. The program's waits (3 to 10 s in real use)
    // shrink by the speed as the platform's clock runs faster by it, so a slow page has to be slow
    // in the platform's time too: four seconds, which those waits cover at real speed as they would
    // on the real platform. A delay of real seconds would be minutes of the platform's time at
    // speed 60, longer than any of the program's waits: a cost no real platform has.
    const QString slow = QStringLiteral("4000");
    using K = Fault::Kind;
    return {
        // Every player's clock stops 45 study minutes after it opened, until it is reloaded.
        {K::Option, QStringLiteral("stall-after"), QStringLiteral("2700"), QStringLiteral("0"), at(0.05), at(0.95)},
        {K::Option, QStringLiteral("alert-on-save"), QStringLiteral("on"), QStringLiteral("off"), at(0.10), at(0.35)},
        {K::Option, QStringLiteral("alert-in-save-click"), QStringLiteral("on"), QStringLiteral("off"), at(0.35),
            at(0.50)},
        {K::Option, QStringLiteral("confirm-on-close"), QStringLiteral("on"), QStringLiteral("off"), at(0.20),
            at(0.80)},
        {K::Option, QStringLiteral("confirm-at-chapter-end"), QStringLiteral("on"), QStringLiteral("off"), at(0.25),
            at(0.75)},
        {K::Option, QStringLiteral("slow-ms"), slow, QStringLiteral("0"), at(0.45), at(0.60)},
        {K::Action, QStringLiteral("expire"), {}, {}, at(0.55)},
        {K::RenderProcess, QStringLiteral("render-process-death"), {}, {}, at(0.68)},
        // Each strikes the next player that opens, once: two study minutes after it opened it stops
        // answering; later, ten minutes after it opened, the platform closes it.
        {K::Option, QStringLiteral("player-hang"), QStringLiteral("120"), QStringLiteral("0"), at(0.80)},
        {K::Option, QStringLiteral("player-close"), QStringLiteral("600"), QStringLiteral("0"), at(0.86)},
    };
}

// NAME[=VALUE]@FROM[-TO], hours; "action:NAME@FROM" for an action.
std::optional<Fault> parseFault(const QString &text)
{
    Fault f;
    QString spec = text;
    if (spec.startsWith(QLatin1String("action:"))) {
        f.kind = Fault::Kind::Action;
        spec = spec.mid(7);
    }
    const QString what = spec.section(QLatin1Char('@'), 0, 0);
    const QString when = spec.section(QLatin1Char('@'), 1);
    f.name = what.section(QLatin1Char('='), 0, 0);
    f.value = what.contains(QLatin1Char('=')) ? what.section(QLatin1Char('='), 1) : QStringLiteral("on");
    f.off = QStringLiteral("off");
    bool ok = false;
    f.from = when.section(QLatin1Char('-'), 0, 0).toDouble(&ok);
    if (!ok || f.name.isEmpty())
        return std::nullopt;
    if (when.contains(QLatin1Char('-')))
        f.to = when.section(QLatin1Char('-'), 1).toDouble(&ok);
    return ok ? std::optional<Fault>(f) : std::nullopt;
}

// Asks the platform's control endpoint, on the control port that no network fault touches; empty
// when it took the request, else what it said.
QString control(QNetworkAccessManager &network, const SimPlatform &platform, const QUrlQuery &query)
{
    QUrl url = platform.controlUrl(QStringLiteral("/__sim/control"));
    url.setQuery(query);
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    QString problem;
    if (!reply->isFinished()) {
        problem = QStringLiteral("no answer");
    } else {
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        QStringList errors;
        for (const QJsonValue &e : answer[QStringLiteral("errors")].toArray())
            errors << e.toString();
        if (!errors.isEmpty())
            problem = errors.join(QStringLiteral("; "));
        else if (reply->error() != QNetworkReply::NoError)
            problem = reply->errorString();
    }
    reply->abort();
    reply->deleteLater();
    return problem;
}

struct CourseWatch {
    QString name;
    double openedAt = -1; // simulated seconds, when the platform served its first player
    double finishedAt = -1; // simulated seconds, when it first read finished
    QJsonObject atFinish; // the course in the state view then, for books that end with the span
};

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

double ms(const QJsonObject &study, const char *name)
{
    return study[QLatin1String(name)].toDouble();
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
    {"stoppedReporting", "silent", "the player stopped reporting (hung page, dead render process)"},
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

// One row of the books: wall minutes, then played, credited, unsaved and lost minutes as the
// platform booked them, what of the wall the study clock did not run, and the lost by cause.
void printBooks(const char *label, double wallMinutes, const QJsonObject &books)
{
    auto minutes = [&books](const char *key) { return books[QLatin1String(key)].toDouble(); };
    const double played = minutes("playedMinutes");
    std::printf("%-4s %8.1f %8.1f %8.1f %8.1f %8.2f %10.1f |", label, wallMinutes, played, minutes("creditedMinutes"),
        minutes("unsavedMinutes"), minutes("lostMinutes"), wallMinutes - played);
    const QJsonObject by = books[QLatin1String("lostMinutesBy")].toObject();
    for (const Column &column : kLossColumns)
        std::printf(" %8.2f", by[QLatin1String(column.key)].toDouble());
    std::printf("\n");
}

// One row of where the wall minutes not played went: an open player's reasons not to count, and
// the rest, when no player was counting.
void printIdle(const char *label, double wallMinutes, const QJsonObject &books, const QJsonObject &study)
{
    const double notPlayed = wallMinutes - books[QLatin1String("playedMinutes")].toDouble();
    double open = 0;
    std::printf("%-4s %10.1f |", label, notPlayed);
    for (const Column &column : kIdleColumns) {
        const double minutes = ms(study, column.key) / 60000;
        open += minutes;
        std::printf(" %8.1f", minutes);
    }
    std::printf(" %10.1f\n", notPlayed - open);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A scaled working day of unattended study with faults."));
    parser.addHelpOption();
    const QCommandLineOption programOption(
        QStringLiteral("program"), QStringLiteral("endurance_program."), QStringLiteral("path"));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"), QStringLiteral("A fresh dbase.kvq to copy."), QStringLiteral("path"));
    const QCommandLineOption logOption(QStringLiteral("logs"), QStringLiteral("Folder for the program's log."),
        QStringLiteral("path"), QDir::tempPath());
    const QCommandLineOption hoursOption(
        QStringLiteral("hours"), QStringLiteral("Scaled hours of study."), QStringLiteral("h"), QStringLiteral("8"));
    // Speed 30: the engine's own answer times, which no speed-up shortens (a hung page costs one
    // page-script limit and one last look, six real seconds), stay at a few simulated minutes per
    // fault, and a page load of a tenth of a second at three simulated seconds.
    const QCommandLineOption speedOption(QStringLiteral("speed"), QStringLiteral("Speed of the platform and program."),
        QStringLiteral("s"), QStringLiteral("30"));
    const QCommandLineOption coursesOption(
        QStringLiteral("courses"), QStringLiteral("Courses."), QStringLiteral("n"), QStringLiteral("6"));
    const QCommandLineOption hangOption(QStringLiteral("hang-limit"),
        QStringLiteral("Seconds without an ended keep-alive tick that count as a hang."), QStringLiteral("sec"),
        QStringLiteral("60"));
    const QCommandLineOption faultOption(QStringLiteral("fault"),
        QStringLiteral("One more fault: NAME[=VALUE]@FROM[-TO] in scaled hours, or "
                       "action:NAME@AT."),
        QStringLiteral("spec"));
    const QCommandLineOption withoutOption(
        QStringLiteral("without"), QStringLiteral("Leave this fault out."), QStringLiteral("name"));
    parser.addOptions({programOption, databaseOption, logOption, hoursOption, speedOption, coursesOption, hangOption,
        faultOption, withoutOption});
    parser.process(app);

    const double hours = std::max(0.1, parser.value(hoursOption).toDouble());
    const double speed = std::clamp(parser.value(speedOption).toDouble(), 1.0, 1000.0);
    const int courseCount = std::clamp(parser.value(coursesOption).toInt(), 1, 20);
    const int hangLimitMs = std::max(5, parser.value(hangOption).toInt()) * 1000;
    const QString logFolder = parser.value(logOption);
    if (parser.value(programOption).isEmpty() || parser.value(databaseOption).isEmpty()) {
        std::fprintf(stderr, "bench_endurance: --program and --database are required (use bench/endurance)\n");
        return 2;
    }
    QDir().mkpath(logFolder);

    std::vector<Fault> plan = defaultPlan(hours);
    for (const QString &spec : parser.values(faultOption)) {
        const std::optional<Fault> f = parseFault(spec);
        if (!f) {
            std::fprintf(stderr, "bench_endurance: --fault %s: expected NAME[=VALUE]@FROM[-TO]\n", qPrintable(spec));
            return 2;
        }
        plan.push_back(*f);
    }
    const QStringList without = parser.values(withoutOption);
    std::erase_if(plan, [&](const Fault &f) { return without.contains(f.name); });

    // The courses: four chapters each, cut so that all of them together take `hours` of study.
    SimOptions options;
    options.speed = speed;
    options.courses = courseCount;
    options.chapters = 4;
    options.chapterMinutes = hours * 60.0 / (courseCount * options.chapters);
    SimPlatform platform(options);
    if (!platform.start()) {
        std::fprintf(stderr, "bench_endurance: the simulated platform did not start\n");
        return 1;
    }
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);

    std::printf("endurance: %.2f scaled hours over %d courses (%d chapters of %.1f min), speed %g (%.1f wall minutes "
                "of study), window minimised; load average %s\n",
        hours, courseCount, options.chapters, options.chapterMinutes, speed, hours * 60.0 / speed,
        qPrintable(loadAverage()));
    for (Fault &f : plan) {
        if (f.kind == Fault::Kind::Option && !SimOptions::runtimeNames().contains(f.name)) {
            std::printf("fault %-24s skipped: not available\n", qPrintable(f.name));
            f.done = true;
        } else {
            std::printf("fault %-24s %s at %.2f h%s\n", qPrintable(f.name),
                qPrintable(f.value.isEmpty() ? QStringLiteral("once") : f.value), f.from,
                f.to >= 0 ? qPrintable(QStringLiteral(" until %1 h").arg(f.to, 0, 'f', 2)) : "");
        }
    }
    std::fflush(stdout);

    const QString logFile = logFolder + QStringLiteral("/endurance-program.log");
    ProgramUnderTest program(parser.value(programOption), logFile);
    const QString folder = program.prepareFolder(parser.value(databaseOption));
    const SimStudentAccount student = SimOptions::demoStudent();
    if (folder.isEmpty()
        || !program.start({QStringLiteral("--login"), platform.loginUrl().toString(), QStringLiteral("--student"),
            QStringList {student.id, student.name, student.password}.join(QLatin1Char(',')), QStringLiteral("--folder"),
            folder, QStringLiteral("--speed"), QString::number(speed)})) {
        std::fprintf(stderr, "bench_endurance: the program did not start\n");
        return 1;
    }
    if (!program.waitForLine(QStringLiteral("run started"), 300000)) {
        std::printf("the automatic run did not start (see %s)\n", qPrintable(logFile));
        program.stop();
        return 1;
    }

    // The run from here: the platform's clock is the study's, the program's ticks its pulse.
    QElapsedTimer wall;
    wall.start();
    const double simStart = platform.state()[QStringLiteral("simSeconds")].toDouble();
    qint64 lastTickMs = program.elapsedMs();
    qint64 longestGapMs = 0;
    int hangs = 0;
    bool inHang = false;
    pid_t playerRenderer = 0; // as the program last told it
    QObject::connect(&program, &ProgramUnderTest::lineRead, &program, [&](const ProgramUnderTest::Line &line) {
        if (line.text.startsWith(QLatin1String("renderer "))) {
            playerRenderer = pid_t(line.text.mid(9).toInt());
        } else if (line.text == QLatin1String("tick")) {
            longestGapMs = std::max(longestGapMs, line.atMs - lastTickMs);
            lastTickMs = line.atMs;
            inHang = false;
        } else if (line.text.startsWith(QLatin1String("journal")) || line.text.startsWith(QLatin1String("finished"))) {
            std::printf("  %6.2f h  %s\n", double(wall.elapsed()) * speed / 3.6e6, qPrintable(line.text));
            std::fflush(stdout);
        }
    });

    std::vector<CourseWatch> watch(static_cast<size_t>(courseCount));
    // The program's memory six times a scaled hour: a single look lands on whatever render
    // processes are open at that moment (a player being replaced has two for a while), so an hour
    // is told by the median of its looks.
    struct MemoryLook {
        double hour;
        double mib;
    };
    std::vector<MemoryLook> memoryLooks;
    constexpr double kLooksPerHour = 6;
    const qint64 limitMs = qint64(hours * 1.5 * 3.6e6 / speed); // room for what the faults cost
    bool allFinished = false;
    while (wall.elapsed() < limitMs && program.running() && !allFinished) {
        BenchWait::pump(250);
        const double hour = double(wall.elapsed()) * speed / 3.6e6;
        const QJsonObject state = platform.state();
        const double now = state[QStringLiteral("simSeconds")].toDouble() - simStart;
        const QJsonArray courses
            = state[QStringLiteral("students")].toArray()[0].toObject()[QStringLiteral("courses")].toArray();
        allFinished = true;
        for (int c = 0; c < courseCount && c < courses.size(); ++c) {
            const QJsonObject course = courses[c].toObject();
            CourseWatch &w = watch[size_t(c)];
            w.name = course[QStringLiteral("name")].toString();
            // The first player's open time, seen at a poll, dates its page back to when it was
            // served rather than to the poll, which can come a quarter of a second (15 simulated
            // seconds at speed 60) later.
            const double openSeconds = ms(course[QStringLiteral("study")].toObject(), "openMs") / 1000;
            if (w.openedAt < 0 && openSeconds > 0)
                w.openedAt = std::max(0.0, now - openSeconds);
            if (w.finishedAt < 0 && course[QStringLiteral("finished")].toBool()) {
                w.finishedAt = now;
                w.atFinish = course;
            }
            allFinished = allFinished && w.finishedAt >= 0;
        }
        if (double(memoryLooks.size()) < std::floor(hour * kLooksPerHour)) {
            memoryLooks.push_back({hour, double(ProcessTree::groupPssKiB(program.pid(), true)) / 1024});
            std::printf("  %6.2f h  memory %.1f MiB (PSS, the program and its helpers); load average %s\n", hour,
                memoryLooks.back().mib, qPrintable(loadAverage()));
            std::fflush(stdout);
        }
        if (!inHang && program.elapsedMs() - lastTickMs > hangLimitMs) {
            inHang = true;
            ++hangs;
            std::printf("  %6.2f h  HANG: no keep-alive tick has ended for %d s\n", hour, hangLimitMs / 1000);
        }
        for (Fault &f : plan) {
            if (!f.done && !f.on && hour >= f.from) {
                f.on = true;
                QString problem;
                if (f.kind == Fault::Kind::RenderProcess) {
                    if (playerRenderer == 0 || ::kill(playerRenderer, SIGKILL) != 0)
                        problem = QStringLiteral("no player's render process to end");
                } else {
                    QUrlQuery query;
                    if (f.kind == Fault::Kind::Action)
                        query.addQueryItem(QStringLiteral("action"), f.name);
                    else
                        query.addQueryItem(f.name, f.value);
                    problem = control(network, platform, query);
                }
                if (problem.isEmpty()) {
                    std::printf("  %6.2f h  fault on: %s%s\n", hour, qPrintable(f.name),
                        f.value.isEmpty() ? "" : qPrintable(QLatin1Char('=') + f.value));
                } else {
                    // The platform refuses a name it does not know: a fault it does not have yet.
                    std::printf("  %6.2f h  fault %s %s (%s)\n", hour, qPrintable(f.name),
                        f.kind == Fault::Kind::RenderProcess ? "not made" : "skipped: not available",
                        qPrintable(problem));
                    f.done = true;
                }
                if (f.kind != Fault::Kind::Option || f.to < 0)
                    f.done = true;
            } else if (!f.done && f.on && f.to >= 0 && hour >= f.to) {
                QUrlQuery query;
                query.addQueryItem(f.name, f.off);
                const QString problem = control(network, platform, query);
                std::printf("  %6.2f h  fault off: %s%s\n", hour, qPrintable(f.name),
                    problem.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + problem + QLatin1Char(')')));
                f.done = true;
            }
        }
        std::fflush(stdout);
    }
    const double wallHours = double(wall.elapsed()) * speed / 3.6e6;
    const bool crashed = program.endedByItself();
    const bool crashedBySignal = program.endedBySignal();
    const int exitCode = program.exitCode();
    if (program.running())
        memoryLooks.push_back({wallHours, double(ProcessTree::groupPssKiB(program.pid(), true)) / 1024});
    program.stop();

    // The figures.
    const QJsonObject state = platform.state();
    const double simEnd = state[QStringLiteral("simSeconds")].toDouble() - simStart;
    const QJsonArray courses
        = state[QStringLiteral("students")].toArray()[0].toObject()[QStringLiteral("courses")].toArray();
    std::printf("\nendurance results after %.2f scaled hours (%.1f wall minutes); load average %s\n", wallHours,
        double(wall.elapsed()) / 60000.0, qPrintable(loadAverage()));
    std::printf("%-4s %-28s %-8s %10s %10s %8s %12s %10s\n", "", "course", "progress", "credited", "wall", "ratio",
        "w/o loads", "lost");
    double creditedTotal = 0;
    double lostTotal = 0;
    double worstRatio = 1e9;
    std::vector<double> spans; // simulated seconds each course was being studied
    for (int c = 0; c < courseCount && c < courses.size(); ++c) {
        const QJsonObject course = courses[c].toObject();
        const QJsonObject study = course[QStringLiteral("study")].toObject();
        const CourseWatch &w = watch[size_t(c)];
        const double credited = ms(study, "savedMs") / 1000;
        const double loading = ms(study, "waitingMs") / 1000;
        const double lost = ms(study, "lostMs") / 1000;
        const double span = w.openedAt < 0 ? 0 : (w.finishedAt >= 0 ? w.finishedAt : simEnd) - w.openedAt;
        const double ratio = span > 0 ? credited / span : 0;
        const double ratioWithoutLoads = span - loading > 0 ? credited / (span - loading) : 0;
        creditedTotal += credited;
        lostTotal += lost;
        spans.push_back(span);
        if (span > 0)
            worstRatio = std::min(worstRatio, ratio);
        std::printf("%-4d %-28s %-8s %8.1f m %8.1f m %8.3f %12.3f %8.1f s\n", c + 1, qPrintable(w.name.left(28)),
            qPrintable(course[QStringLiteral("progress")].toString()), credited / 60, span / 60, ratio,
            ratioWithoutLoads, lost);
    }
    const double overallRatio = simEnd > 0 ? creditedTotal / simEnd : 0.0;
    std::printf("all courses: credited %.1f min over %.1f min of the run = %.3f\n", creditedTotal / 60, simEnd / 60,
        overallRatio);

    std::printf("\nthe platform's books (simulated minutes): wall = credited + unsaved + lost + not played\n");
    std::printf("%-4s %8s %8s %8s %8s %8s %10s |", "", "wall", "played", "credited", "unsaved", "lost", "not played");
    for (const Column &column : kLossColumns)
        std::printf(" %8s", column.head);
    std::printf("\n");
    // A finished course's books as they stood at its finish, where its wall time ends: the last
    // player stays open a little longer, its chapter full.
    auto booked = [&](int c) {
        const QJsonObject &atFinish = watch[size_t(c)].atFinish;
        return atFinish.isEmpty() ? courses[c].toObject() : atFinish;
    };
    for (int c = 0; c < courseCount && c < courses.size(); ++c) {
        const QJsonObject books = booked(c)[QStringLiteral("books")].toObject();
        printBooks(qPrintable(QString::number(c + 1)), spans[size_t(c)] / 60, books);
    }
    printBooks("all", simEnd / 60,
        state[QStringLiteral("students")].toArray()[0].toObject()[QStringLiteral("books")].toObject());
    printLegend("lost by cause:", kLossColumns);

    std::printf("\nnot played (simulated minutes): a player open but not counting, or no player counting\n");
    std::printf("%-4s %10s |", "", "not played");
    for (const Column &column : kIdleColumns)
        std::printf(" %8s", column.head);
    std::printf(" %10s\n", "no player");
    for (int c = 0; c < courseCount && c < courses.size(); ++c) {
        const QJsonObject course = booked(c);
        printIdle(qPrintable(QString::number(c + 1)), spans[size_t(c)] / 60, course[QStringLiteral("books")].toObject(),
            course[QStringLiteral("study")].toObject());
    }
    const QJsonObject me = state[QStringLiteral("students")].toArray()[0].toObject();
    printIdle("all", simEnd / 60, me[QStringLiteral("books")].toObject(), me[QStringLiteral("study")].toObject());
    printLegend("a player open but not counting:", kIdleColumns);
    std::printf("  %-9s the rest: none open (a login, a course page, between two players), or one that had\n"
                "            stopped reporting, until it was replaced\n",
        "no player");
    const QJsonObject counted = state[QStringLiteral("counters")].toObject();
    auto count = [&counted](const char *key) { return counted[QLatin1String(key)].toInt(); };
    std::printf("platform: logins %d (failed %d), session ends %d, players opened %d, closed by the platform %d, "
                "dropped %d, saves refused %d\n\n",
        count("logins"), count("failedLogins"), count("expiries"), count("playersOpened"), count("playersClosed"),
        count("playersDropped"), count("uncreditedSaves"));
    // The median of the looks in [from, to) scaled hours; 0 when there were none.
    const auto medianMiB = [&memoryLooks](double from, double to) {
        std::vector<double> in;
        for (const MemoryLook &look : memoryLooks) {
            if (look.hour >= from && look.hour < to)
                in.push_back(look.mib);
        }
        if (in.empty())
            return 0.0;
        std::sort(in.begin(), in.end());
        return in.size() % 2 ? in[in.size() / 2] : (in[in.size() / 2 - 1] + in[in.size() / 2]) / 2;
    };
    std::printf("memory, median of each scaled hour (MiB):");
    for (int h = 0; h < int(std::ceil(wallHours)); ++h)
        std::printf(" %.1f", medianMiB(h, h + 1));
    double highest = 0;
    double lowest = memoryLooks.empty() ? 0 : memoryLooks.front().mib;
    for (const MemoryLook &look : memoryLooks) {
        highest = std::max(highest, look.mib);
        lowest = std::min(lowest, look.mib);
    }
    const double firstHour = medianMiB(0, 1);
    const double lastHour = medianMiB(std::max(0.0, wallHours - 1), wallHours + 1);
    const double growth = firstHour > 0 ? lastHour / firstHour : 1.0;
    std::printf("\nmemory looks: %zu, lowest %.1f MiB, highest %.1f MiB, the last look %.1f MiB\n", memoryLooks.size(),
        lowest, highest, memoryLooks.empty() ? 0.0 : memoryLooks.back().mib);
    std::printf("memory in the last scaled hour over the first (medians): %.3f\n", growth);
    std::printf("crashes: %d%s\n", crashed ? 1 : 0,
        crashed ? qPrintable(crashedBySignal ? QStringLiteral(" (ended by a signal)")
                                             : QStringLiteral(" (ended with code %1)").arg(exitCode))
                : "");
    std::printf(
        "hangs: %d (longest gap between two ended keep-alive ticks %.1f s)\n", hangs, double(longestGapMs) / 1000);
    std::printf("lost progress: %.1f s of counted study never credited\n", lostTotal);
    const int sanitizer = sanitizerErrors(logFile);
    std::printf("sanitizer errors in the program's log: %d\n", sanitizer);
    std::printf("all courses finished: %s\n", allFinished ? "yes" : "no");
    std::printf("goals: credited/wall >= 0.97 over the run %s, >= 0.95 per course %s; memory within 10%% %s; no "
                "crash %s; no hang %s\n",
        overallRatio >= 0.97 ? "met" : "MISSED", worstRatio >= 0.95 ? "met" : "MISSED",
        growth <= 1.10 ? "met" : "MISSED", crashed ? "MISSED" : "met", hangs == 0 ? "met" : "MISSED");
    std::printf("load average at the end %s\n", qPrintable(loadAverage()));
    return (crashed || hangs > 0 || sanitizer > 0) ? 1 : 0;
}
