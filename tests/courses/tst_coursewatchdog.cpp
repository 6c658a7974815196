// The run's watchdog over the course run's fixture: the current course is opened again when tab
// page 1 has shown no player on two ticks in a row, or when its progress has stood still for the
// set number of ticks (the player saved first); a normal course is left alone, and every opening
// starts the count afresh. A player the platform closes is opened again at once; a page on the
// login page has the run look at once.

#include "CourseFixture.h"
#include "WindowTestMain.h"
#include "base/UserTexts.h"
#include "courses/CourseWatchdog.h"

#include <QSignalSpy>

using std::chrono::milliseconds;

class TestCourseWatchdog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reopensTheCurrentCourse_data();
    void reopensTheCurrentCourse();
    void closedPlayerIsReopenedAtOnce_data();
    void closedPlayerIsReopenedAtOnce();
    void loginPageHasTheRunLookNow();
};

namespace {

const QString kPlayerGone = UserTexts::playerMissingReopening;
const QString kNoGrowth = UserTexts::progressStalledReopening;

} // namespace

void TestCourseWatchdog::reopensTheCurrentCourse_data()
{
    // One character per run tick. player: 'p' a player was shown since the previous tick, '-' none.
    // expected: 'R' the course is opened again on that tick, '.' nothing happens.
    QTest::addColumn<QString>("player");
    QTest::addColumn<QStringList>("progress");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("reason");
    // lagging: 'L' on a tick where the study report finds the course credited behind its player.
    QTest::addColumn<QString>("lagging");
    const QStringList still(6, QStringLiteral("10%"));
    QStringList growing;
    for (int k = 0; k < 7; ++k)
        growing.append(QStringLiteral("%1%").arg(10 + k));
    QTest::newRow("no player on two ticks, and again after the reopening")
        << "----" << still.mid(0, 4) << ".R.R" << kPlayerGone << QString();
    QTest::newRow("the player comes back in between") << "-p-p-p" << growing << "......" << QString() << QString();
    // Three ticks without growth after the tick that takes the first reading.
    QTest::newRow("progress stands still") << "pppppp" << still << "...R.." << kNoGrowth << QString();
    QTest::newRow("progress grows") << "pppppp"
                                    << QStringList {QStringLiteral("10%"), QStringLiteral("10%"), QStringLiteral("11%"),
                                           QStringLiteral("11%"), QStringLiteral("11%"), QStringLiteral("12%")}
                                    << "......" << QString() << QString();
    QTest::newRow("a lower reading is no growth")
        << "pppppp"
        << QStringList {QStringLiteral("10%"), QStringLiteral("9%"), QStringLiteral("10%"), QStringLiteral("10%"),
               QStringLiteral("10%"), QStringLiteral("10%")}
        << "...R.." << kNoGrowth << QString();
    // With a save every two ticks: lagging on three ticks in a row, longer than a save period;
    // shorter is a save that came late.
    QTest::newRow("credited behind what the player played")
        << "ppppppp" << growing << "......R" << kNoGrowth << ".LL.LLL";
}

