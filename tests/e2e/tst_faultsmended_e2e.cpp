// Every fault that stops the study is mended from what it shows when it happens, not at the run's
// next look at its courses: that look is an hour away here, and the platform credits the course
// again within a bound that holds nothing of it. A player that hangs, a session that ends, a player
// the platform closes, and a network that refuses connections, resets them or takes them and
// answers nothing, for a while and then comes back.

#include "StudyRunFixture.h"
#include "WindowTestMain.h"
#include "browser/MessageBoxes.h"
#include "courses/CourseRun.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>

#include <algorithm>

using std::chrono::milliseconds;

namespace {

// A minute of the platform is a second here.
constexpr double kSpeed = 60;

double credited(const StudyRunFixture &run)
{
    return run.course(1)[QStringLiteral("credited")].toDouble();
}

int counter(const StudyRunFixture &run, const QString &name)
{
    return run.platform.state()[QStringLiteral("counters")].toObject()[name].toInt();
}

} // namespace

class TestFaultsMendedE2e : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBoxes::clearTestState(); }
    void cleanup() { MessageBoxes::clearTestState(); }
    void creditedAgainWithoutTheCourseCheck_data();
    void creditedAgainWithoutTheCourseCheck();
};

void TestFaultsMendedE2e::creditedAgainWithoutTheCourseCheck_data()
{
    QTest::addColumn<QString>("option"); // a run-time option of the platform, or an action
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("outageMs"); // how long the network stays away; 0 for the others
    // A fault of the player strikes the next player that opens, ten real seconds after it opened;
    // the platform's counter tells when it has struck.
    QTest::addColumn<QString>("struck");
    QTest::newRow("the player hangs") << QStringLiteral("player-hang") << QStringLiteral("600") << 0
                                      << QStringLiteral("playerHangs");
    QTest::newRow("the session ends") << QStringLiteral("action") << QStringLiteral("expire") << 0 << QString();
    QTest::newRow("the platform closes the player")
        << QStringLiteral("player-close") << QStringLiteral("600") << 0 << QStringLiteral("playersClosed");
    QTest::newRow("connections refused") << QStringLiteral("net-refuse") << QStringLiteral("6") << 6000 << QString();
    QTest::newRow("connections reset") << QStringLiteral("net-reset") << QStringLiteral("6") << 6000 << QString();
    QTest::newRow("connections held unanswered")
        << QStringLiteral("net-hold") << QStringLiteral("6") << 6000 << QString();
}

void TestFaultsMendedE2e::creditedAgainWithoutTheCourseCheck()
{
    QFETCH(QString, option);
    QFETCH(QString, value);
    QFETCH(int, outageMs);
    QFETCH(QString, struck);
    SimOptions options;
    options.speed = kSpeed;
    options.courses = 2;
    options.chapters = 1;
    options.chapterMinutes = 40;
    Timings timings = StudyRunFixture::runTimings(options);
    // The run's own look at its courses comes only after the test is over.
    timings.courseRunTimer = milliseconds(3600000);
    // A load that gets no answer is given up after a few seconds, as on a real network after its
    // limit, and the first try again comes soon.
    timings.pageLoadLimit = milliseconds(3000);
    timings.networkRetryFirst = milliseconds(500);
    timings.networkRetryMost = milliseconds(2000);
    StudyRunFixture run(options, timings);
    QVERIFY(run.started && run.showOnHomePage() && run.oneClickLogin() && run.enterLearningSpace());
    QString error;
    if (!struck.isEmpty())
        QVERIFY2(run.platform.setOption(option, value, &error), qPrintable(error));
    QVERIFY(run.startRun({0}, 0));
    QSignalSpy periodic(run.fixture->automation->courseRun().timer(), &QTimer::timeout);
    // Studying: credited by the periodic save.
    QVERIFY(waitUntil([&] { return credited(run) > 0; }, 60000));

    if (!struck.isEmpty()) {
        QVERIFY(waitUntil([&] { return counter(run, struck) == 1; }, 30000));
    } else if (option == QLatin1String("action")) {
        QCOMPARE(value, QStringLiteral("expire"));
        run.platform.expireSessions();
    } else {
        QVERIFY2(run.platform.setOption(option, value, &error), qPrintable(error));
    }
    QElapsedTimer since;
    since.start();
    if (outageMs > 0) {
        // Nothing is credited while the network is away; the count starts when it is back.
        QTest::qWait(outageMs);
        since.restart();
    }
    const double before = credited(run);
    // A save period and the page loads of one recovery (a re-login's, a reopening's), no course
    // check: with the check an hour away, only a recovery from the fault's own event meets it.
    const int bound = int(timings.saveTimer.count()) + 30000;
    QVERIFY2(waitUntil([&] { return credited(run) > before; }, bound),
        qPrintable(QStringLiteral("nothing credited %1 ms after the fault; recoveries: %2")
                       .arg(since.elapsed())
                       .arg(run.recoveries().join(QLatin1Char('|')))));
    qInfo("credited again %lld ms after the fault (bound %d ms); recoveries: %s", since.elapsed(), bound,
        qPrintable(run.recoveries().join(QLatin1Char('|'))));
    QCOMPARE(periodic.size(), 0);
    // The outage was seen in a failed load and ended by a load that succeeded.
    if (outageMs > 0) {
        const QStringList recoveries = run.recoveries();
        QVERIFY2(std::any_of(recoveries.cbegin(), recoveries.cend(),
                     [](const QString &text) { return text.startsWith(QStringLiteral("网络已恢复")); }),
            qPrintable(recoveries.join(QLatin1Char('|'))));
    }
    QVERIFY(run.fixture->automation->courseRun().timer()->isActive());
}

VARNELLE_WINDOW_TEST_MAIN(TestFaultsMendedE2e)
#include "tst_faultsmended_e2e.moc"
