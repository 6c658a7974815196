// What the study panel and the tray's hint tell of a run: the line made of its parts, and the
// parts as the run's and the queue's signals bring them, the time by a clock moved by hand.

#include "WindowTestMain.h"
#include "base/ManualSteadyClock.h"
#include "courses/CourseList.h"
#include "courses/RunStateSummary.h"
#include "store/StudyState.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;
using std::chrono::minutes;

Q_DECLARE_METATYPE(RunStateSummary::Parts)

class TestRunStateSummary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void composesTheLine_data();
    void composesTheLine();
    void followsTheRunAndTheQueue();
    void timeMovesOnWithoutAnyEvent();

private:
    // Four courses, the second and the fourth unchecked; the run at entry row.
    void runAt(int row)
    {
        m_state.autoSwitchMode = true;
        m_state.courseRow = row;
    }

    CourseList m_courses;
    StudyState m_state;
};

void TestRunStateSummary::init()
{
    m_courses = CourseList();
    m_courses.setRowCount(4);
    const QStringList progress {u"已完成"_s, u"0%"_s, u"45%"_s, u"10%"_s};
    for (int k = 0; k < 4; ++k) {
        m_courses.appendName(u"课程%1"_s.arg(k + 1));
        m_courses.setProgress(k, progress[k]);
    }
    m_courses.setChecked(0, true);
    m_courses.setChecked(2, true);
    m_courses.setChecked(3, true);
    m_state = StudyState();
}

void TestRunStateSummary::composesTheLine_data()
{
    QTest::addColumn<RunStateSummary::Parts>("parts");
    QTest::addColumn<QString>("withStudent");
    QTest::addColumn<QString>("withoutStudent");
    const qint64 h2m5 = (2 * 60 + 5) * 60000LL;
    QTest::newRow("nothing runs") << RunStateSummary::Parts {} << QString() << QString();
    QTest::newRow("a run") << RunStateSummary::Parts {0, 0, 2, 3, u"45%"_s, h2m5}
                           << u"第 2/3 门  进度 45%  已学习 2小时05分"_s << u"第 2/3 门  进度 45%  已学习 2小时05分"_s;
    QTest::newRow("a queue's run") << RunStateSummary::Parts {1, 2, 1, 3, u"已完成"_s, 59999}
                                   << u"学员 1/2  第 1/3 门  进度 已完成  已学习 0小时00分"_s
                                   << u"第 1/3 门  进度 已完成  已学习 0小时00分"_s;
    QTest::newRow("a queue between two students") << RunStateSummary::Parts {2, 2, 0, 0, QString(), 60000}
                                                  << u"学员 2/2  已学习 0小时01分"_s << u"已学习 0小时01分"_s;
    QTest::newRow("a table not read yet") << RunStateSummary::Parts {0, 0, 1, 1, QString(), 25 * 3600000LL}
                                          << u"第 1/1 门  已学习 25小时00分"_s << u"第 1/1 门  已学习 25小时00分"_s;
    QTest::newRow("the time just begun") << RunStateSummary::Parts {0, 0, 3, 12, u"9%"_s, 0}
                                         << u"第 3/12 门  进度 9%  已学习 0小时00分"_s
                                         << u"第 3/12 门  进度 9%  已学习 0小时00分"_s;
}

void TestRunStateSummary::composesTheLine()
{
    QFETCH(RunStateSummary::Parts, parts);
    QFETCH(QString, withStudent);
    QFETCH(QString, withoutStudent);
    QCOMPARE(RunStateSummary::compose(parts), withStudent);
    QCOMPARE(RunStateSummary::compose(parts, false), withoutStudent);
}

void TestRunStateSummary::followsTheRunAndTheQueue()
{
    ManualSteadyClock clock(1000);
    RunStateSummary summary(m_courses, m_state, clock, minutes(1));
    QSignalSpy changed(&summary, &RunStateSummary::changed);

    // What the course table says outside a run is nobody's state.
    summary.courseChanged();
    QVERIFY(!summary.active());
    QVERIFY(summary.text().isEmpty());

    // A queue of two: its first student logs in, then the run opens the third course, the second
    // of the three ticked.
    summary.studentStarted(1, 2);
    QCOMPARE(summary.text(), u"学员 1/2  已学习 0小时00分"_s);
    clock.advance(minutes(3));
    runAt(2);
    summary.courseChanged();
    QCOMPARE(summary.text(), u"学员 1/2  第 2/3 门  进度 45%  已学习 0小时03分"_s);
    QCOMPARE(summary.panelText(), u"第 2/3 门  进度 45%  已学习 0小时03分"_s);

    // The course table read again a good while later.
    m_courses.setProgress(2, u"80%"_s);
    clock.advance(minutes(2 * 60 + 2));
    summary.courseChanged();
    QCOMPARE(summary.text(), u"学员 1/2  第 2/3 门  进度 80%  已学习 2小时05分"_s);

    // On to the last ticked course.
    runAt(3);
    summary.courseChanged();
    QCOMPARE(summary.panelText(), u"第 3/3 门  进度 10%  已学习 2小时05分"_s);

    // The student's run is over; the queue and its time go on with the next student.
    m_state.autoSwitchMode = false;
    summary.runOver();
    summary.studentStarted(2, 2);
    clock.advance(minutes(10));
    QCOMPARE(summary.text(), u"学员 2/2  已学习 2小时15分"_s);
    runAt(0);
    summary.courseChanged();
    QCOMPARE(summary.text(), u"学员 2/2  第 1/3 门  进度 已完成  已学习 2小时15分"_s);

    // The person's stop ends it all; the next run's time begins from its own start.
    const qsizetype before = changed.size();
    summary.stopped();
    QVERIFY(changed.size() > before);
    QVERIFY(!summary.active());
    QVERIFY(summary.text().isEmpty());
    clock.advance(minutes(30));
    runAt(3);
    summary.runStarted();
    QVERIFY(summary.text().isEmpty());
    summary.courseChanged();
    QCOMPARE(summary.text(), u"第 3/3 门  进度 10%  已学习 0小时00分"_s);

    // A run of its own, without a queue, ends with its end; so does a queue finished or called off.
    summary.runOver();
    QVERIFY(summary.text().isEmpty());
    summary.studentStarted(1, 3);
    summary.queueOver();
    QVERIFY(summary.text().isEmpty());
}

void TestRunStateSummary::timeMovesOnWithoutAnyEvent()
{
    ManualSteadyClock clock;
    RunStateSummary summary(m_courses, m_state, clock, milliseconds(20));
    QSignalSpy changed(&summary, &RunStateSummary::changed);
    runAt(0);
    summary.courseChanged();
    QCOMPARE(changed.size(), 1);
    clock.advance(minutes(61));
    // Nothing but the refresh tells the line anew.
    QVERIFY(changed.wait(5000));
    QCOMPARE(summary.text(), u"第 1/3 门  进度 已完成  已学习 1小时01分"_s);
    // Nothing runs: nothing more to tell.
    summary.runOver();
    const qsizetype told = changed.size();
    QVERIFY(!changed.wait(200));
    QCOMPARE(changed.size(), told);
}

VARNELLE_WINDOW_TEST_MAIN(TestRunStateSummary)
#include "tst_runstatesummary.moc"