void TestCourseWatchdog::reopensTheCurrentCourse()
{
    QFETCH(QString, player);
    QFETCH(QStringList, progress);
    QFETCH(QString, expected);
    QFETCH(QString, reason);
    QFETCH(QString, lagging);

    CourseFixture f(
        {{QStringLiteral("课程1"), QStringLiteral("10%")}, {QStringLiteral("课程2"), QStringLiteral("0%")}});
    QVERIFY(f.ok);
    f.context.timings.stalledProgressTicks = 3;
    f.context.timings.saveTimer = 2 * f.context.timings.courseRunTimer;
    CourseWatchdog watchdog(f.context, f.run);
    bool lagsNow = false;
    watchdog.setLaggingCheck([&](int row) { return lagsNow && row == 0; });
    QSignalSpy recovered(&watchdog, &CourseWatchdog::recovered);
    f.startWith({0, 1}, 1);
    QVERIFY(f.state.autoSwitchMode);
    // Tab page 1 holds a player whose save button counts its clicks in the title.
    f.site.server.set(QStringLiteral("/player.html"),
        QStringLiteral(
            "<title>0</title><button id='btnSavePos' onclick='document.title=+document.title+1'>保存</button>"));
    QVERIFY(load(f.tab(1), f.site.url(QStringLiteral("/player.html"))));

    for (qsizetype t = 0; t < expected.size(); ++t) {
        const QByteArray tickName = "tick " + QByteArray::number(t + 1);
        const char *at = tickName.constData();
        f.state.playerPresent = player.at(t) == QLatin1Char('p');
        watchdog.panelTicked();
        f.site.setProgress(1, progress.at(t));
        lagsNow = lagging.size() > t && lagging.at(t) == QLatin1Char('L');

        const bool reopen = expected.at(t) == QLatin1Char('R');
        const int courseLoads = f.site.server.requests(CourseSite::coursePath(1));
        const qsizetype waits = f.wait.waits().size();
        const qsizetype reports = recovered.size();
        f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
        // The course page arrives during the reopening's wait, after the stall's save if any.
        if (reopen)
            f.arriveDuring(WaitPoint::CourseReopening, CourseSite::coursePath(1));
        f.run.fkTimerTimer();

        QVERIFY2(f.state.autoSwitchMode, at);
        QCOMPARE(f.state.courseRow, 0);
        QVERIFY2(f.run.timer()->isActive(), at);
        if (!reopen) {
            QVERIFY2(recovered.size() == reports, at);
            QVERIFY2(f.site.server.requests(CourseSite::coursePath(1)) == courseLoads, at);
            QVERIFY2(f.wait.waits().mid(waits) == QList<milliseconds> {milliseconds(101)}, at);
            continue;
        }
        QVERIFY2(recovered.size() == reports + 1, at);
        QCOMPARE(recovered.last().at(0).value<Recovery::Kind>(),
            reason == kNoGrowth ? Recovery::Kind::StalledProgress : Recovery::Kind::MissingPlayer);
        QCOMPARE(recovered.last().at(1).toString(), reason);
        QVERIFY2(f.window.statusHistory().contains(reason), at);
        // Opened as the run opens courses: its "学习课程" link, the wait, then its first lecture;
        // a player that still runs is saved first, with the stall recovery's wait after the save.
        QCOMPARE(f.site.server.requests(CourseSite::coursePath(1)), courseLoads + 1);
        const QList<milliseconds> reopening = reason == kNoGrowth
            ? QList<milliseconds> {milliseconds(101), f.timings.stallSaveWait, milliseconds(53)}
            : QList<milliseconds> {milliseconds(101), milliseconds(53)};
        QCOMPARE(f.wait.waits().mid(waits), reopening);
        if (reason == kNoGrowth)
            QTRY_COMPARE(f.tab(1)->title(), QStringLiteral("1"));
        QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(1, 1))));
    }
    QVERIFY(!f.window.statusFailed());
}

void TestCourseWatchdog::closedPlayerIsReopenedAtOnce_data()
{
    // when: "idle" no run; "list" after a tick, tab page 0 on the course list; "course" tab page 0
    // back on the course's own page, where its lecture was clicked; "elsewhere" right after the
    // course was opened, tab page 0 on the lecture's page (this site opens lectures there).
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("reopened");
    QTest::newRow("no run: nothing") << QStringLiteral("idle") << false;
    QTest::newRow("course list shown: its link at once") << QStringLiteral("list") << true;
    QTest::newRow("course page shown: its lecture at once") << QStringLiteral("course") << true;
    QTest::newRow("elsewhere: the tick now, which opens it again") << QStringLiteral("elsewhere") << true;
}

