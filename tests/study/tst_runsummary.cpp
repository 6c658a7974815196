// What a run came to, as the notice at its end and the journal tell it: the summary composed from
// its facts (courses finished, minutes credited, faults mended, hand-offs, a queue's students, a
// run with nothing to do), and the tally that gathers those facts from the course history and the
// recoveries and hand-offs told while the run goes on.

#include "study/CourseHistory.h"
#include "study/CreditReading.h"
#include "study/RunSummary.h"
#include "study/RunTally.h"

#include <QSignalSpy>
#include <QTest>

using Facts = RunSummary::Facts;
using Outcome = RunSummary::Student::Outcome;

Q_DECLARE_METATYPE(RunSummary::Facts)

namespace {

CreditReading studied(const QString &progress, qint64 minutes)
{
    CreditReading reading;
    reading.progress = progress;
    reading.requiredSeconds = 60 * 60;
    reading.studiedSeconds = minutes * 60;
    return reading;
}

} // namespace

class TestRunSummary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void composed_data();
    void composed();
    void tallyOfARun();
    void tallyOfNothingToDo();
    void tallyOfAQueue();
};

void TestRunSummary::composed_data()
{
    QTest::addColumn<Facts>("facts");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("lines");

    Facts courses;
    courses.finished = {{QStringLiteral("安全生产法律法规"), {}}, {QStringLiteral("职业健康与劳动保护"), {}}};
    courses.creditedSeconds = 95 * 60 + 30;
    QTest::newRow("courses finished, nothing went wrong")
        << courses << QStringLiteral("本次挂机结束")
        << QStringList {QStringLiteral("学完2门课程：安全生产法律法规、职业健康与劳动保护。"),
               QStringLiteral("本次共记入95.5分钟。"), QStringLiteral("运行中没有出现故障。"),
               QStringLiteral("没有需要您处理的情况。")};

    Facts faults = courses;
    faults.finished.removeLast();
    faults.creditedSeconds = 40 * 60;
    // Kinds told alike are added up; the login page seen before a re-login and the network back
    // after an outage are part of what they come with.
    faults.recoveries = {{Recovery::Kind::HungPlayer, 1}, {Recovery::Kind::DeadPlayer, 2},
        {Recovery::Kind::LoginPageSeen, 1}, {Recovery::Kind::Relogin, 1}, {Recovery::Kind::NetworkDown, 1},
        {Recovery::Kind::NetworkBack, 1}, {Recovery::Kind::StalledProgress, 1}};
    faults.handOffs = {{HandOff::Cause::WrongPassword, 1}, {HandOff::Cause::RunTickFailing, 2}};
    QTest::newRow("faults mended and hand-offs")
        << faults << QStringLiteral("本次挂机结束")
        << QStringList {QStringLiteral("学完1门课程：安全生产法律法规。"), QStringLiteral("本次共记入40.0分钟。"),
               QStringLiteral("自动处理故障6次：播放页面无响应后重新载入3次、进度停滞后重新打开课程1次、"
                              "登陆失效后重新登陆1次、网络中断后重新载入1次。"),
               QStringLiteral("需要您处理3次：平台不接受保存的密码1次、读不到课程进度2次，详见运行记录。")};

    Facts nothing;
    nothing.nothingToDo = true;
    QTest::newRow("nothing to do") << nothing << QStringLiteral("本次挂机结束")
                                   << QStringList {QStringLiteral("所选课程在开始时都已学完，本次没有需要学习的课程。"),
                                          QStringLiteral("运行中没有出现故障。"),
                                          QStringLiteral("没有需要您处理的情况。")};

    Facts queue;
    queue.students = {{QStringLiteral("王小明"), Outcome::Studied}, {QStringLiteral("李小红"), Outcome::Skipped},
        {QStringLiteral("张大力"), Outcome::Studied}, {QStringLiteral("赵六"), Outcome::NothingLeft}};
    queue.finished = {{QStringLiteral("安全生产法律法规"), QStringLiteral("王小明")},
        {QStringLiteral("安全生产法律法规"), QStringLiteral("张大力")}};
    queue.creditedSeconds = 120 * 60;
    queue.handOffs = {{HandOff::Cause::QueueStudentSkipped, 1}};
    QTest::newRow("a queue with one student skipped")
        << queue << QStringLiteral("排队挂机结束")
        << QStringList {
               QStringLiteral("共4名学员：学习2名（王小明、张大力），无课可学1名（赵六），跳过1名（李小红）。"),
               QStringLiteral("学完2门课程：安全生产法律法规（王小明）、安全生产法律法规（张大力）。"),
               QStringLiteral("本次共记入120.0分钟。"), QStringLiteral("运行中没有出现故障。"),
               QStringLiteral("需要您处理1次：排队中的学员被跳过1次，详见运行记录。")};

    Facts idleQueue;
    idleQueue.nothingToDo = true;
    idleQueue.students
        = {{QStringLiteral("王小明"), Outcome::NothingLeft}, {QStringLiteral("李小红"), Outcome::Skipped}};
    idleQueue.handOffs = {{HandOff::Cause::QueueStudentSkipped, 1}};
    QTest::newRow("a queue with nothing to do but a student skipped")
        << idleQueue << QStringLiteral("排队挂机结束")
        << QStringList {QStringLiteral("共2名学员：无课可学1名（王小明），跳过1名（李小红）。"),
               QStringLiteral("其余学员在开始时已学完全部课程，本次没有学习课程。"),
               QStringLiteral("运行中没有出现故障。"),
               QStringLiteral("需要您处理1次：排队中的学员被跳过1次，详见运行记录。")};

    Facts allSkipped = idleQueue;
    allSkipped.students.removeFirst();
    QTest::newRow("a queue whose every student was skipped")
        << allSkipped << QStringLiteral("排队挂机结束")
        << QStringList {QStringLiteral("共1名学员：跳过1名（李小红）。"), QStringLiteral("本次没有学习课程。"),
               QStringLiteral("运行中没有出现故障。"),
               QStringLiteral("需要您处理1次：排队中的学员被跳过1次，详见运行记录。")};
}

