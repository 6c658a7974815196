// The automatic course run end to end, against the strict simulated platform: the student logs
// in through the platform's form, enters the learning space (tab page 1, the course table in its
// first frame) and presses "自动换课"; nobody acts from then on. Each run ends with one of the
// three finishing actions: stop idling, close the program (the application's loop ends with
// status 0), or turn the computer off through a stand-in login manager on a private bus.

#include "StandInLogin.h"
#include "StudyRunFixture.h"
#include "WindowTestMain.h"
#include "app/MainWindow.h"
#include "app/StatusLine.h"
#include "base/UserTexts.h"
#include "browser/MessageBoxes.h"
#include "courses/CourseDialog.h"
#include "courses/CourseRun.h"
#include "study/LogindShutdown.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <optional>

using std::chrono::milliseconds;

namespace {

const QString kStopped = UserTexts::timeUsedUpStopped;
const QString kClosing = UserTexts::timeUsedUpClosing;
const QString kPoweringOff = UserTexts::timeUsedUpShuttingDown;

// The platform and the program at one scale: a minute of the platform is a second here.
constexpr double kSpeed = 60;

SimOptions platformOptions(int courses, int chapters, int finished)
{
    SimOptions options;
    options.speed = kSpeed;
    options.courses = courses;
    options.chapters = chapters;
    options.chapterMinutes = 10;
    options.finishedCourses = finished;
    return options;
}

QJsonObject studyOf(const QJsonObject &course) { return course[QStringLiteral("study")].toObject(); }
double ms(const QJsonObject &study, const char *name) { return study[QLatin1String(name)].toDouble(); }

// The courses as the platform had them before the run: which were finished.
struct Plan {
    QList<int> ticked;     // rows of the course list, from 0
    QList<int> toStudy;    // the ticked unfinished ones, in the order the run takes them
    QList<int> untouched;  // every other course: ticked finished, or not ticked
};

} // namespace

class TestCourseRunE2e : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBoxes::clearTestState(); }
    void cleanup() { MessageBoxes::clearTestState(); }
    void studiesTheTickedCoursesAndStopsIdling();
    void powersTheComputerOffAtTheEnd();
    void switchesIntoThePlayersOwnWindow();
    // Last: it runs the application's own loop to its end.
    void closesTheProgramAtTheEnd();

private:
    // Shows the program on the platform, logs in through the form and enters the learning space.
    static bool reachCourseTable(StudyRunFixture &run);
    // Starts the run on the given rows; true when exactly the notice was shown and the run has
    // said it started.
    static bool startRun(StudyRunFixture &run, const QList<int> &rows, int finishAction);
    static void checkStudied(StudyRunFixture &run, const Plan &plan, const QList<QJsonObject> &before);
};

bool TestCourseRunE2e::reachCourseTable(StudyRunFixture &run)
{
    return run.started && run.showOnHomePage() && run.logIn() && run.enterLearningSpace()
        && run.window().tabs().pageCount() == 2;
}

bool TestCourseRunE2e::startRun(StudyRunFixture &run, const QList<int> &rows, int finishAction)
{
    // Exactly one box, the notice before the run, and the run's own first word.
    return run.startRun(rows, finishAction) && MessageBoxes::shown().size() == 1
        && run.window().statusLine()->text() == UserTexts::autoRunStarted;
}

namespace {

QList<QJsonObject> coursesOf(const StudyRunFixture &run)
{
    QList<QJsonObject> courses;
    for (const QJsonValue &course : run.student()[QStringLiteral("courses")].toArray())
        courses << course.toObject();
    return courses;
}

// Ticks the finished course and every unfinished one but the middle one of them, which is left
// unticked between two ticked ones; the finished one is ticked so that the run must pass it by.
Plan planFor(const QList<QJsonObject> &courses, int unfinishedToStudy)
{
    Plan plan;
    QList<int> unfinished;
    for (int i = 0; i < courses.size(); ++i) {
        if (courses[i][QStringLiteral("finished")].toBool())
            plan.ticked << i;
        else
            unfinished << i;
    }
    for (int k = 0; k < unfinished.size(); ++k) {
        const bool skipped = unfinishedToStudy >= 2 && unfinished.size() > unfinishedToStudy && k == 1;
        if (!skipped && plan.toStudy.size() < unfinishedToStudy) {
            plan.ticked << unfinished[k];
            plan.toStudy << unfinished[k];
        }
    }
    std::sort(plan.ticked.begin(), plan.ticked.end());
    for (int i = 0; i < courses.size(); ++i) {
        if (!plan.toStudy.contains(i))
            plan.untouched << i;
    }
    return plan;
}

} // namespace