void TestCourseWatchdog::closedPlayerIsReopenedAtOnce()
{
    QFETCH(QString, when);
    QFETCH(bool, reopened);
    CourseFixture f(
        {{QStringLiteral("课程1"), QStringLiteral("10%")}, {QStringLiteral("课程2"), QStringLiteral("0%")}});
    QVERIFY(f.ok);
    CourseWatchdog watchdog(f.context, f.run);
    QSignalSpy recovered(&watchdog, &CourseWatchdog::recovered);
    if (when != QLatin1String("idle"))
        f.startWith({0, 1}, 1);
    if (when == QLatin1String("list")) {
        f.state.playerPresent = true;
        watchdog.panelTicked();
        f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
        f.run.fkTimerTimer();
        QCOMPARE(recovered.size(), 0);
    }
    if (when == QLatin1String("course") || when == QLatin1String("elsewhere"))
        QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(1, 1))));
    if (when == QLatin1String("course"))
        QVERIFY(load(f.tab(0), f.site.url(CourseSite::coursePath(1))));
    const int courseLoads = f.site.server.requests(CourseSite::coursePath(1));
    const int listLoads = f.site.server.requests(QStringLiteral("/list.html"));
    const int lectureLoads = f.site.lectureRequests(1, 1);
    const qsizetype waits = f.wait.waits().size();
    // The platform closed the player; it still shows in front, so the panel watch finds it there.
    if (when == QLatin1String("elsewhere")) {
        f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
        f.arriveDuring(WaitPoint::CourseReopening, CourseSite::coursePath(1));
    } else if (when == QLatin1String("list")) {
        f.arriveDuring(WaitPoint::CourseReopening, CourseSite::coursePath(1));
    }
    watchdog.playerClosed();
    if (!reopened) {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(f.wait.waits().size(), waits);
        QCOMPARE(recovered.size(), 0);
        return;
    }
    // The tick's own reopening follows the note of the event where the tick did it.
    const int reports = when == QLatin1String("elsewhere") ? 2 : 1;
    QTRY_COMPARE(recovered.size(), reports);
    if (reports == 2)
        QCOMPARE(recovered.first().at(1).toString(), UserTexts::playerClosedChecking);
    QCOMPARE(recovered.last().at(1).toString(), UserTexts::playerClosedReopening);
    for (const QList<QVariant> &told : recovered)
        QCOMPARE(told.at(0).value<Recovery::Kind>(), Recovery::Kind::ClosedPlayer);
    QVERIFY(f.window.statusHistory().contains(kPlayerGone));
    // On the course's own page only its lecture is clicked; elsewhere the course's link, and the
    // tick went back to the list first only where tab page 0 was not there.
    QCOMPARE(
        f.site.server.requests(CourseSite::coursePath(1)), courseLoads + (when == QLatin1String("course") ? 0 : 1));
    QCOMPARE(
        f.site.server.requests(QStringLiteral("/list.html")) - listLoads, when == QLatin1String("elsewhere") ? 1 : 0);
    QTRY_COMPARE(f.site.lectureRequests(1, 1), lectureLoads + 1);
    QVERIFY(f.run.timer()->isActive());

    // Closed again straight after: within the spacing only the minute tick acts.
    const qsizetype after = f.wait.waits().size();
    watchdog.playerClosed();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(f.wait.waits().size(), after);
    QCOMPARE(recovered.size(), reports);
    // The lecture alone takes no wait of the run's; the course's link does.
    QCOMPARE(f.wait.waits().size() > waits, when != QLatin1String("course"));
}

void TestCourseWatchdog::loginPageHasTheRunLookNow()
{
    CourseFixture f(
        {{QStringLiteral("课程1"), QStringLiteral("10%")}, {QStringLiteral("课程2"), QStringLiteral("0%")}});
    QVERIFY(f.ok);
    CourseWatchdog watchdog(f.context, f.run);
    QSignalSpy recovered(&watchdog, &CourseWatchdog::recovered);
    QSignalSpy checked(&f.run, &CourseRun::tickChecked);
    // Outside a run the login page is the person's business.
    watchdog.loginPageSeen(0);
    QCoreApplication::processEvents();
    QCOMPARE(recovered.size(), 0);

    f.startWith({0, 1}, 1);
    QVERIFY(f.state.autoSwitchMode);
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
    watchdog.loginPageSeen(1);
    QCOMPARE(recovered.size(), 1);
    QCOMPARE(recovered.at(0).at(0).value<Recovery::Kind>(), Recovery::Kind::LoginPageSeen);
    QCOMPARE(recovered.at(0).at(1).toString(), QStringLiteral("第二页面转到了登录页面，立即检查课程。"));
    // The tick comes at once, not at its minute.
    QVERIFY(checked.wait(20000));
    QVERIFY(checked.constFirst().constFirst().toBool());
    // Seen again within the spacing: the run looks once it is over, and nothing is told now.
    watchdog.loginPageSeen(0);
    QCOMPARE(recovered.size(), 1);
}

VARNELLE_WINDOW_TEST_MAIN(TestCourseWatchdog)
#include "tst_coursewatchdog.moc"
