// "排队挂机" with several students at once, end to end: the program the person sees starts its
// study lanes as programs of their own, each studying one student against the simulated platform
// in a browser of the student's own, and gives a lane that is free the next waiting student. The
// platform's books show every student's courses finished, each student's requests under their own
// session only, and the students counted at the same time; the computer's shutdown (recorded)
// comes once after the last lane.

#include "LaneRunFixture.h"
#include "WindowTestMain.h"
#include "app/LanePanel.h"
#include "app/MainWindow.h"

#include <QProcess>
#include <QTableWidget>

#include <csignal>
#include <map>

namespace {

constexpr double kSpeed = 60;
// Generous: a guard against a hang, not a measure of speed.
constexpr int kQueueLimitMs = 480000;

const QList<SimStudentAccount> kStudents {SimOptions::demoStudent(),
    {QStringLiteral("110101199202022345"), QStringLiteral("李小红"), QStringLiteral("pass-li")},
    {QStringLiteral("110101199303033456"), QStringLiteral("张大力"), QStringLiteral("pass-zhang")}};

// Each student has one course finished and one of a single chapter to study.
SimOptions laneOptions(double chapterMinutes)
{
    SimOptions options;
    options.speed = kSpeed;
    options.courses = 2;
    options.finishedCourses = 1;
    options.chapters = 1;
    options.chapterMinutes = chapterMinutes;
    options.students = kStudents;
    return options;
}

// The processes of the engine the lane's program runs its pages in, oldest first: its zygote forks
// every render process, so they are the children of the lane's children.
QList<qint64> renderProcesses(qint64 lane)
{
    struct Process {
        qint64 parent;
        qint64 started;
    };
    std::map<qint64, Process> all;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 19 && fields[0] != "Z")
            all[pid] = Process {fields[1].toLongLong(), fields[19].toLongLong()};
    }
    QList<std::pair<qint64, qint64>> found;
    for (const auto &[pid, process] : all) {
        const auto parent = all.find(process.parent);
        if (parent == all.end() || parent->second.parent != lane)
            continue;
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (command.open(QIODevice::ReadOnly) && command.readAll().contains("QtWebEngineProcess"))
            found.append({process.started, pid});
    }
    std::sort(found.begin(), found.end());
    QList<qint64> pids;
    for (const auto &[started, pid] : found)
        pids << pid;
    return pids;
}

// Whether the process has ended (a zombie nobody has reaped yet has).
bool gone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2).startsWith('Z');
}

int playersOpened(const QJsonObject &student)
{
    int opened = 0;
    for (const QJsonValue &course : student[QStringLiteral("courses")].toArray()) {
        for (const QJsonValue &chapter : course[QStringLiteral("chapters")].toArray())
            opened += chapter[QStringLiteral("playersOpened")].toInt();
    }
    return opened;
}

} // namespace

class TestLaneQueueE2e : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBoxes::clearTestState(); }
    void cleanup() { MessageBoxes::clearTestState(); }
    void studiesThreeStudentsAtOnce_data();
    void studiesThreeStudentsAtOnce();
    void givesTheNextStudentToTheLaneFreeFirst();
    void recoversALaneWhosePageOrProgramIsKilled();
    void takesUpTheLanesOfAKilledProgram();

private:
    // Every student's courses finished, under their own session only, and the shutdown once,
    // after the last lane's program had ended.
    static void checkAllStudied(const LaneRunFixture &run, const QList<int> &students);
};

void TestLaneQueueE2e::checkAllStudied(const LaneRunFixture &run, const QList<int> &students)
{
    for (const int k : students) {
        const QJsonObject student = run.student(k);
        const QString name = student[QStringLiteral("name")].toString();
        QVERIFY2(LaneRunFixture::allFinished(student), qPrintable(name));
        const QJsonObject crossings = student[QStringLiteral("sessionCrossings")].toObject();
        QCOMPARE(crossings.size(), 3);
        for (const QString &key : crossings.keys())
            QVERIFY2(crossings[key].toInt() == 0, qPrintable(name + QLatin1Char(' ') + key));
    }
    QCOMPARE(run.shutdown.requests, 1);
    QCOMPARE(run.finished.size(), 1);
    QCOMPARE(run.runningAtFinish, 0);
}

