// The automatic course run against a platform whose pages fail the way they do when nobody is at
// the computer: a player that stops answering, a player window the platform closes, a course whose
// progress the platform no longer credits, and a course-selection page that stops answering. Each
// time some part of the program must notice and bring the course back to being credited.

#include "StudyRunFixture.h"
#include "WindowTestMain.h"
#include "app/MainWindow.h"
#include "base/UserTexts.h"
#include "browser/MessageBoxes.h"
#include "courses/CourseDialog.h"
#include "courses/CourseRun.h"
#include "courses/CourseWatchdog.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include <algorithm>

using std::chrono::milliseconds;

namespace {

const QString kPlayerHung = UserTexts::playerHungRestarted;
const QString kSelectionHung = QStringLiteral("第一页面长时间没有响应，已结束其进程并重新打开页面。");
const QString kNoGrowth = UserTexts::progressStalledReopening;

// A minute of the platform is a second here.
constexpr double kSpeed = 60;

SimOptions platformOptions(int chapters, double chapterMinutes)
{
    SimOptions options;
    options.speed = kSpeed;
    options.courses = 2;
    options.chapters = chapters;
    options.chapterMinutes = chapterMinutes;
    return options;
}

double credited(const StudyRunFixture &run, int course)
{
    return run.course(course)[QStringLiteral("credited")].toDouble();
}

int counter(const StudyRunFixture &run, const char *name)
{
    return run.platform.state()[QStringLiteral("counters")].toObject()[QLatin1String(name)].toInt();
}

// Logs in through the platform's form, enters the learning space and starts the run on the first
// course, finishing with "停止挂机"; true once the run is under way.
bool startRunOnFirstCourse(StudyRunFixture &run)
{
    if (!run.started || !run.showOnHomePage() || !run.logIn() || !run.enterLearningSpace())
        return false;
    return run.startRun({0}, 0)
        && waitUntil(
            [&] { return run.window().tabs().pageCount() == 2 && run.window().tabs().tabView(1)->isComplete(); },
            20000);
}

} // namespace

class TestRunRecoveriesE2e : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBoxes::clearTestState(); }
    void cleanup() { MessageBoxes::clearTestState(); }
    void hungPlayerIsEndedAndStudyGoesOn();
    void closedPlayerWindowIsCreditedAgain_data();
    void closedPlayerWindowIsCreditedAgain();
    void uncreditedCourseIsOpenedAgain();
    void hungSelectionPageIsEndedDuringTheRun();
};

void TestRunRecoveriesE2e::hungPlayerIsEndedAndStudyGoesOn()
{
    SimOptions options = platformOptions(1, 12);
    options.playerHangSeconds = 120; // two real seconds after the first player opened
    StudyRunFixture run(options, StudyRunFixture::runTimings(options));
    QVERIFY(startRunOnFirstCourse(run));

    QVERIFY2(waitUntil([&] { return run.recoveries().contains(kPlayerHung); }, 60000),
        qPrintable(run.recoveries().join(QLatin1Char('|'))));
    QCOMPARE(counter(run, "playerHangs"), 1);
    // The platform lost the hung player's unsaved time; the reloaded player studies the course to
    // its end.
    QVERIFY2(waitUntil([&] { return run.course(1)[QStringLiteral("finished")].toBool(); }, 150000),
        qPrintable(run.course(1)[QStringLiteral("progress")].toString()));
    QCOMPARE(run.recoveries().count(kPlayerHung), 1);
    qInfo("recoveries: %s", qPrintable(run.recoveries().join(QLatin1Char('|'))));
}

void TestRunRecoveriesE2e::closedPlayerWindowIsCreditedAgain_data()
{
    QTest::addColumn<bool>("playerInFront");
    // The program keeps the page of the tab in front, tab page 1 behind tab page 0 is closed;
    // either way the course watchdog opens the course again at once.
    QTest::newRow("player in front") << true;
    QTest::newRow("selection page in front") << false;
}

