// The study lanes as the window shows them: what the lanes' messages and the news of the program
// that runs them (a lane started, restarted, free) make of the board's rows and the tray's lines.

#include "courses/LaneBoard.h"
#include "courses/LaneMessage.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Activity = LaneMessage::Activity;
using Result = LaneMessage::Result;
using State = LaneBoard::State;

namespace {

// One piece of news for the board.
struct Step {
    enum class Op { Started, Apply, Restarting, Free, Clear } op = Op::Apply;
    int lane = 0;
    QString student;
    LaneMessage message;
};

Step started(int lane, const QString &student)
{
    return {Step::Op::Started, lane, student, {}};
}
Step restarting(int lane, const QString &student)
{
    return {Step::Op::Restarting, lane, student, {}};
}
Step freed(int lane)
{
    return {Step::Op::Free, lane, {}, {}};
}
Step cleared()
{
    return {Step::Op::Clear, 0, {}, {}};
}
Step told(int lane, const LaneMessage &message)
{
    return {Step::Op::Apply, lane, {}, message};
}
Step state(int lane, const QString &student, int course, int courses, const QString &progress, Activity activity)
{
    LaneMessage m;
    m.kind = LaneMessage::Kind::State;
    m.student = student;
    m.course = course;
    m.courses = courses;
    m.progress = progress;
    m.elapsedMs = 60000;
    m.activity = activity;
    m.text = u"第 %1/%2 门  进度 %3"_s.arg(course).arg(courses).arg(progress);
    return told(lane, m);
}

void run(LaneBoard &board, const QList<Step> &steps)
{
    for (const Step &step : steps) {
        switch (step.op) {
        case Step::Op::Started:
            board.laneStarted(step.lane, step.student);
            break;
        case Step::Op::Apply:
            board.apply(step.lane, step.message);
            break;
        case Step::Op::Restarting:
            board.laneRestarting(step.lane, step.student);
            break;
        case Step::Op::Free:
            board.laneFree(step.lane);
            break;
        case Step::Op::Clear:
            board.clear();
            break;
        }
    }
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestLaneBoard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hintFollowsTheNews_data();
    void hintFollowsTheNews();
    void rowsHoldTheParts();
    void changedOnlyWithAChange();
};

void TestLaneBoard::hintFollowsTheNews_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("changes");

    const QString zhang = u"张三"_s;
    const QString li = u"李四"_s;
    const QString wang = u"王五"_s;
    QTest::newRow("nothing yet") << QList<Step> {} << QString() << 0;
    QTest::newRow("started: logging in") << QList<Step> {started(1, zhang)} << u"1  张三  登陆中"_s << 1;
    QTest::newRow("the lane's own started")
        << QList<Step> {told(1, LaneMessage::started(zhang))} << u"1  张三  登陆中"_s << 1;
    QTest::newRow("studying") << QList<Step> {started(1, zhang), state(1, zhang, 2, 3, u"45%"_s, Activity::Studying)}
                              << u"1  张三  第 2/3 门  进度 45%  学习中"_s << 2;
    QTest::newRow("recovering") << QList<Step> {state(1, zhang, 1, 3, u"80%"_s, Activity::Recovering)}
                                << u"1  张三  第 1/3 门  进度 80%  恢复中"_s << 1;
    QTest::newRow("handed off") << QList<Step> {state(1, zhang, 3, 3, u"10%"_s, Activity::HandedOff)}
                                << u"1  张三  第 3/3 门  进度 10%  需要您处理"_s << 1;
    QTest::newRow("a state before the first course")
        << QList<Step> {state(1, zhang, 0, 0, {}, Activity::LoggingIn)} << u"1  张三  登陆中"_s << 1;
    QTest::newRow("ended done: the course stays")
        << QList<Step> {state(1, zhang, 3, 3, u"已完成"_s, Activity::Studying),
               told(1, LaneMessage::ended(zhang, Result::Done))}
        << u"1  张三  第 3/3 门  进度 已完成  已学完"_s << 2;
    QTest::newRow("ended and free: what it came to stays")
        << QList<Step> {state(1, zhang, 3, 3, u"已完成"_s, Activity::Studying),
               told(1, LaneMessage::ended(zhang, Result::Done)), freed(1)}
        << u"1  张三  第 3/3 门  进度 已完成  已学完"_s << 2;
    QTest::newRow("ended with nothing to study")
        << QList<Step> {started(1, zhang), told(1, LaneMessage::ended(zhang, Result::Nothing))} << u"1  张三  已学完"_s
        << 2;
    QTest::newRow("ended skipped") << QList<Step> {started(1, zhang),
        told(1, LaneMessage::ended(zhang, Result::Skipped, u"密码错误"_s))}
                                   << u"1  张三  已跳过"_s << 2;
    QTest::newRow("a second start forgets the last course")
        << QList<Step> {state(1, zhang, 2, 3, u"45%"_s, Activity::Studying), told(1, LaneMessage::started(zhang))}
        << u"1  张三  登陆中"_s << 2;
    QTest::newRow("restarting keeps where it had come to")
        << QList<Step> {state(2, li, 2, 4, u"30%"_s, Activity::Studying), restarting(2, li)}
        << u"2  李四  第 2/4 门  进度 30%  重新启动中"_s << 2;
    QTest::newRow("restarting for another student forgets the course")
        << QList<Step> {state(2, li, 2, 4, u"30%"_s, Activity::Studying), restarting(2, wang)}
        << u"2  王五  重新启动中"_s << 2;
    QTest::newRow("free lane") << QList<Step> {started(2, li), freed(2)} << u"2  空闲"_s << 2;
    QTest::newRow("free lane takes the next student")
        << QList<Step> {state(1, zhang, 3, 3, u"已完成"_s, Activity::Studying),
               told(1, LaneMessage::ended(zhang, Result::Done)), freed(1), started(1, wang)}
        << u"1  王五  登陆中"_s << 3;
    QTest::newRow("three lanes in the lanes' order, whatever came first")
        << QList<Step> {started(3, wang), started(1, zhang), started(2, li),
               state(2, li, 1, 2, u"5%"_s, Activity::Studying), state(1, zhang, 2, 3, u"45%"_s, Activity::HandedOff)}
        << u"1  张三  第 2/3 门  进度 45%  需要您处理\n2  李四  第 1/2 门  进度 5%  学习中\n3  王五  登陆中"_s << 5;
    QTest::newRow("commands to a lane are no news of it") << QList<Step> {started(1, zhang),
        told(1, LaneMessage::command(LaneMessage::Kind::Show)), told(1, LaneMessage::command(LaneMessage::Kind::Stop))}
                                                          << u"1  张三  登陆中"_s << 1;
    QTest::newRow("no lane 0 or below") << QList<Step> {started(0, zhang),
        state(-1, li, 1, 2, u"5%"_s, Activity::Studying)}
                                        << QString() << 0;
    QTest::newRow("a state without a name keeps the student")
        << QList<Step> {started(1, zhang), state(1, QString(), 1, 2, u"5%"_s, Activity::Studying)}
        << u"1  张三  第 1/2 门  进度 5%  学习中"_s << 2;
    QTest::newRow("cleared") << QList<Step> {started(1, zhang), started(2, li), cleared()} << QString() << 3;
    QTest::newRow("cleared, then a new queue")
        << QList<Step> {started(1, zhang), started(2, li), cleared(), started(1, wang)} << u"1  王五  登陆中"_s << 4;
}