void TestLaneQueueE2e::studiesThreeStudentsAtOnce_data()
{
    QTest::addColumn<bool>("portal");
    QTest::newRow("the stand-in's pages") << false;
    // As portals have it: the learning space opens by itself after the login, lectures load into
    // the players' named window, the player shows its clock inline without a frame, a finished
    // course reads "100%".
    QTest::newRow("a portal's pages") << true;
}

void TestLaneQueueE2e::studiesThreeStudentsAtOnce()
{
    QFETCH(bool, portal);
    SimOptions options = laneOptions(20);
    if (portal) {
        options.spaceOpensItself = true;
        options.playerWindow = QStringLiteral("StudyPlayer");
        options.playerWithoutFrame = true;
        options.finishedAsPercent = true;
    }
    LaneRunFixture run(options, this);
    QVERIFY(run.ready);
    QVERIFY(run.storeStudents());
    QVERIFY(run.showOnHomePage());
    QString shot;
    const QString shots = qEnvironmentVariable("VARNELLE_SHOTS_DIR");
    LanePanel &panel = run.program->lanePanel();
    const auto allStudying = [&run] {
        const QList<LaneBoard::Row> rows = run.program->laneBoard().rows();
        return rows.size() == 3 && std::all_of(rows.cbegin(), rows.cend(), [](const LaneBoard::Row &row) {
            return row.state == LaneBoard::State::Studying && row.course > 0 && !row.progress.isEmpty()
                && row.progress != QStringLiteral("0%");
        });
    };
    // The window as the person finds it while the three study.
    QObject::connect(&run.program->laneBoard(), &LaneBoard::changed, this, [&] {
        if (!shot.isEmpty() || !allStudying())
            return;
        shot = panel.table()->item(0, LanePanel::StateColumn)->text();
        if (!portal && !shots.isEmpty() && QDir().mkpath(shots))
            run.window().grab().save(QDir(shots).filePath(QStringLiteral("lanes-during-queue.png")));
    });

    QVERIFY(run.startQueue(3));
    QVERIFY2(waitUntil([&] { return !run.finished.isEmpty(); }, kQueueLimitMs),
        qPrintable(run.window().statusLine()->text()));
    checkAllStudied(run, {0, 1, 2});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(shot, QStringLiteral("学习中"));
    // One lane each, started together, none started again, each ended after its ending.
    const QList<LaneRunFixture::Event> starts = run.eventsOf(LaneRunFixture::Event::Started);
    QCOMPARE(starts.size(), 3);
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(starts[k].lane, k + 1);
        QCOMPARE(starts[k].student, kStudents[k].name);
        QCOMPARE(run.events[k].kind, LaneRunFixture::Event::Started);
    }
    QCOMPARE(run.eventsOf(LaneRunFixture::Event::Told).size(), 3);
    const QList<LaneRunFixture::Event> ends = run.eventsOf(LaneRunFixture::Event::Ended);
    QCOMPARE(ends.size(), 3);
    for (const LaneRunFixture::Event &end : ends)
        QVERIFY(end.cleanly);
    run.sample();
    QVERIFY(run.countedTogether());
    // The board tells what each lane came to.
    QTableWidget *table = panel.table();
    QCOMPARE(table->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(table->item(row, LanePanel::StudentColumn)->text(), kStudents[row].name);
        QCOMPARE(table->item(row, LanePanel::StateColumn)->text(), QStringLiteral("已学完"));
    }
    KeptQueue kept;
    QCOMPARE(run.dbase().keptQueue().readKeptQueue(kept), Tdm_Dbase::KeptRunRead::NoRun);
    QCOMPARE(run.finished.constFirst(), QStringLiteral("排队挂机结束：共3名学员，学完3名，跳过0名。"));
}

