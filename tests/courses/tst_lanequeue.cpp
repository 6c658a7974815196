// The queue with several students at once, over a launcher that stands in for the lanes' processes
// and a store of its own: the first lanes take the first students, and a lane that is done takes
// the next waiting one at once, never before; a lane that dies is started again with its student
// after the pause while the others go on; three such ends skip the student, handed off, and the
// queue goes on. The store keeps the queue as it goes and forgets it after the last; a queue kept
// by a program that was killed goes on in a new one, studying students first. The computer is kept
// awake from the first lane to the last end, the finishing action comes once after it, and
// "停止挂机" stops every lane with no finishing action.

#include "FakeLaneLauncher.h"
#include "FakeStudyWindow.h"
#include "FakeWait.h"
#include "RecordingShutdown.h"
#include "TempAppFolder.h"
#include "WindowTestMain.h"
#include "base/UserTexts.h"
#include "browser/BrowserProfile.h"
#include "browser/PageAccess.h"
#include "courses/LaneLauncher.h"
#include "courses/LaneQueue.h"
#include "courses/StudyQueue.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"
#include "store/StudyState.h"
#include "study/FinishingActions.h"
#include "study/HandOff.h"
#include "study/SleepInhibitor.h"
#include "study/StudyContext.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;
using Result = LaneMessage::Result;

Q_DECLARE_METATYPE(LaneMessage)
Q_DECLARE_METATYPE(LaneMessage::Result)

namespace {

const QStringList kStudents {u"王小明"_s, u"李小红"_s, u"张大力"_s};

Timings laneTimings()
{
    Timings t;
    t.laneRestartDelay = milliseconds(20);
    t.laneStopGrace = milliseconds(30);
    t.finishStepWait = milliseconds(7);
    return t;
}

// One letter a student, in the queue's order: w waiting, s studying, d done, k skipped.
QString lettersOf(const KeptQueue &queue)
{
    QString letters;
    for (const KeptQueue::Student &student : queue.students) {
        switch (student.state) {
        case KeptQueue::StudentState::Waiting:
            letters += u'w';
            break;
        case KeptQueue::StudentState::Studying:
            letters += u's';
            break;
        case KeptQueue::StudentState::Done:
            letters += u'd';
            break;
        case KeptQueue::StudentState::Skipped:
            letters += u'k';
            break;
        }
    }
    return letters;
}

KeptQueue queueOf(const QStringList &names, const QString &letters, int laneCount)
{
    KeptQueue queue;
    for (int k = 0; k < names.size(); ++k) {
        const QChar c = letters.at(k);
        queue.students.append({names.at(k),
            c == u'd'       ? KeptQueue::StudentState::Done
                : c == u'k' ? KeptQueue::StudentState::Skipped
                : c == u's' ? KeptQueue::StudentState::Studying
                            : KeptQueue::StudentState::Waiting});
    }
    queue.finishAction = FinishAction::PowerOff;
    queue.minutesPerCourse = 40;
    queue.laneCount = laneCount;
    return queue;
}

// The window, the store, the finishing actions and the inhibitor of the program around the
// queue; the inhibitor's buses are not there, so what it wants to hold is all there is to see.
struct Fixture {
    Fixture()
        : pages(window, timings)
        , finishing(context, shutdown)
    {
        makeQueue();
    }

    // A queue of its own over the same store, as after the program was killed and started again.
    void makeQueue()
    {
        queue.reset();
        launcher = std::make_unique<FakeLaneLauncher>();
        queue = std::make_unique<LaneQueue>(context, dbase, *launcher, handOff, finishing, &inhibitor);
    }

    // The kept queue's letters, "none" when none is kept.
    QString kept()
    {
        KeptQueue read;
        const KeptRead outcome = dbase.keptQueue().readKeptQueue(read);
        if (outcome == KeptRead::NoRun)
            return u"none"_s;
        return outcome == KeptRead::Kept ? lettersOf(read) : u"unreadable"_s;
    }
    int keptLanes()
    {
        KeptQueue read;
        return dbase.keptQueue().readKeptQueue(read) == KeptRead::Kept ? read.laneCount : 0;
    }