void TestRunSummary::composed()
{
    QFETCH(Facts, facts);
    QFETCH(QString, title);
    QFETCH(QStringList, lines);
    const RunSummary summary(facts);
    QCOMPARE(summary.title(), title);
    QCOMPARE(summary.lines(), lines);
    // The journal's one line holds the same words.
    QCOMPARE(summary.text(), title + QStringLiteral("：") + lines.join(QString()));
}

void TestRunSummary::tallyOfARun()
{
    CourseHistory history;
    // A course the last run met: what it had credited then is not this run's.
    history.creditRead(QStringLiteral("课程甲"), studied(QStringLiteral("40%"), 24));
    RunTally tally(history);
    tally.recovered(Recovery::Kind::HungPlayer);
    tally.handedOff(HandOff::Cause::UnansweredBox);
    QSignalSpy ended(&tally, &RunTally::ended);

    tally.begin();
    history.creditRead(QStringLiteral("课程甲"), studied(QStringLiteral("40%"), 24));
    history.courseOpened(QStringLiteral("课程甲"));
    tally.recovered(Recovery::Kind::ClosedPlayer);
    tally.recovered(Recovery::Kind::Relogin);
    history.creditRead(QStringLiteral("课程甲"), studied(QStringLiteral("已完成"), 60));
    history.courseFinished(QStringLiteral("课程甲"));
    // The next course, met for the first time: from its first reading.
    history.creditRead(QStringLiteral("课程乙"), studied(QStringLiteral("10%"), 6));
    history.courseOpened(QStringLiteral("课程乙"));
    tally.handedOff(HandOff::Cause::RunTickFailing);
    history.creditRead(QStringLiteral("课程乙"), studied(QStringLiteral("已完成"), 60));
    history.courseFinished(QStringLiteral("课程乙"));
    // Found finished again by a later tick: still one course.
    history.courseFinished(QStringLiteral("课程乙"));
    tally.end();

    QCOMPARE(ended.size(), 1);
    const RunSummary summary = ended.at(0).at(0).value<RunSummary>();
    const Facts &facts = summary.facts();
    QCOMPARE(facts.finished.size(), 2);
    QCOMPARE(facts.finished.at(0).name, QStringLiteral("课程甲"));
    QCOMPARE(facts.finished.at(1).name, QStringLiteral("课程乙"));
    QVERIFY(facts.finished.at(0).student.isEmpty());
    QCOMPARE(facts.creditedSeconds, (36 + 54) * 60);
    QVERIFY(!facts.nothingToDo);
    // What was told before the run began is not the run's.
    const QMap<Recovery::Kind, int> recoveries {{Recovery::Kind::ClosedPlayer, 1}, {Recovery::Kind::Relogin, 1}};
    QCOMPARE(facts.recoveries, recoveries);
    const QMap<HandOff::Cause, int> handOffs {{HandOff::Cause::RunTickFailing, 1}};
    QCOMPARE(facts.handOffs, handOffs);
    QVERIFY(facts.students.isEmpty());

    // The end starts the count afresh.
    const Facts after = tally.facts();
    QVERIFY(after.finished.isEmpty());
    QVERIFY(after.recoveries.isEmpty());
    QVERIFY(after.handOffs.isEmpty());
    QCOMPARE(after.creditedSeconds, 0);
}