// Two lanes, three students: the second student's password is turned down, so their lane is free
// long before the first student's course is over, and the third student studies in it.
void TestLaneQueueE2e::givesTheNextStudentToTheLaneFreeFirst()
{
    LaneRunFixture run(laneOptions(20), this);
    QVERIFY(run.ready);
    QVERIFY(run.storeStudents({1}));
    QVERIFY(run.showOnHomePage());
    QSignalSpy skipped(&run.lanes(), &LaneQueue::studentSkipped);

    QVERIFY(run.startQueue(2));
    QVERIFY2(waitUntil([&] { return !run.finished.isEmpty(); }, kQueueLimitMs),
        qPrintable(run.window().statusLine()->text()));
    checkAllStudied(run, {0, 2});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(skipped.size(), 1);
    QCOMPARE(skipped[0][0].toString(), kStudents[1].name);
    QVERIFY(run.student(1)[QStringLiteral("sessions")].toArray().isEmpty());

    QStringList told;
    for (const LaneRunFixture::Event &event : std::as_const(run.events))
        told
            << QStringLiteral("%1 %2 %3 %4").arg(int(event.kind)).arg(event.lane).arg(event.student).arg(event.cleanly);
    const QString order = told.join(QLatin1Char('|'));
    // The first ending told is the second lane's; the third student starts in that lane after it,
    // once its program has ended (no lane starts while its last program is still there).
    QList<LaneRunFixture::Event> starts = run.eventsOf(LaneRunFixture::Event::Started);
    QCOMPARE(starts.size(), 3);
    QCOMPARE(starts[0].lane, 1);
    QCOMPARE(starts[1].lane, 2);
    QCOMPARE(starts[2].lane, 2);
    QCOMPARE(starts[2].student, kStudents[2].name);
    const auto at = [&run](LaneRunFixture::Event::Kind kind, int lane) {
        for (int k = 0; k < run.events.size(); ++k) {
            if (run.events[k].kind == kind && run.events[k].lane == lane)
                return k;
        }
        return -1;
    };
    const QList<LaneRunFixture::Event> endings = run.eventsOf(LaneRunFixture::Event::Told);
    QCOMPARE(endings.size(), 3);
    QVERIFY2(endings[0].lane == 2 && endings[0].student == kStudents[1].name && !endings[0].cleanly, qPrintable(order));
    int third = -1;
    for (int k = 0; k < run.events.size(); ++k) {
        if (run.events[k].kind == LaneRunFixture::Event::Started && run.events[k].student == kStudents[2].name)
            third = k;
    }
    QVERIFY2(third > at(LaneRunFixture::Event::Told, 2), qPrintable(order));
    for (const LaneRunFixture::Event &start : std::as_const(starts))
        QVERIFY2(start.cleanly, qPrintable(order));
    for (const LaneRunFixture::Event &end : run.eventsOf(LaneRunFixture::Event::Ended))
        QVERIFY2(end.cleanly, qPrintable(order));
}

// While three students study, the first lane's player loses its render process and the second
// lane's program is killed: the first lane reopens its player, the queue starts the second lane
// again with its student, and the third lane studies on as if nothing had happened.
void TestLaneQueueE2e::recoversALaneWhosePageOrProgramIsKilled()
{
    LaneRunFixture run(laneOptions(40), this);
    QVERIFY(run.ready);
    QVERIFY(run.storeStudents());
    QVERIFY(run.showOnHomePage());
    QSignalSpy restarting(&run.lanes(), &LaneQueue::laneRestarting);
    QVERIFY(run.startQueue(3));
    QVERIFY2(waitUntil([&] { return run.counting(0, 60) && run.counting(1, 60) && run.counting(2, 60); }, 240000),
        qPrintable(run.window().statusLine()->text()));

    const QJsonObject untouched = run.student(2);
    const double countingSince = untouched[QStringLiteral("countingSince")].toDouble();
    const double killedAt = run.platform.state()[QStringLiteral("simSeconds")].toDouble();
    const int playersBefore = playersOpened(run.student(0));
    // The player opened last of the first lane's pages.
    const QList<qint64> renderers = renderProcesses(run.launcher->processId(1));
    QVERIFY(renderers.size() >= 2);
    QCOMPARE(::kill(pid_t(renderers.constLast()), SIGKILL), 0);
    QCOMPARE(::kill(pid_t(run.launcher->processId(2)), SIGKILL), 0);

    // The third student's counting goes on unbroken for ten minutes of the platform's time.
    QVERIFY(waitUntil(
        [&] {
            const QJsonObject s = run.student(2);
            return s[QStringLiteral("countingSince")].toDouble() != countingSince
                || s[QStringLiteral("lastCountedAt")].toDouble() >= killedAt + 600;
        },
        120000));
    QCOMPARE(run.student(2)[QStringLiteral("countingSince")].toDouble(), countingSince);

    QVERIFY2(waitUntil([&] { return !run.finished.isEmpty(); }, kQueueLimitMs),
        qPrintable(run.window().statusLine()->text()));
    checkAllStudied(run, {0, 1, 2});
    if (QTest::currentTestFailed())
        return;
    // The first lane opened its player anew, in the program it had: no lane of it started again.
    QVERIFY(playersOpened(run.student(0)) > playersBefore);
    const QList<LaneRunFixture::Event> starts = run.eventsOf(LaneRunFixture::Event::Started);
    QCOMPARE(starts.size(), 4);
    QCOMPARE(starts[3].lane, 2);
    QCOMPARE(starts[3].student, kStudents[1].name);
    QCOMPARE(restarting.size(), 1);
    QCOMPARE(restarting[0][0].toInt(), 2);
    QCOMPARE(restarting[0][1].toString(), kStudents[1].name);
    // The killed program's end was an unclean one; every other ended after its ending.
    const QList<LaneRunFixture::Event> ends = run.eventsOf(LaneRunFixture::Event::Ended);
    QCOMPARE(ends.size(), 4);
    QList<int> unclean;
    for (const LaneRunFixture::Event &end : ends) {
        if (!end.cleanly)
            unclean << end.lane;
    }
    QCOMPARE(unclean, QList<int> {2});
}