    Timings timings = laneTimings();
    BrowserProfile profile {QString(), true};
    FakeStudyWindow window {profile.profile()};
    PageAccess pages;
    FakeWait wait;
    StudyState state;
    StudyContext context {timings, window, pages, wait, state};
    RecordingShutdown shutdown;
    FinishingActions finishing;
    TempAppFolder folder;
    PasswordVault vault {folder.keyFolder()};
    Tdm_Dbase dbase {folder.path(), vault};
    HandOff handOff;
    SleepInhibitor inhibitor {QDBusConnection(u"no-system-bus"_s), QDBusConnection(u"no-session-bus"_s)};
    std::unique_ptr<FakeLaneLauncher> launcher;
    std::unique_ptr<LaneQueue> queue;
};

using Start = FakeLaneLauncher::Start;

} // namespace

class TestLaneQueue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void laneCountAndRefusals_data();
    void laneCountAndRefusals();
    void freeLaneTakesTheNext_data();
    void freeLaneTakesTheNext();
    void deadLaneStartsAgain_data();
    void deadLaneStartsAgain();
    void laneThatKeepsDying_data();
    void laneThatKeepsDying();
    void laneThatDoesNotEndAfterItsEnding();
    void goesOnAfterAKill();
    void resumesWhatWasKept_data();
    void resumesWhatWasKept();
    void stopAll_data();
    void stopAll();
};

void TestLaneQueue::initTestCase()
{
    qRegisterMetaType<LaneMessage>();
}

void TestLaneQueue::laneCountAndRefusals_data()
{
    QTest::addColumn<int>("students");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("lanes");
    QTest::addColumn<int>("kept");
    QTest::newRow("none asked for") << 3 << 0 << 1 << 1;
    QTest::newRow("below none") << 3 << -2 << 1 << 1;
    QTest::newRow("one") << 3 << 1 << 1 << 1;
    QTest::newRow("more lanes than students") << 2 << 5 << 2 << 5;
    QTest::newRow("the most") << 10 << 8 << 8 << 8;
    QTest::newRow("above the most") << 10 << 12 << 8 << 8;
}

void TestLaneQueue::laneCountAndRefusals()
{
    QFETCH(int, students);
    QFETCH(int, asked);
    QFETCH(int, lanes);
    QFETCH(int, kept);
    Fixture f;
    QVERIFY(!f.queue->start({}, FinishAction::Stop, 30, 2));
    QCOMPARE(f.kept(), u"none"_s);
    QVERIFY(!f.queue->active());
    QVERIFY(!f.inhibitor.isWanted());

    QStringList names;
    for (int k = 0; k < students; ++k)
        names << u"学员%1"_s.arg(k + 1);
    QVERIFY(f.queue->start(names, FinishAction::Stop, 30, asked));
    QVERIFY(f.queue->active());
    QCOMPARE(f.queue->laneCount(), lanes);
    QCOMPARE(f.launcher->starts.size(), lanes);
    for (int k = 0; k < lanes; ++k) {
        QCOMPARE(f.launcher->starts[k], (Start {k + 1, names[k], 30}));
        QCOMPARE(f.queue->laneStudent(k + 1), names[k]);
    }
    QCOMPARE(f.kept(), QString(lanes, u's') + QString(students - lanes, u'w'));
    QCOMPARE(f.keptLanes(), kept);
    // A queue is on: another is not started beside it.
    QVERIFY(!f.queue->start(names, FinishAction::Stop, 30, asked));
    QCOMPARE(f.launcher->starts.size(), lanes);
}

