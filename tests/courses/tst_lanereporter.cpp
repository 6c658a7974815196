// The lines a study lane writes as its run goes, from the run's summary, its hand-offs and its
// queue's end: each line one JSON object that the program that started the lane reads back, and
// nothing after the ending or after the lane was silenced.

#include "WindowTestMain.h"
#include "base/ManualSteadyClock.h"
#include "courses/CourseList.h"
#include "courses/LaneReporter.h"
#include "courses/RunStateSummary.h"
#include "store/StudyState.h"
#include "study/HandOff.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using std::chrono::hours;

namespace {

const QString kStudent = u"王小明"_s;

// Three courses, the middle one 45% done; a summary over them that refreshes only when told to,
// and a reporter whose lines are kept as written.
struct ReporterFixture {
    ReporterFixture()
        : summary(courses, state, clock, hours(1))
        , reporter(kStudent, summary, handOff, [this](const QByteArray &line) { lines << line; })
    {
        courses.setRowCount(3);
        const QStringList progress {u"已完成"_s, u"45%"_s, u"0%"_s};
        for (int k = 0; k < 3; ++k) {
            courses.appendName(u"课程%1"_s.arg(k + 1));
            courses.setProgress(k, progress[k]);
            courses.setChecked(k, true);
        }
    }

    // The run studies this row of the course list.
    void studyRow(int row)
    {
        state.autoSwitchMode = true;
        state.courseRow = row;
        summary.courseChanged();
    }
    // Every line read back; a line that cannot be read fails the test.
    QList<LaneMessage> messages() const
    {
        QList<LaneMessage> read;
        for (const QByteArray &line : lines) {
            const std::optional<LaneMessage> message = LaneMessage::fromLine(line);
            [&] { QVERIFY2(message && line.endsWith('\n') && line.count('\n') == 1, line.constData()); }();
            if (message)
                read << *message;
        }
        return read;
    }

    CourseList courses;
    StudyState state;
    ManualSteadyClock clock {1000};
    HandOff handOff;
    RunStateSummary summary;
    QList<QByteArray> lines;
    LaneReporter reporter;
};

} // namespace

class TestLaneReporter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tellsTheRunAsItGoes();
    void endsWithWhatTheQueueCameTo_data();
    void endsWithWhatTheQueueCameTo();
    void silencedTellsNothingMore();
};

void TestLaneReporter::tellsTheRunAsItGoes()
{
    ReporterFixture f;
    f.reporter.begin();
    f.summary.studentStarted(1, 1);
    f.clock.advance(125000);
    f.summary.courseChanged(); // no run yet: nothing has moved on but the time
    Q_EMIT f.summary.changed();
    f.studyRow(1);
    f.studyRow(1); // the same once more: no new line
    f.handOff.raise(HandOff::Cause::WrongPassword, u"密码错误"_s);
    f.handOff.clear(HandOff::Cause::WrongPassword);
    f.clock.advance(60000);
    Q_EMIT f.summary.changed();
    f.summary.runOver();

    const QList<LaneMessage> m = f.messages();
    QCOMPARE(m.size(), 7);
    QCOMPARE(m[0], LaneMessage::started(kStudent));
    for (int k = 1; k < m.size(); ++k) {
        QCOMPARE(m[k].kind, LaneMessage::Kind::State);
        QCOMPARE(m[k].student, kStudent);
    }
    // Logging in: no course yet, the time from the queue's start.
    QCOMPARE(m[1].activity, LaneMessage::Activity::LoggingIn);
    QCOMPARE(m[1].course, 0);
    QCOMPARE(m[1].elapsedMs, 0);
    QCOMPARE(m[2].activity, LaneMessage::Activity::LoggingIn);
    QCOMPARE(m[2].elapsedMs, 125000);
    // The second of three courses, at the progress the course table gave.
    QCOMPARE(m[3].activity, LaneMessage::Activity::Studying);
    QCOMPARE(m[3].course, 2);
    QCOMPARE(m[3].courses, 3);
    QCOMPARE(m[3].progress, u"45%"_s);
    QCOMPARE(m[3].text, u"第 2/3 门  进度 45%  已学习 0小时02分"_s);
    // Handed off while the hand-off stands, studying again once it is cleared.
    QCOMPARE(m[4].activity, LaneMessage::Activity::HandedOff);
    QCOMPARE(m[4].course, 2);
    QCOMPARE(m[5].activity, LaneMessage::Activity::Studying);
    QCOMPARE(m[5].elapsedMs, 185000);
    // The run over, the queue still on: no course, still studying (not logging in again).
    QCOMPARE(m[6].activity, LaneMessage::Activity::Studying);
    QCOMPARE(m[6].course, 0);
    QCOMPARE(m[6].text, u"已学习 0小时03分"_s);
}

void TestLaneReporter::endsWithWhatTheQueueCameTo_data()
{
    QTest::addColumn<QString>("skippedWhy"); // empty: not skipped
    QTest::addColumn<bool>("nothingLeft");
    QTest::addColumn<LaneMessage::Result>("result");
    QTest::newRow("done") << QString() << false << LaneMessage::Result::Done;
    QTest::newRow("nothing to study") << QString() << true << LaneMessage::Result::Nothing;
    QTest::newRow("skipped") << u"登陆后打不开学员的课程列表。"_s << false << LaneMessage::Result::Skipped;
}

void TestLaneReporter::endsWithWhatTheQueueCameTo()
{
    QFETCH(QString, skippedWhy);
    QFETCH(bool, nothingLeft);
    QFETCH(LaneMessage::Result, result);
    ReporterFixture f;
    QSignalSpy ended(&f.reporter, &LaneReporter::ended);
    f.reporter.begin();
    f.summary.studentStarted(1, 1);
    if (!skippedWhy.isEmpty()) {
        // The queue hands a skipped student off as it skips them: that is no hand-off of the run.
        f.handOff.raise(HandOff::Cause::QueueStudentSkipped, u"不能自动学习，已跳过"_s);
        f.handOff.clear(HandOff::Cause::QueueStudentSkipped);
        f.reporter.studentSkipped(skippedWhy);
    }
    if (nothingLeft)
        f.reporter.nothingLeft();
    f.summary.queueOver();
    f.reporter.queueFinished();
    // Nothing comes after the ending.
    f.reporter.queueFinished();
    f.summary.studentStarted(1, 1);
    f.reporter.begin();

    const QList<LaneMessage> m = f.messages();
    QCOMPARE(m.size(), 4);
    for (int k = 1; k < 3; ++k)
        QCOMPARE(m[k].activity, LaneMessage::Activity::LoggingIn);
    QCOMPARE(m.constLast().kind, LaneMessage::Kind::Ended);
    QCOMPARE(m.constLast().student, kStudent);
    QCOMPARE(m.constLast().result, result);
    QCOMPARE(m.constLast().why, skippedWhy);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended[0][0].value<LaneMessage::Result>(), result);
}

void TestLaneReporter::silencedTellsNothingMore()
{
    ReporterFixture f;
    QSignalSpy ended(&f.reporter, &LaneReporter::ended);
    f.reporter.begin();
    f.studyRow(2);
    QCOMPARE(f.lines.size(), 2);
    f.reporter.silence();
    f.summary.stopped();
    f.handOff.raise(HandOff::Cause::NetworkDown, u"网络中断"_s);
    f.reporter.queueFinished();
    QCOMPARE(f.lines.size(), 2);
    QCOMPARE(ended.size(), 0);
}

VARNELLE_WINDOW_TEST_MAIN(TestLaneReporter)
#include "tst_lanereporter.moc"