void TestRunSummary::tallyOfNothingToDo()
{
    CourseHistory history;
    RunTally tally(history);
    QSignalSpy ended(&tally, &RunTally::ended);
    // A run taken up at start-up counts from the tally's making: the resume is its own.
    tally.recovered(Recovery::Kind::RunResumed);
    tally.end();
    QCOMPARE(ended.size(), 1);
    const Facts facts = ended.at(0).at(0).value<RunSummary>().facts();
    QVERIFY(facts.nothingToDo);
    QCOMPARE(facts.recoveries.value(Recovery::Kind::RunResumed), 1);

    // A run that opened a course has had something to do, even if none was finished.
    history.courseOpened(QStringLiteral("课程甲"));
    QVERIFY(!tally.facts().nothingToDo);
}

void TestRunSummary::tallyOfAQueue()
{
    CourseHistory history;
    RunTally tally(history);
    tally.recovered(Recovery::Kind::NetworkDown);
    const auto student = [&](int position, const QString &name) {
        history.studentStarted(name);
        tally.studentStarted(position, name);
    };
    // The queue begins at its first student: what came before is not its.
    student(1, QStringLiteral("王小明"));
    history.creditRead(QStringLiteral("课程甲"), studied(QStringLiteral("0%"), 0));
    history.courseOpened(QStringLiteral("课程甲"));
    history.creditRead(QStringLiteral("课程甲"), studied(QStringLiteral("已完成"), 60));
    history.courseFinished(QStringLiteral("课程甲"));
    student(2, QStringLiteral("李小红"));
    tally.handedOff(HandOff::Cause::QueueStudentSkipped);
    tally.studentSkipped(QStringLiteral("李小红"));
    student(3, QStringLiteral("赵六"));
    student(4, QStringLiteral("张大力"));
    // Another student's course of the same name is another course.
    history.creditRead(QStringLiteral("课程甲"), studied(QStringLiteral("50%"), 30));
    history.courseOpened(QStringLiteral("课程甲"));
    history.creditRead(QStringLiteral("课程甲"), studied(QStringLiteral("已完成"), 60));
    history.courseFinished(QStringLiteral("课程甲"));

    const Facts facts = tally.facts();
    QCOMPARE(facts.students.size(), 4);
    const QList<Outcome> outcomes {Outcome::Studied, Outcome::Skipped, Outcome::NothingLeft, Outcome::Studied};
    for (int k = 0; k < 4; ++k)
        QCOMPARE(facts.students.at(k).outcome, outcomes.at(k));
    QCOMPARE(facts.finished.size(), 2);
    QCOMPARE(facts.finished.at(0).student, QStringLiteral("王小明"));
    QCOMPARE(facts.finished.at(1).student, QStringLiteral("张大力"));
    QCOMPARE(facts.creditedSeconds, (60 + 30) * 60);
    QVERIFY(!facts.recoveries.contains(Recovery::Kind::NetworkDown));
    QCOMPARE(facts.handOffs.value(HandOff::Cause::QueueStudentSkipped), 1);
    QVERIFY(RunSummary(facts).isQueue());
}

QTEST_GUILESS_MAIN(TestRunSummary)
#include "tst_runsummary.moc"