void TestLaneQueue::freeLaneTakesTheNext_data()
{
    QTest::addColumn<int>("firstFree"); // the lane that ends first
    QTest::addColumn<Result>("result"); // its student's end
    QTest::addColumn<QString>("why"); // as its ending tells it
    QTest::addColumn<QString>("keptAfter"); // the kept queue once it has taken the third student
    QTest::addColumn<QString>("summary");
    const QString why = u"登陆失败"_s;
    QTest::newRow("lane 1 done") << 1 << Result::Done << why << u"dss"_s
                                 << u"排队挂机结束：共3名学员，学完3名，跳过0名。"_s;
    QTest::newRow("lane 2 done") << 2 << Result::Done << why << u"sds"_s
                                 << u"排队挂机结束：共3名学员，学完3名，跳过0名。"_s;
    QTest::newRow("lane 2, nothing left")
        << 2 << Result::Nothing << why << u"sds"_s << u"排队挂机结束：共3名学员，学完3名，跳过0名。"_s;
    QTest::newRow("lane 1 skipped") << 1 << Result::Skipped << why << u"kss"_s
                                    << u"排队挂机结束：共3名学员，学完2名，跳过1名（王小明）。"_s;
    // The person closed the lane's window: their student is theirs now, and the lane goes on.
    QTest::newRow("lane 2's window closed by hand") << 2 << Result::Skipped << UserTexts::laneWindowClosed << u"sks"_s
                                                    << u"排队挂机结束：共3名学员，学完2名，跳过1名（李小红）。"_s;
}

void TestLaneQueue::freeLaneTakesTheNext()
{
    QFETCH(int, firstFree);
    QFETCH(Result, result);
    QFETCH(QString, why);
    QFETCH(QString, keptAfter);
    QFETCH(QString, summary);
    Fixture f;
    LaneQueue &queue = *f.queue;
    FakeLaneLauncher &launcher = *f.launcher;
    QSignalSpy started(&queue, &LaneQueue::laneStarted);
    QSignalSpy told(&queue, &LaneQueue::laneMessage);
    QSignalSpy free(&queue, &LaneQueue::laneFree);
    QSignalSpy skipped(&queue, &LaneQueue::studentSkipped);
    QSignalSpy finished(&queue, &LaneQueue::finished);
    QVERIFY(queue.start(kStudents, FinishAction::PowerOff, 45, 2));
    QCOMPARE(launcher.starts, (QList<Start> {{1, kStudents[0], 45}, {2, kStudents[1], 45}}));
    QCOMPARE(started.size(), 2);
    QCOMPARE(f.kept(), u"ssw"_s);
    QVERIFY(f.inhibitor.isWanted());

    // What the lanes tell reaches the window; the other lane studying on takes nobody.
    const int other = 3 - firstFree;
    LaneMessage state;
    state.student = kStudents[other - 1];
    state.course = 2;
    state.courses = 3;
    state.activity = LaneMessage::Activity::Studying;
    launcher.tell(other, state);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0][0].toInt(), other);
    QCOMPARE(told[0][1].value<LaneMessage>(), state);
    QCOMPARE(launcher.starts.size(), 2);
    queue.show(other);
    QCOMPARE(launcher.sent, (QList<QPair<int, LaneMessage::Kind>> {{other, LaneMessage::Kind::Show}}));

    // The ending alone frees no lane: its process has still to end.
    launcher.tell(firstFree, LaneMessage::ended(kStudents[firstFree - 1], result, why));
    QCOMPARE(launcher.starts.size(), 2);
    QCOMPARE(f.kept(), u"ssw"_s);
    launcher.end(firstFree, true);
    QCOMPARE(launcher.starts.size(), 3);
    QCOMPARE(launcher.starts[2], (Start {firstFree, kStudents[2], 45}));
    QCOMPARE(queue.laneStudent(firstFree), kStudents[2]);
    QCOMPARE(f.kept(), keptAfter);
    QCOMPARE(free.size(), 0);
    QCOMPARE(skipped.size(), result == Result::Skipped ? 1 : 0);
    if (result == Result::Skipped)
        QCOMPARE(skipped[0], (QVariantList {kStudents[firstFree - 1], why}));

    // The other lane ends: no student is left for it, but the third still studies.
    launcher.finish(other, Result::Done);
    QCOMPARE(free.size(), 1);
    QCOMPARE(free[0][0].toInt(), other);
    QVERIFY(f.inhibitor.isWanted());
    QCOMPARE(f.kept().count(u's'), 1);
    QCOMPARE(launcher.starts.size(), 3);

    // The last end: the finishing action once, after the kept queue and the hold are gone.
    launcher.finish(firstFree, Result::Done);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished[0][0].toString(), summary);
    QCOMPARE(f.kept(), u"none"_s);
    QVERIFY(!f.inhibitor.isWanted());
    QCOMPARE(f.shutdown.requests, 1);
    QCOMPARE(f.state.finishAction, FinishAction::PowerOff);
    QVERIFY(f.window.statusHistory().contains(summary));
    QVERIFY(!queue.active());
    QCOMPARE(queue.laneCount(), 0);
    // A tick asked for now runs after any the queue had asked for: nothing more came before it.
    bool probed = false;
    f.context.ticks->runSoon(TickSequencer::Tick::Queue, [&probed] { probed = true; }, 1);
    QTRY_VERIFY_WITH_TIMEOUT(probed, 10000);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(f.shutdown.requests, 1);
    QCOMPARE(launcher.startsWhileRunning, 0);
    QCOMPARE(launcher.stops, QList<int>());
}

