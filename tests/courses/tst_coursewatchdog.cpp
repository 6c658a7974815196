// The run's watchdog over the course run's fixture: the current course is opened again when tab
// page 1 has shown no player on two ticks in a row, or when its progress has stood still for the
// set number of ticks; a normal course is left alone, and every opening starts the count afresh.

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
    const QStringList still(6, QStringLiteral("10%"));
    QStringList growing;
    for (int k = 0; k < 6; ++k)
        growing.append(QStringLiteral("%1%").arg(10 + k));
    QTest::newRow("no player on two ticks, and again after the reopening")
        << "----" << still.mid(0, 4) << ".R.R" << kPlayerGone;
    QTest::newRow("the player comes back in between") << "-p-p-p" << growing << "......" << QString();
    // Three ticks without growth after the tick that takes the first reading.
    QTest::newRow("progress stands still") << "pppppp" << still << "...R.." << kNoGrowth;
    QTest::newRow("progress grows") << "pppppp"
                                    << QStringList {QStringLiteral("10%"), QStringLiteral("10%"), QStringLiteral("11%"),
                                           QStringLiteral("11%"), QStringLiteral("11%"), QStringLiteral("12%")}
                                    << "......" << QString();
    QTest::newRow("a lower reading is no growth")
        << "pppppp"
        << QStringList {QStringLiteral("10%"), QStringLiteral("9%"), QStringLiteral("10%"), QStringLiteral("10%"),
               QStringLiteral("10%"), QStringLiteral("10%")}
        << "...R.." << kNoGrowth;
}

void TestCourseWatchdog::reopensTheCurrentCourse()
{
    QFETCH(QString, player);
    QFETCH(QStringList, progress);
    QFETCH(QString, expected);
    QFETCH(QString, reason);

    CourseFixture f(
        {{QStringLiteral("课程1"), QStringLiteral("10%")}, {QStringLiteral("课程2"), QStringLiteral("0%")}});
    QVERIFY(f.ok);
    f.context.timings.stalledProgressTicks = 3;
    CourseWatchdog watchdog(f.context, f.run);
    QSignalSpy recovered(&watchdog, &CourseWatchdog::recovered);
    f.startWith({0, 1}, 1);
    QVERIFY(f.state.autoSwitchMode);

    for (qsizetype t = 0; t < expected.size(); ++t) {
        const QByteArray tickName = "tick " + QByteArray::number(t + 1);
        const char *at = tickName.constData();
        if (player.at(t) == QLatin1Char('p'))
            f.window.showPanel();
        else
            f.window.hidePanel();
        watchdog.panelTicked();
        f.site.setProgress(1, progress.at(t));

        const bool reopen = expected.at(t) == QLatin1Char('R');
        const int courseLoads = f.site.server.requests(CourseSite::coursePath(1));
        const qsizetype waits = f.wait.waits().size();
        const qsizetype reports = recovered.size();
        f.arriveDuring(0, QStringLiteral("/list.html"));
        if (reopen)
            f.arriveDuring(1, CourseSite::coursePath(1));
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
        QCOMPARE(recovered.last().at(0).toString(), reason);
        QVERIFY2(f.window.statusHistory().contains(reason), at);
        // Opened as the run opens courses: its "学习课程" link, the wait, then its first lecture.
        QCOMPARE(f.site.server.requests(CourseSite::coursePath(1)), courseLoads + 1);
        QCOMPARE(f.wait.waits().mid(waits), (QList<milliseconds> {milliseconds(101), milliseconds(53)}));
        QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(1, 1))));
    }
    QVERIFY(!f.window.statusFailed());
}

VARNELLE_WINDOW_TEST_MAIN(TestCourseWatchdog)
#include "tst_coursewatchdog.moc"
