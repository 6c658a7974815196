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
    void cleanupTestCase();

private:
    // Chapter ends at which the player itself asked whether to go on, over all rows. The player
    // asks only when its own save ends the chapter; when the keep-alive's save gets there first,
    // the chapter ends without the box, so one row alone may see none.
    int m_chapterEndConfirms = 0;
    int m_rows = 0;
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
    options.chapters = 2;
    options.chapterMinutes = 10;
    options.stallAfterSeconds = 240;
    options.alertOnSave = true;
    options.confirmAtChapterEnd = true;
    StudyRunFixture run(options);
    QVERIFY(run.started);
    QVERIFY(run.showOnHomePage());
    QVERIFY(run.logIn());
    QVERIFY(run.openLecture(1));

    if (view == QLatin1String("selection"))
        run.window().tabs().setActivePage(0);
    else if (view == QLatin1String("minimised"))
        run.window().showMinimized();

    // Nobody acts from here on. Two ten-minute chapters take twenty seconds at this speed.
    QVERIFY2(waitUntil([&] { return run.course(1)[QStringLiteral("finished")].toBool(); }, 150000),
             qPrintable(QStringLiteral("progress %1").arg(run.course(1)[QStringLiteral("progress")].toString())));
    QCOMPARE(run.course(1)[QStringLiteral("progress")].toString(), QStringLiteral("已完成"));

    const QJsonObject study = run.course(1)[QStringLiteral("study")].toObject();
    const double open = study[QStringLiteral("openMs")].toDouble();
    const double saved = study[QStringLiteral("savedMs")].toDouble();
    const double lost = study[QStringLiteral("lostMs")].toDouble();
    const double stalled = study[QStringLiteral("stalledMs")].toDouble();
    // Page loads and the player's start take real seconds, which the platform's speed-up turns
    // into simulated minutes that a real platform does not have; they are excused like the stalls.
    const double loading = study[QStringLiteral("waitingMs")].toDouble();
    qInfo("open %.0f s, credited %.0f s (%.1f%%), stalled %.0f s, loading %.0f s, chapter full %.0f s, hidden %.0f s,"
          " lost %.1f s",
          open / 1000, saved / 1000, 100 * saved / open, stalled / 1000, loading / 1000,
          study[QStringLiteral("fullMs")].toDouble() / 1000, study[QStringLiteral("hiddenMs")].toDouble() / 1000,
          lost / 1000);
    // Everything the platform counted was saved before the player was reloaded: nothing counted
    // is thrown away. (How much of the open time was credited, and how long the stalls lasted, are
    // figures of bench/endurance: a loaded machine stretches both.)
    QVERIFY2(lost <= 2000, qPrintable(QStringLiteral("lost %1 ms").arg(lost)));
    QCOMPARE(run.course(1)[QStringLiteral("credited")].toDouble(), run.course(1)[QStringLiteral("required")].toDouble());
    // The stalls and boxes really happened.
    const QJsonObject counters = run.platform.state()[QStringLiteral("counters")].toObject();
    QVERIFY(counters[QStringLiteral("alertsRaised")].toInt() > 0);
    m_chapterEndConfirms += counters[QStringLiteral("chapterEndConfirms")].toInt();
    ++m_rows;
    QVERIFY(stalled > 0);
    // The stalls are the keep-alive's to mend; no watchdog stepped in.
    QVERIFY2(run.recoveries().isEmpty(), qPrintable(run.recoveries().join(QLatin1Char('|'))));
    // The other course was never touched.
    QCOMPARE(run.course(2)[QStringLiteral("credited")].toDouble(), 0.0);
}

void TestUnattendedStudy::cleanupTestCase()
{
    // Only when every row ran: a single row picked on the command line may rightly see no box.
    if (m_rows == 3)
        QVERIFY2(m_chapterEndConfirms > 0, "no chapter's end was confirmed in any row");
}

VARNELLE_WINDOW_TEST_MAIN(TestUnattendedStudy)
#include "tst_unattendedstudy.moc"