void TestCourseRunE2e::checkStudied(StudyRunFixture &run, const Plan &plan, const QList<QJsonObject> &before)
{
    // Nothing went wrong that the watchdogs had to mend.
    QVERIFY2(run.recoveries().isEmpty(), qPrintable(run.recoveries().join(QLatin1Char('|'))));
    const QList<QJsonObject> after = coursesOf(run);
    for (int row : plan.toStudy) {
        const QJsonObject &course = after[row];
        const QJsonObject study = studyOf(course);
        const double open = ms(study, "openMs");
        const double saved = ms(study, "savedMs");
        const double stalled = ms(study, "stalledMs");
        const double lost = ms(study, "lostMs");
        const double loading = ms(study, "waitingMs");
        qInfo("course %d %s: %s, credited %.0f s of %.0f s open (%.1f%%), stalled %.0f s, loading %.0f s, lost %.1f s",
              row + 1,
              qPrintable(course[QStringLiteral("name")].toString()),
              qPrintable(course[QStringLiteral("progress")].toString()), saved / 1000, open / 1000,
              open > 0 ? 100 * saved / open : 0.0, stalled / 1000, loading / 1000, lost / 1000);
        QVERIFY2(course[QStringLiteral("finished")].toBool(), qPrintable(course[QStringLiteral("progress")].toString()));
        QCOMPARE(course[QStringLiteral("progress")].toString(), QStringLiteral("已完成"));
        // How much of the open time was credited is a figure of the benchmarks (bench/endurance):
        // on a loaded machine page loads stretch the open time. Here: the course was studied, and
        // all of it was credited by saves.
        QVERIFY(open > 0);
        QCOMPARE(course[QStringLiteral("credited")].toDouble(), course[QStringLiteral("required")].toDouble());
    }
    // Passed by: neither opened nor credited anything, whether ticked (finished) or not.
    for (int row : plan.untouched) {
        const QJsonObject study = studyOf(after[row]);
        QCOMPARE(ms(study, "openMs"), 0.0);
        QCOMPARE(after[row][QStringLiteral("credited")].toDouble(), before[row][QStringLiteral("credited")].toDouble());
        QCOMPARE(after[row][QStringLiteral("progress")].toString(), before[row][QStringLiteral("progress")].toString());
    }
}

void TestCourseRunE2e::studiesTheTickedCoursesAndStopsIdling()
{
    const SimOptions options = platformOptions(4, 1, 1);
    StudyRunFixture run(options, StudyRunFixture::runTimings(options));
    QVERIFY(reachCourseTable(run));
    const QList<QJsonObject> before = coursesOf(run);
    const Plan plan = planFor(before, 2);
    QCOMPARE(plan.ticked.size(), 3);
    QCOMPARE(plan.toStudy.size(), 2);
    QCOMPARE(plan.untouched.size(), 2);

    QVERIFY(startRun(run, plan.ticked, 0));
    StudyState &state = run.fixture->pubdata.studyState();
    QCOMPARE(state.courseRow, plan.toStudy[0]);
    const int first = plan.toStudy[0] + 1;
    const int second = plan.toStudy[1] + 1;

    // One after the other: the second course has not been opened when the first is finished.
    QVERIFY2(waitUntil([&] { return run.course(first)[QStringLiteral("finished")].toBool(); }, 150000),
             qPrintable(run.course(first)[QStringLiteral("progress")].toString()));
    QCOMPARE(ms(studyOf(run.course(second)), "openMs"), 0.0);

    // The last ticked course finished: a tick of the run stops idling.
    QVERIFY2(waitUntil([&] { return !state.autoSwitchMode; }, 150000),
             qPrintable(run.course(second)[QStringLiteral("progress")].toString()));
    QCOMPARE(run.window().statusLine()->text(), kStopped);
    QVERIFY(run.window().statusLine()->isFailed());
    QCOMPARE(run.window().tabs().pageCount(), 1);
    QCOMPARE(state.courseRow, plan.toStudy[1]);
    QCOMPARE(run.fixture->shutdown.requests, 0);
    QVERIFY(run.window().isVisible());
    checkStudied(run, plan, before);
}