void TestLaneBoard::hintFollowsTheNews()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QString, hint);
    QFETCH(int, changes);
    LaneBoard board;
    QSignalSpy changed(&board, &LaneBoard::changed);
    run(board, steps);
    QCOMPARE(board.hintText(), hint);
    QCOMPARE(changed.size(), changes);
    QCOMPARE(board.isEmpty(), hint.isEmpty());
}

void TestLaneBoard::rowsHoldTheParts()
{
    LaneBoard board;
    run(board,
        {started(2, u"李四"_s), state(1, u"张三"_s, 2, 3, u"45%"_s, Activity::Studying),
            told(3, LaneMessage::ended(u"王五"_s, Result::Skipped)), restarting(4, u"赵六"_s)});
    const QList<LaneBoard::Row> rows = board.rows();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].lane, 1);
    QCOMPARE(rows[0].student, u"张三"_s);
    QCOMPARE(rows[0].course, 2);
    QCOMPARE(rows[0].courses, 3);
    QCOMPARE(rows[0].courseText(), u"第 2/3 门"_s);
    QCOMPARE(rows[0].progress, u"45%"_s);
    QCOMPARE(rows[0].state, State::Studying);
    QCOMPARE(rows[0].stateText(), u"学习中"_s);
    QCOMPARE(rows[1].lane, 2);
    QCOMPARE(rows[1].state, State::LoggingIn);
    QCOMPARE(rows[1].courseText(), QString());
    QCOMPARE(rows[1].progressText(), QString());
    QCOMPARE(rows[2].state, State::Ended);
    QCOMPARE(rows[2].result, Result::Skipped);
    QCOMPARE(rows[2].student, u"王五"_s);
    QCOMPARE(rows[3].state, State::Restarting);
    QCOMPARE(rows[3].student, u"赵六"_s);
}

void TestLaneBoard::changedOnlyWithAChange()
{
    LaneBoard board;
    QSignalSpy changed(&board, &LaneBoard::changed);
    // A lane tells its state at least once a minute, mostly the same: the window is not redrawn
    // for it.
    const Step same = state(1, u"张三"_s, 2, 3, u"45%"_s, Activity::Studying);
    run(board, {same, same, same});
    QCOMPARE(changed.size(), 1);
    run(board, {state(1, u"张三"_s, 2, 3, u"46%"_s, Activity::Studying)});
    QCOMPARE(changed.size(), 2);
    QCOMPARE(board.rows().first().progress, u"46%"_s);
    run(board, {freed(1), freed(1)});
    QCOMPARE(changed.size(), 3);
    run(board, {cleared(), cleared()});
    QCOMPARE(changed.size(), 4);
}

QTEST_GUILESS_MAIN(TestLaneBoard)
#include "tst_laneboard.moc"