void TestLaneQueue::deadLaneStartsAgain_data()
{
    QTest::addColumn<bool>("toldEnded"); // the lane wrote its ending before it died
    QTest::newRow("crashed without an ending") << false;
    QTest::newRow("an ending, then an error") << true;
}

void TestLaneQueue::deadLaneStartsAgain()
{
    QFETCH(bool, toldEnded);
    Fixture f;
    LaneQueue &queue = *f.queue;
    FakeLaneLauncher &launcher = *f.launcher;
    QSignalSpy started(&queue, &LaneQueue::laneStarted);
    QSignalSpy restarting(&queue, &LaneQueue::laneRestarting);
    QVERIFY(queue.start(kStudents, FinishAction::PowerOff, 45, 2));
    if (toldEnded)
        launcher.tell(1, LaneMessage::ended(kStudents[0], Result::Done));
    launcher.end(1, false);
    QCOMPARE(restarting.size(), 1);
    QCOMPARE(restarting[0], (QVariantList {1, kStudents[0]}));
    // Not at once, and the student is neither done nor given up.
    QCOMPARE(launcher.starts.size(), 2);
    QCOMPARE(f.kept(), u"ssw"_s);
    QVERIFY(f.inhibitor.isWanted());
    QVERIFY(started.wait(10000));
    QCOMPARE(launcher.starts.size(), 3);
    QCOMPARE(launcher.starts[2], (Start {1, kStudents[0], 45}));
    QCOMPARE(started.last(), (QVariantList {1, kStudents[0]}));
    QCOMPARE(f.kept(), u"ssw"_s);
    // The other lane was left alone.
    QCOMPARE(launcher.stops, QList<int>());
    QCOMPARE(launcher.running.value(2), kStudents[1]);
    QCOMPARE(queue.laneStudent(2), kStudents[1]);
    // The ending of the run before does not count for the new one.
    launcher.end(1, true);
    QCOMPARE(restarting.size(), 2);
    QCOMPARE(f.kept(), u"ssw"_s);
}

void TestLaneQueue::laneThatDoesNotEndAfterItsEnding()
{
    Fixture f;
    LaneQueue &queue = *f.queue;
    FakeLaneLauncher &launcher = *f.launcher;
    QSignalSpy started(&queue, &LaneQueue::laneStarted);
    QSignalSpy restarting(&queue, &LaneQueue::laneRestarting);
    QVERIFY(queue.start(kStudents, FinishAction::PowerOff, 45, 2));
    launcher.tell(1, LaneMessage::ended(kStudents[0], Result::Done));
    // The lane has told its end but its process stays: after the grace it is stopped, and its
    // student counts as it told, not as a lane that died.
    QTRY_COMPARE_WITH_TIMEOUT(launcher.stops, QList<int> {1}, 10000);
    QCOMPARE(f.kept(), u"ssw"_s);
    launcher.end(1, false);
    QCOMPARE(restarting.size(), 0);
    QCOMPARE(f.kept(), u"dss"_s);
    QCOMPARE(started.last(), (QVariantList {1, kStudents[2]}));
}

void TestLaneQueue::laneThatKeepsDying_data()
{
    QTest::addColumn<int>("deaths"); // of the first student's lane, before anything else
    QTest::addColumn<QString>("keptAfter");
    QTest::newRow("twice, then done") << 2 << u"dss"_s;
    QTest::newRow("three times") << 3 << u"kss"_s;
}

