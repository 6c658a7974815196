// The run's ticks that cannot read the course table, counted in a row over the course run's
// fixture: the person is told once at the tenth, and again only after the table has been read or
// the run started afresh, each of which starts the count anew.

#include "CourseFixture.h"
#include "WindowTestMain.h"
#include "courses/FailingRunTicks.h"
#include "study/HandOff.h"

#include <QSignalSpy>

class TestFailingRunTicks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void toldAtTheTenthFailingTickInARow_data();
    void toldAtTheTenthFailingTickInARow();
};

void TestFailingRunTicks::toldAtTheTenthFailingTickInARow_data()
{
    // One character per step. steps: 'f' a tick finds no course table in tab page 0, 'g' a tick
    // reads it, 'S' "自动换课" is pressed again and the run starts afresh.
    // told: 'H' the person is told at this step, '.' not.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("told");
    QTest::newRow("nine in a row") << "fffffffffg"
                                   << "..........";
    QTest::newRow("ten in a row, told once") << "ffffffffffff"
                                             << ".........H..";
    QTest::newRow("a tick that reads the table") << "ffffffffffgffffffffff"
                                                 << ".........H..........H";
    QTest::newRow("a run started afresh") << "ffffffffffSffffffffff"
                                          << ".........H..........H";
}

void TestFailingRunTicks::toldAtTheTenthFailingTickInARow()
{
    QFETCH(QString, steps);
    QFETCH(QString, told);
    QCOMPARE(told.size(), steps.size());

    CourseFixture f(
        {{QStringLiteral("课程1"), QStringLiteral("10%")}, {QStringLiteral("课程2"), QStringLiteral("0%")}});
    QVERIFY(f.ok);
    QCOMPARE(f.timings.failingRunTicks, 10);
    HandOff handOff;
    FailingRunTicks failing(f.timings, f.run, handOff);
    QSignalSpy handedOff(&handOff, &HandOff::handedOff);
    f.startWith({0, 1}, 1);
    QVERIFY(f.state.autoSwitchMode);
    const QUrl listUrl = f.site.listUrl();
    const QUrl elsewhere = f.site.url(QStringLiteral("/home.html"));

    for (qsizetype t = 0; t < steps.size(); ++t) {
        const QByteArray stepName = "step " + QByteArray::number(t + 1);
        const char *at = stepName.constData();
        const qsizetype before = handedOff.size();
        switch (steps.at(t).toLatin1()) {
        case 'f':
            // The run's course list has gone from its address: the tick brings tab page 0 there
            // and finds no table.
            f.state.courseListUrl = elsewhere.toString();
            f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/home.html"));
            f.run.fkTimerTimer();
            QVERIFY2(f.window.statusText().startsWith(QStringLiteral("定时检查自动换课时读取课程进度失败")), at);
            break;
        case 'g':
            f.state.courseListUrl = listUrl.toString();
            f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
            f.run.fkTimerTimer();
            break;
        case 'S':
            QVERIFY2(load(f.tab(0), listUrl), at);
            f.startWith({0, 1}, 1);
            break;
        }
        QVERIFY2(f.state.autoSwitchMode, at);
        if (told.at(t) == QLatin1Char('H')) {
            QVERIFY2(handedOff.size() == before + 1, at);
            QCOMPARE(handedOff.last().at(0).value<HandOff::Cause>(), HandOff::Cause::RunTickFailing);
            QCOMPARE(handedOff.last().at(1).toString(),
                QStringLiteral("自动换课已连续10次读不到课程进度，请检查第一页面是否在课程选择页面。"));
        } else {
            QVERIFY2(handedOff.size() == before, at);
        }
    }
}

VARNELLE_WINDOW_TEST_MAIN(TestFailingRunTicks)
#include "tst_failingrunticks.moc"