void TestRunRecoveriesE2e::closedPlayerWindowIsCreditedAgain()
{
    QFETCH(bool, playerInFront);
    SimOptions options = platformOptions(1, 10);
    options.playerCloseSeconds = 300; // five real seconds after the first player opened
    Timings timings = StudyRunFixture::runTimings(options);
    // An interval that holds the reopening's page loads at this speed-up: the course's link, its
    // wait, the lecture's link and the new window, with a tick that may be under way.
    timings.keepAliveTimer = milliseconds(6000);
    StudyRunFixture run(options, timings);
    QVERIFY(startRunOnFirstCourse(run));
    if (!playerInFront)
        run.window().tabs().setActivePage(0);
    // Counted before the close: the new player may open between two looks at the platform.
    const int opened = counter(run, "playersOpened");

    QVERIFY(waitUntil([&] { return counter(run, "playersClosed") == 1; }, 30000));
    const double before = credited(run, 1);
    QElapsedTimer since;
    since.start();
    QVERIFY2(waitUntil([&] { return counter(run, "playersOpened") > opened; }, int(timings.keepAliveTimer.count())),
        qPrintable(QStringLiteral("no new player %1 ms after the platform closed the player; recoveries: %2")
                       .arg(since.elapsed())
                       .arg(run.recoveries().join(QLatin1Char('|')))));
    qInfo("a new player %lld ms after the platform closed the player", since.elapsed());
    // Then the next periodic save credits it again, with room for page loads.
    const int bound = int(timings.saveTimer.count()) + 10000;
    QVERIFY2(waitUntil([&] { return credited(run, 1) > before; }, bound),
        qPrintable(QStringLiteral("nothing credited %1 ms after the platform closed the player; recoveries: %2")
                       .arg(since.elapsed())
                       .arg(run.recoveries().join(QLatin1Char('|')))));
    qInfo("credited again %lld ms after the platform closed the player (bound %d ms)", since.elapsed(), bound);
    const QStringList recoveries = run.recoveries();
    QVERIFY2(std::any_of(recoveries.cbegin(), recoveries.cend(),
                 [](const QString &text) { return text.startsWith(QStringLiteral("播放页面被平台关闭")); }),
        qPrintable(recoveries.join(QLatin1Char('|'))));
    QVERIFY2(waitUntil([&] { return run.course(1)[QStringLiteral("finished")].toBool(); }, 150000),
        qPrintable(run.course(1)[QStringLiteral("progress")].toString()));
    QCOMPARE(counter(run, "playersClosed"), 1);
    qInfo("recoveries: %s", qPrintable(run.recoveries().join(QLatin1Char('|'))));
}

void TestRunRecoveriesE2e::uncreditedCourseIsOpenedAgain()
{
    SimOptions options = platformOptions(1, 10);
    Timings timings = StudyRunFixture::runTimings(options);
    timings.stalledProgressTicks = 3;
    StudyRunFixture run(options, timings);
    QVERIFY(startRunOnFirstCourse(run));
    CourseRun &courseRun = run.fixture->automation->courseRun();
    QSignalSpy ticks(&courseRun, &CourseRun::tickChecked);
    QSignalSpy reopened(&run.fixture->automation->courseWatchdog(), &CourseWatchdog::recovered);
    QSignalSpy opened(&courseRun, &CourseRun::openingDone);

    // From now on the platform credits nothing for the course, though its player's clock moves.
    run.platform.setUncredited(0, 1);
    const double before = credited(run, 1);
    QVERIFY2(waitUntil([&] { return !reopened.isEmpty(); }, 90000), qPrintable(QString::number(ticks.size())));
    QCOMPARE(reopened.constFirst().at(0).value<Recovery::Kind>(), Recovery::Kind::StalledProgress);
    QCOMPARE(reopened.constFirst().at(1).toString(), kNoGrowth);
    // The first tick takes the course's progress afresh; the count runs from there.
    const auto ticksBefore = ticks.size();
    QVERIFY2(ticksBefore >= timings.stalledProgressTicks && ticksBefore <= timings.stalledProgressTicks + 2,
        qPrintable(QString::number(ticksBefore)));
    QVERIFY(waitUntil([&] { return !opened.isEmpty(); }, 20000));
    QCOMPARE(credited(run, 1), before);
    QVERIFY(counter(run, "uncreditedSaves") > 0);

    // Credited again, the course reopened studies to its end.
    run.platform.setUncredited(0, 0);
    QVERIFY2(waitUntil([&] { return run.course(1)[QStringLiteral("finished")].toBool(); }, 150000),
        qPrintable(run.course(1)[QStringLiteral("progress")].toString()));
}

void TestRunRecoveriesE2e::hungSelectionPageIsEndedDuringTheRun()
{
    SimOptions options = platformOptions(1, 12);
    StudyRunFixture run(options, StudyRunFixture::runTimings(options));
    QVERIFY(startRunOnFirstCourse(run));
    CourseRun &courseRun = run.fixture->automation->courseRun();
    QSignalSpy ticks(&courseRun, &CourseRun::tickChecked);

    // The next course-selection page that the run's tick loads stops answering half a second later.
    run.platform.setCourseListHang(30);
    QVERIFY2(waitUntil([&] { return run.recoveries().contains(kSelectionHung); }, 90000),
        qPrintable(run.recoveries().join(QLatin1Char('|'))));
    QCOMPARE(counter(run, "courseListHangs"), 1);
    // The run reads the course table again after the reload, and studies the course to its end.
    const auto ticksBefore = ticks.size();
    QVERIFY(waitUntil(
        [&] {
            return std::any_of(ticks.cbegin() + ticksBefore, ticks.cend(),
                [](const QList<QVariant> &t) { return t.value(0).toBool(); });
        },
        60000));
    QVERIFY2(waitUntil([&] { return run.course(1)[QStringLiteral("finished")].toBool(); }, 150000),
        qPrintable(run.course(1)[QStringLiteral("progress")].toString()));
    qInfo("recoveries: %s", qPrintable(run.recoveries().join(QLatin1Char('|'))));
}

VARNELLE_WINDOW_TEST_MAIN(TestRunRecoveriesE2e)
#include "tst_runrecoveries_e2e.moc"