void TestLaneQueue::laneThatKeepsDying()
{
    QFETCH(int, deaths);
    QFETCH(QString, keptAfter);
    Fixture f;
    LaneQueue &queue = *f.queue;
    FakeLaneLauncher &launcher = *f.launcher;
    QSignalSpy started(&queue, &LaneQueue::laneStarted);
    QSignalSpy skipped(&queue, &LaneQueue::studentSkipped);
    QSignalSpy handedOff(&f.handOff, &HandOff::handedOff);
    QVERIFY(queue.start(kStudents, FinishAction::PowerOff, 45, 2));
    for (int k = 0; k < deaths; ++k) {
        const qsizetype before = started.size();
        launcher.end(1, false);
        if (k + 1 < LaneQueue::kUncleanEndsAllowed) {
            QVERIFY(started.wait(10000));
            QCOMPARE(started.size(), before + 1);
            QCOMPARE(started.last(), (QVariantList {1, kStudents[0]}));
        }
    }
    if (deaths < LaneQueue::kUncleanEndsAllowed)
        launcher.finish(1, Result::Done);
    // The third student comes at once, in the lane that was the first one's.
    QCOMPARE(launcher.starts.last(), (Start {1, kStudents[2], 45}));
    QCOMPARE(f.kept(), keptAfter);
    const bool gaveUp = deaths >= LaneQueue::kUncleanEndsAllowed;
    QCOMPARE(skipped.size(), gaveUp ? 1 : 0);
    QCOMPARE(handedOff.size(), gaveUp ? 1 : 0);
    if (gaveUp) {
        QCOMPARE(skipped[0], (QVariantList {kStudents[0], LaneQueue::kLaneKeepsDying}));
        QCOMPARE(handedOff[0][0].value<HandOff::Cause>(), HandOff::Cause::QueueStudentSkipped);
        QCOMPARE(handedOff[0][1].toString(), StudyQueue::skippedText(kStudents[0], LaneQueue::kLaneKeepsDying));
    }
    // The count is the student's: the next one's lane starts again after its own first death.
    QSignalSpy restarting(&queue, &LaneQueue::laneRestarting);
    launcher.end(1, false);
    QCOMPARE(restarting.size(), 1);
    QCOMPARE(restarting[0], (QVariantList {1, kStudents[2]}));
    QCOMPARE(launcher.startsWhileRunning, 0);
}

void TestLaneQueue::goesOnAfterAKill()
{
    Fixture f;
    const QStringList four = kStudents + QStringList {u"赵六"_s};
    QVERIFY(f.queue->start(four, FinishAction::PowerOff, 45, 2));
    // The second is done and the third takes its lane; then the program is killed: nothing ends
    // in order, the kept queue stays as it was.
    f.launcher->finish(2, Result::Done);
    QCOMPARE(f.kept(), u"sdsw"_s);
    f.makeQueue();
    QVERIFY(f.queue->resumeKept());
    QCOMPARE(f.launcher->starts, (QList<Start> {{1, four[0], 45}, {2, four[2], 45}}));
    QCOMPARE(f.kept(), u"sdsw"_s);
    QVERIFY(f.inhibitor.isWanted());
    f.launcher->finish(2, Result::Done);
    QCOMPARE(f.launcher->starts.last(), (Start {2, four[3], 45}));
    QCOMPARE(f.kept(), u"sdds"_s);
    QCOMPARE(f.keptLanes(), 2);
}

void TestLaneQueue::resumesWhatWasKept_data()
{
    QTest::addColumn<QString>("letters"); // of the kept queue, "" for none kept
    QTest::addColumn<int>("laneCount");
    QTest::addColumn<QStringList>("lanes"); // the students the lanes take, in lane order
    // Studying students before waiting ones, wherever they stand in the queue.
    QTest::newRow("studying ones first") << u"wsdsw"_s << 2 << QStringList {u"乙"_s, u"丁"_s};
    QTest::newRow("a lane left over for the waiting") << u"dswww"_s << 3 << QStringList {u"乙"_s, u"丙"_s, u"丁"_s};
    QTest::newRow("fewer left than lanes") << u"ddksw"_s << 4 << QStringList {u"丁"_s, u"戊"_s};
    // What the one-at-a-time queue takes up, and what nobody does.
    QTest::newRow("one lane") << u"dswww"_s << 1 << QStringList();
    QTest::newRow("nobody left") << u"ddkdd"_s << 3 << QStringList();
    QTest::newRow("nothing kept") << QString() << 3 << QStringList();
}