// The program that started three lanes is killed while they study: the lanes end with it, and the
// queue stays kept. The next program gives every student who was studying a lane again, and they
// all finish.
void TestLaneQueueE2e::takesUpTheLanesOfAKilledProgram()
{
    LaneRunFixture run(laneOptions(30), this);
    QVERIFY(run.ready);
    QVERIFY(run.storeStudents());
    QVERIFY(run.dbase().saveMainURL(run.platform.baseUrl().toString()));
    QProcess before;
    before.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    before.start(QDir(QStringLiteral(VARNELLE_TOOLS_DIR)).absoluteFilePath(QStringLiteral("../tests/lanes_program")),
        {QStringLiteral("--folder"), run.folder.path(), QStringLiteral("--keys"), run.keyFolder(),
            QStringLiteral("--speed"), QString::number(kSpeed), QStringLiteral("--lanes"), QStringLiteral("3")});
    QVERIFY(before.waitForStarted(20000));
    QList<qint64> lanePids;
    QStringList lines;
    QVERIFY2(waitUntil(
                 [&] {
                     while (before.canReadLine()) {
                         const QString line = QString::fromUtf8(before.readLine()).trimmed();
                         lines << line;
                         if (line.startsWith(QStringLiteral("lane ")))
                             lanePids << line.section(QLatin1Char(' '), 2, 2).toLongLong();
                     }
                     return lanePids.size() == 3 && run.counting(0, 60) && run.counting(1, 60) && run.counting(2, 60);
                 },
                 240000),
        qPrintable(lines.join(QLatin1Char('|'))));
    QCOMPARE(lines.constFirst(), QStringLiteral("queue started"));

    before.kill();
    QVERIFY(before.waitForFinished(20000));
    QVERIFY2(waitUntil([&] { return std::all_of(lanePids.cbegin(), lanePids.cend(), gone); }, 60000),
        "the lanes outlived the program that started them");
    KeptQueue kept;
    QCOMPARE(run.dbase().keptQueue().readKeptQueue(kept), Tdm_Dbase::KeptRunRead::Kept);
    QCOMPARE(kept.laneCount, 3);
    QCOMPARE(kept.students.size(), 3);
    for (const KeptQueue::Student &student : std::as_const(kept.students))
        QCOMPARE(student.state, KeptQueue::StudentState::Studying);
    for (int k = 0; k < 3; ++k)
        QVERIFY(!LaneRunFixture::allFinished(run.student(k)));

    // The next start takes the queue up as the program stands.
    QVERIFY(run.showOnHomePage());
    QVERIFY2(waitUntil([&] { return !run.finished.isEmpty(); }, kQueueLimitMs),
        qPrintable(run.window().statusLine()->text()));
    checkAllStudied(run, {0, 1, 2});
    if (QTest::currentTestFailed())
        return;
    const QList<LaneRunFixture::Event> starts = run.eventsOf(LaneRunFixture::Event::Started);
    QCOMPARE(starts.size(), 3);
    QStringList studied;
    for (const LaneRunFixture::Event &start : starts)
        studied << start.student;
    studied.sort();
    QStringList names {kStudents[0].name, kStudents[1].name, kStudents[2].name};
    names.sort();
    QCOMPARE(studied, names);
    QCOMPARE(run.dbase().keptQueue().readKeptQueue(kept), Tdm_Dbase::KeptRunRead::NoRun);
}

VARNELLE_WINDOW_TEST_MAIN(TestLaneQueueE2e)
#include "tst_lanequeue_e2e.moc"
