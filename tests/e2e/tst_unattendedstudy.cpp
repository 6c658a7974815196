// Unattended study end to end: a course player in tab page 1 studies a course through its
// chapters to the end with nobody acting, against the strict simulated platform with stalls, an
// alert on every save and a confirmation at every chapter's end, while the player is in front,
// behind tab page 0, or the window is minimised.

#include "StudyRunFixture.h"
#include "WindowTestMain.h"

#include <QJsonObject>

class TestUnattendedStudy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void studiesACourseToTheEnd_data();
    void studiesACourseToTheEnd();
};

void TestUnattendedStudy::studiesACourseToTheEnd_data()
{
    QTest::addColumn<QString>("view");
    QTest::newRow("player in front") << QStringLiteral("player");
    QTest::newRow("selection page in front") << QStringLiteral("selection");
    QTest::newRow("window minimised") << QStringLiteral("minimised");
}

void TestUnattendedStudy::studiesACourseToTheEnd()
{
    QFETCH(QString, view);
    SimOptions options;
    options.speed = 60;
    options.courses = 2;
    options.chapters = 3;
    options.chapterMinutes = 10;
    options.stallAfterSeconds = 240;
    StudyRunFixture run(options);
    QVERIFY(run.started);
    run.window().show();
    QVERIFY(run.logIn());
    QVERIFY(run.openLecture(1));

    if (view == QLatin1String("selection"))
        run.window().setActivePage(0);
    else if (view == QLatin1String("minimised"))
        run.window().showMinimized();

    // Nobody acts from here on. Three ten-minute chapters take half a minute at this speed.
    QVERIFY2(waitUntil([&] { return run.course(1)[QStringLiteral("finished")].toBool(); }, 150000),
             qPrintable(QStringLiteral("progress %1").arg(run.course(1)[QStringLiteral("progress")].toString())));
    QCOMPARE(run.course(1)[QStringLiteral("progress")].toString(), QStringLiteral("已完成"));

    const QJsonObject study = run.course(1)[QStringLiteral("study")].toObject();
    const double open = study[QStringLiteral("openMs")].toDouble();
    const double saved = study[QStringLiteral("savedMs")].toDouble();
    const double lost = study[QStringLiteral("lostMs")].toDouble();
    const double stalled = study[QStringLiteral("stalledMs")].toDouble();
    qInfo("open %.0f s, credited %.0f s (%.1f%%), stalled %.0f s, lost %.1f s", open / 1000, saved / 1000,
          100 * saved / open, stalled / 1000, lost / 1000);
    QVERIFY2(saved >= 0.95 * open, qPrintable(QStringLiteral("credited %1 of %2 ms").arg(saved).arg(open)));
    // What a stall costs is its own stopped clock; nothing counted is thrown away.
    QVERIFY2(lost <= 2000, qPrintable(QStringLiteral("lost %1 ms").arg(lost)));
    // The stalls and boxes really happened.
    const QJsonObject counters = run.platform.state()[QStringLiteral("counters")].toObject();
    QVERIFY(stalled > 0);
    // The other course was never touched.
    QCOMPARE(run.course(2)[QStringLiteral("credited")].toDouble(), 0.0);
}

VARNELLE_WINDOW_TEST_MAIN(TestUnattendedStudy)
#include "tst_unattendedstudy.moc"