// A platform whose lectures load the player into the window its players have (a named window:
// no new window after the first), and whose last chapter offers no way on from its end box, so a
// finished course's player stays at its full clock: every course is studied one after the other,
// each player asked for once, and the finished course's player is left for the run, not reloaded.
void TestCourseRunE2e::switchesIntoThePlayersOwnWindow()
{
    SimOptions options = platformOptions(4, 1, 1);
    options.playerWindow = QStringLiteral("StudyPlayer");
    options.lastChapterWithoutNext = true;
    StudyRunFixture run(options, StudyRunFixture::runTimings(options));
    QVERIFY(reachCourseTable(run));
    const QList<QJsonObject> before = coursesOf(run);
    const Plan plan = planFor(before, 3);
    QCOMPARE(plan.toStudy.size(), 3);
    QSignalSpy opened(&run.fixture->automation->courseRun(), &CourseRun::courseOpened);
    QVERIFY(startRun(run, plan.ticked, 0));

    StudyState &state = run.fixture->pubdata.studyState();
    QVERIFY2(waitUntil([&] { return !state.autoSwitchMode; }, 300000), qPrintable(run.window().statusLine()->text()));
    QCOMPARE(run.window().statusLine()->text(), kStopped);
    checkStudied(run, plan, before);
    // In the order of the table, each once.
    QStringList names;
    for (const QList<QVariant> &signal : opened)
        names << signal.at(0).toString();
    QStringList expected;
    for (int row : plan.toStudy)
        expected << before[row][QStringLiteral("name")].toString();
    QCOMPARE(names, expected);
    for (int row : plan.toStudy) {
        const QJsonObject chapter
            = run.course(row + 1)[QStringLiteral("chapters")].toArray().first().toObject();
        QCOMPARE(chapter[QStringLiteral("playersOpened")].toInt(), 1);
    }
}

void TestCourseRunE2e::powersTheComputerOffAtTheEnd()
{
    PrivateBus bus;
    const QString problem = bus.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    StandInLogin login(bus.address(), QStringLiteral("stand-in-login"), StandInScript{QStringLiteral("yes")});
    QVERIFY(login.publish());
    const QString clientName = QStringLiteral("assistant");
    std::optional<LogindShutdown> shutdown;
    shutdown.emplace(QDBusConnection::connectToBus(bus.address(), clientName));
    {
        const SimOptions options = platformOptions(2, 1, 0);
        StudyRunFixture run(options, StudyRunFixture::runTimings(options), &*shutdown);
        QVERIFY(reachCourseTable(run));
        const QList<QJsonObject> before = coursesOf(run);
        const Plan plan = planFor(before, 1);
        QVERIFY(startRun(run, plan.ticked, 2));

        QVERIFY2(waitUntil([&] { return !login.manager().powerOffCalls().isEmpty(); }, 150000),
            qPrintable(run.window().statusLine()->text()));
        // Allowed without asking: powered off without interactive authorisation.
        QCOMPARE(login.manager().powerOffCalls().constFirst(), false);
        QVERIFY(login.manager().canPowerOffCalls() >= 1);
        QCOMPARE(run.window().statusLine()->text(), kPoweringOff);
        QCOMPARE(MessageBoxes::shown().size(), 1); // the notice only: no "Exit Error" box
        QCOMPARE(run.fixture->shutdown.requests, 0);
        checkStudied(run, plan, before);
    }
    shutdown.reset();
    QDBusConnection::disconnectFromBus(clientName);
}

void TestCourseRunE2e::closesTheProgramAtTheEnd()
{
    const SimOptions options = platformOptions(2, 1, 0);
    StudyRunFixture run(options, StudyRunFixture::runTimings(options));
    QVERIFY(reachCourseTable(run));
    const QList<QJsonObject> before = coursesOf(run);
    const Plan plan = planFor(before, 1);
    QVERIFY(startRun(run, plan.ticked, 1));

    // The program's own loop, as its entry point runs it: closing the main window must end it with
    // status 0. Should the window stay, the guard ends the loop with another status.
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&run] {
        // Says what kept the loop alive: the status line and every window still shown.
        qWarning("guard: status \"%s\"", qPrintable(run.window().statusLine()->text()));
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                qWarning("guard: visible %s \"%s\"", w->metaObject()->className(), qPrintable(w->windowTitle()));
        }
        QCoreApplication::exit(3);
    });
    guard.start(150000);
    const int status = QApplication::exec();
    guard.stop();

    QCOMPARE(status, 0);
    QVERIFY(!run.window().isVisible());
    QCOMPARE(run.window().statusLine()->text(), kClosing);
    QCOMPARE(run.fixture->shutdown.requests, 0);
    checkStudied(run, plan, before);
}

VARNELLE_WINDOW_TEST_MAIN(TestCourseRunE2e)
#include "tst_courserun_e2e.moc"