void TestLaneQueue::resumesWhatWasKept()
{
    QFETCH(QString, letters);
    QFETCH(int, laneCount);
    QFETCH(QStringList, lanes);
    const QStringList names {u"甲"_s, u"乙"_s, u"丙"_s, u"丁"_s, u"戊"_s};
    Fixture f;
    if (!letters.isEmpty())
        QVERIFY(f.dbase.keptQueue().saveKeptQueue(queueOf(names, letters, laneCount)));
    QCOMPARE(f.queue->resumeKept(), !lanes.isEmpty());
    QList<Start> expected;
    for (int k = 0; k < lanes.size(); ++k)
        expected.append({k + 1, lanes[k], 40});
    QCOMPARE(f.launcher->starts, expected);
    QCOMPARE(f.queue->laneCount(), int(lanes.size()));
    QCOMPARE(f.inhibitor.isWanted(), !lanes.isEmpty());
    // What is not taken up stays kept as it was, for whoever takes it up.
    if (lanes.isEmpty())
        QCOMPARE(f.kept(), letters.isEmpty() ? u"none"_s : letters);
    else
        QVERIFY(!f.queue->resumeKept());
}

void TestLaneQueue::stopAll_data()
{
    QTest::addColumn<bool>("oneRestarting"); // lane 1 has died and waits for its start again
    QTest::newRow("both lanes studying") << false;
    QTest::newRow("one lane about to start again") << true;
}

void TestLaneQueue::stopAll()
{
    QFETCH(bool, oneRestarting);
    Fixture f;
    LaneQueue &queue = *f.queue;
    FakeLaneLauncher &launcher = *f.launcher;
    QSignalSpy stopped(&queue, &LaneQueue::stopped);
    QSignalSpy free(&queue, &LaneQueue::laneFree);
    QSignalSpy restarting(&queue, &LaneQueue::laneRestarting);
    QSignalSpy finished(&queue, &LaneQueue::finished);
    QVERIFY(queue.start(kStudents, FinishAction::PowerOff, 45, 2));
    if (oneRestarting)
        launcher.end(1, false);
    queue.stopAll();
    const QList<int> asked = oneRestarting ? QList<int> {2} : QList<int> {1, 2};
    QCOMPARE(launcher.stops, asked);
    QCOMPARE(f.kept(), u"none"_s);
    QVERIFY(!f.inhibitor.isWanted());
    // Not over while a lane still ends: nothing new starts meanwhile.
    QCOMPARE(stopped.size(), 0);
    QVERIFY(queue.active());
    QVERIFY(!queue.start(kStudents, FinishAction::Stop, 45, 2));
    for (int lane : asked)
        launcher.end(lane, false);
    QCOMPARE(stopped.size(), 1);
    QVERIFY(!queue.active());
    QCOMPARE(free.size(), 2);
    // Nobody is started again, and no finishing action comes: a restart put off before the stop
    // would have come before a timer of twice its pause started after it.
    QTimer probe;
    probe.setSingleShot(true);
    probe.setTimerType(Qt::PreciseTimer);
    QSignalSpy probed(&probe, &QTimer::timeout);
    probe.start(2 * f.timings.laneRestartDelay);
    QVERIFY(probed.wait(10000));
    QCOMPARE(launcher.starts.size(), 2);
    QCOMPARE(restarting.size(), oneRestarting ? 1 : 0);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(f.shutdown.requests, 0);
    QCOMPARE(f.kept(), u"none"_s);
    // A stopped queue is stopped once; then a new one may start.
    queue.stopAll();
    QCOMPARE(stopped.size(), 1);
    QVERIFY(queue.start(kStudents, FinishAction::Stop, 45, 2));
    QCOMPARE(launcher.starts.size(), 4);
}

VARNELLE_WINDOW_TEST_MAIN(TestLaneQueue)
#include "tst_lanequeue.moc"
