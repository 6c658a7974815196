// The study queue as the program puts it together, without a platform: a queue kept in the store
// goes on when the kept run of its current student is taken up at start-up, and the run's end
// then moves it on instead of the finishing action; a kept run of somebody else leaves it alone.
// A queue kept with no run to take up (the program ended between two students, or during a
// student's login) is offered at start-up with the kept run's notice and goes on with the student
// it had come to; what the person ended, or cancelled, does not go on. Logins that cannot reach a
// platform hand their student off, and the queue still comes to its own finishing action.

#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/MainWindow.h"
#include "browser/MessageBoxes.h"
#include "courses/RunKeeper.h"
#include "courses/RunResume.h"
#include "courses/StudyQueue.h"
#include "store/StudyState.h"
#include "study/RunJournal.h"
#include "study/StudyPanel.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

KeptQueue keptQueue()
{
    KeptQueue queue;
    queue.students = {{u"王小明"_s, KeptQueue::StudentState::Done}, {u"李小红"_s, KeptQueue::StudentState::Studying},
        {u"张大力"_s, KeptQueue::StudentState::Waiting}};
    queue.finishAction = FinishAction::PowerOff;
    queue.minutesPerCourse = 30;
    queue.courseListUrl = u"http://www.varnelle.cn.localhost:9/Study/CourseList.aspx"_s;
    return queue;
}

// One letter a student, in the queue's order: d done, k skipped, s studying, w waiting.
KeptQueue queueIn(const QString &states)
{
    KeptQueue queue = keptQueue();
    for (int k = 0; k < queue.students.size(); ++k) {
        const QChar state = states.at(k);
        queue.students[k].state = state == u'd' ? KeptQueue::StudentState::Done
            : state == u'k'                     ? KeptQueue::StudentState::Skipped
            : state == u's'                     ? KeptQueue::StudentState::Studying
                                                : KeptQueue::StudentState::Waiting;
    }
    return queue;
}

} // namespace

class TestStudyQueue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<WindowFixture>();
        for (const QString &name : {u"王小明"_s, u"李小红"_s, u"张大力"_s}) {
            QVERIFY(m_f->dbase.insertStudent(StudentRecord {name,
                u"http://www.varnelle.cn.localhost:9/Space/Login.aspx"_s, u"110101199001011234"_s, u"pw"_s, 600}));
        }
        QVERIFY(m_f->dbase.keptQueue().saveKeptQueue(keptQueue()));
    }
    void cleanup() { m_f.reset(); }
    void goesOnWithTheRunTakenUp();
    void leavesTheQueueForAnotherStudentsRun();
    void goesOnWithoutAKeptRun_data();
    void goesOnWithoutAKeptRun();
    void whatIsNotToGoOnStays_data();
    void whatIsNotToGoOnStays();
    void followsItsRunWithoutKeepingIt();

private:
    // Once the notice would have run out in full (a step past it, from the program's table).
    void pastTheNotice()
    {
        QTimer past;
        past.setSingleShot(true);
        QSignalSpy over(&past, &QTimer::timeout);
        past.start(WindowFixture::testTimings().resumeNoticeWait + 2 * WindowFixture::testTimings().resumeNoticeStep);
        QVERIFY(over.wait(10000));
    }

    std::unique_ptr<WindowFixture> m_f;
};

void TestStudyQueue::goesOnWithTheRunTakenUp()
{
    StudyQueue &queue = m_f->automation->studyQueue();
    QSignalSpy started(&queue, &StudyQueue::studentStarted);
    QSignalSpy skipped(&queue, &StudyQueue::studentSkipped);
    QSignalSpy finished(&queue, &StudyQueue::finished);
    // The resume has logged the kept run's student in and says the run goes on.
    m_f->pubdata.studyState().oneClickStudent = u"李小红"_s;
    Q_EMIT m_f->automation->runResume().resumed();
    QVERIFY(queue.active());
    QCOMPARE(started.size(), 1);
    QCOMPARE(started[0][0].toInt(), 2);
    QCOMPARE(started[0][1].toInt(), 3);
    QCOMPARE(m_f->window->ui().pnl_ts->pnl_ts_student->text(), u"学员 2/3：李小红"_s);

    // The run's end is the queue's: no finishing action yet, the next student comes.
    m_f->pubdata.studyState().autoSwitchMode = true;
    QVERIFY(queue.runEnded());
    QVERIFY(!m_f->pubdata.studyState().autoSwitchMode);
    QCOMPARE(m_f->shutdown.requests, 0);
    KeptQueue kept;
    QCOMPARE(m_f->dbase.keptQueue().readKeptQueue(kept), Tdm_Dbase::KeptRunRead::Kept);
    QCOMPARE(kept.students[1].state, KeptQueue::StudentState::Done);

    // The last student cannot reach the platform here: handed off; then the queue's own action.
    QVERIFY(finished.wait(20000));
    QCOMPARE(started.size(), 2);
    QCOMPARE(started[1][2].toString(), u"张大力"_s);
    QCOMPARE(skipped.size(), 1);
    QCOMPARE(m_f->shutdown.requests, 1);
    QVERIFY(!queue.active());
    QCOMPARE(m_f->dbase.keptQueue().readKeptQueue(kept), Tdm_Dbase::KeptRunRead::NoRun);
    QVERIFY(m_f->window->ui().pnl_ts->pnl_ts_student->text().isEmpty());
}

void TestStudyQueue::leavesTheQueueForAnotherStudentsRun()
{
    StudyQueue &queue = m_f->automation->studyQueue();
    m_f->pubdata.studyState().oneClickStudent = u"张大力"_s;
    Q_EMIT m_f->automation->runResume().resumed();
    QVERIFY(!queue.active());
    // Not the queue's run: its end is the run's own finishing action.
    QVERIFY(!queue.runEnded());
    KeptQueue kept;
    QCOMPARE(m_f->dbase.keptQueue().readKeptQueue(kept), Tdm_Dbase::KeptRunRead::Kept);
    QCOMPARE(kept, keptQueue());
}

void TestStudyQueue::goesOnWithoutAKeptRun_data()
{
    QTest::addColumn<QString>("states");
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("position");
    QTest::newRow("between two students") << u"dww"_s << u"none"_s << 2;
    // The student was logging in, or their first course opening, when the program died.
    QTest::newRow("during a student's login") << u"dsw"_s << u"none"_s << 2;
    QTest::newRow("after a skipped student") << u"dkw"_s << u"none"_s << 3;
    QTest::newRow("a kept run no longer on") << u"dsw"_s << u"inactive"_s << 2;
    QTest::newRow("a damaged kept run") << u"dsw"_s << u"damaged"_s << 2;
}

void TestStudyQueue::goesOnWithoutAKeptRun()
{
    QFETCH(QString, states);
    QFETCH(QString, run);
    QFETCH(int, position);
    QVERIFY(m_f->dbase.keptQueue().saveKeptQueue(queueIn(states)));
    if (run == u"inactive"_s) {
        KeptRun kept;
        kept.student = u"李小红"_s;
        kept.courseListUrl = keptQueue().courseListUrl;
        kept.courses = {{u"安全生产知识"_s, KeptRun::CourseState::Open}};
        kept.updatedAt = QDateTime::currentDateTimeUtc();
        QVERIFY(m_f->dbase.saveKeptRun(kept));
    }
    if (run == u"damaged"_s)
        QVERIFY(
            m_f->folder.execRaw(u"INSERT INTO keptrun VALUES (1, '李小红', 'url', 0, 'courses', 2, 1797000000000)"_s));
    StudyQueue &queue = m_f->automation->studyQueue();
    RunResume &resume = m_f->automation->runResume();
    QSignalSpy countdown(&resume, &RunResume::countdown);
    QSignalSpy started(&queue, &StudyQueue::studentStarted);
    QSignalSpy finished(&queue, &StudyQueue::finished);
    // How the record stands as each student starts.
    QList<KeptQueue> keptAtStart;
    connect(&queue, &StudyQueue::studentStarted, this, [&] {
        KeptQueue kept;
        if (m_f->dbase.keptQueue().readKeptQueue(kept) == Tdm_Dbase::KeptRunRead::Kept)
            keptAtStart << kept;
    });

    // The notice of a kept run, and nothing before it has run out.
    QVERIFY(resume.offer());
    QVERIFY(resume.counting());
    QCOMPARE(countdown.size(), 1);
    QCOMPARE(countdown[0][0].toInt(), 15);
    QVERIFY(resume.pendingQueue());
    QVERIFY(!resume.pending());
    QVERIFY(!queue.active());
    QVERIFY(started.isEmpty());

    // No platform here: every student left is handed off in turn, then the queue's own action.
    QVERIFY(finished.wait(20000));
    const QStringList names {u"王小明"_s, u"李小红"_s, u"张大力"_s};
    QCOMPARE(started.size(), 3 - position + 1);
    for (int k = 0; k < started.size(); ++k) {
        QCOMPARE(started[k][0].toInt(), position + k);
        QCOMPARE(started[k][1].toInt(), 3);
        QCOMPARE(started[k][2].toString(), names[position + k - 1]);
    }
    // The student it had come to is studying, and the ones before stay as they were.
    QCOMPARE(keptAtStart.size(), started.size());
    for (int k = 0; k < position - 1; ++k)
        QCOMPARE(keptAtStart[0].students[k], queueIn(states).students[k]);
    QCOMPARE(keptAtStart[0].students[position - 1].state, KeptQueue::StudentState::Studying);
    QCOMPARE(m_f->shutdown.requests, 1);
    QVERIFY(!queue.active());
    KeptQueue kept;
    QCOMPARE(m_f->dbase.keptQueue().readKeptQueue(kept), Tdm_Dbase::KeptRunRead::NoRun);

    // The journal tells that the queue went on, and with whom.
    QStringList recoveries;
    for (const RunJournal::Entry &entry : m_f->automation->journal().entries()) {
        if (entry.kind == RunJournal::Kind::Recovery)
            recoveries << entry.text;
    }
    const QString told = u"上次排队挂机未正常结束，已自动继续排队挂机："_s
        + StudyQueue::positionText(position, 3, names[position - 1]) + u"。"_s;
    QCOMPARE(recoveries, QStringList {told});
}

void TestStudyQueue::whatIsNotToGoOnStays_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("keptAfter");
    QTest::newRow("every student done or skipped") << u"over"_s << false << true;
    QTest::newRow("notice cancelled") << u"cancel"_s << true << true;
    // "自动换课" pressed by the person during the notice: the queue is theirs to end.
    QTest::newRow("a run of the person's own") << u"run"_s << true << false;
    QTest::newRow("the close box") << u"close"_s << false << false;
}

void TestStudyQueue::whatIsNotToGoOnStays()
{
    QFETCH(QString, how);
    QFETCH(bool, offered);
    QFETCH(bool, keptAfter);
    const KeptQueue before = how == u"over"_s ? queueIn(u"dkd"_s) : keptQueue();
    QVERIFY(m_f->dbase.keptQueue().saveKeptQueue(before));
    StudyQueue &queue = m_f->automation->studyQueue();
    RunResume &resume = m_f->automation->runResume();
    QSignalSpy started(&queue, &StudyQueue::studentStarted);
    QSignalSpy queueResumed(&resume, &RunResume::recovered);

    // Closed by hand during the last program's queue: the next start finds nothing to go on with.
    if (how == u"close"_s)
        QVERIFY(m_f->window->close());
    QCOMPARE(resume.offer(), offered);
    if (how == u"cancel"_s)
        resume.cancel();
    if (how == u"run"_s) {
        // On this page it only tells that the course list is needed.
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        m_f->window->ui().Btn_cdfk->click();
        MessageBoxes::clearTestState();
    }
    QVERIFY(!resume.counting());
    pastTheNotice();
    QVERIFY(queueResumed.isEmpty());
    QVERIFY(started.isEmpty());
    QVERIFY(!queue.active());
    QCOMPARE(m_f->shutdown.requests, 0);
    KeptQueue kept;
    QCOMPARE(m_f->dbase.keptQueue().readKeptQueue(kept), keptAfter ? Tdm_Dbase::KeptRunRead::Kept : Tdm_Dbase::KeptRunRead::NoRun);
    if (keptAfter)
        QCOMPARE(kept, before);
}

// A queue and a run followed here only (a study lane's, whose queue another program keeps): the
// queue goes through its student to its end, the run is kept and cleared, and what the store held
// before is there as it was, for a kept run taken up as for one kept on.
void TestStudyQueue::followsItsRunWithoutKeepingIt()
{
    StudyQueue &queue = m_f->automation->studyQueue();
    RunKeeper &keeper = m_f->automation->runKeeper();
    queue.setKeptInStore(false);
    keeper.setKeptInStore(false);
    KeptRun othersRun;
    othersRun.student = u"张大力"_s;
    othersRun.courseListUrl = keptQueue().courseListUrl;
    othersRun.active = true;
    othersRun.courses = {{u"课程甲"_s, KeptRun::CourseState::Open}};
    othersRun.updatedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    QVERIFY(m_f->dbase.saveKeptRun(othersRun));

    // A kept queue or run is not this queue's to take up.
    m_f->pubdata.studyState().oneClickStudent = u"李小红"_s;
    QVERIFY(!queue.resumeWith(u"李小红"_s));
    QVERIFY(!queue.resumeWaiting());

    QSignalSpy finished(&queue, &StudyQueue::finished);
    QSignalSpy skipped(&queue, &StudyQueue::studentSkipped);
    QVERIFY(queue.start({u"王小明"_s}, FinishAction::Stop, 45));
    QVERIFY(queue.active());
    m_f->pubdata.studyState().autoSwitchMode = true;
    keeper.keep();
    QCOMPARE(keeper.kept()->student, u"李小红"_s);
    // Nobody to log in here: the student is skipped and the queue comes to its end.
    QVERIFY(finished.wait(20000));
    QCOMPARE(skipped.size(), 1);
    keeper.clear();
    QVERIFY(!keeper.kept());
    queue.cancel();

    KeptQueue kept;
    QCOMPARE(m_f->dbase.keptQueue().readKeptQueue(kept), Tdm_Dbase::KeptRunRead::Kept);
    QCOMPARE(kept, keptQueue());
    KeptRun run;
    QCOMPARE(m_f->dbase.readKeptRun(run), Tdm_Dbase::KeptRunRead::Kept);
    QCOMPARE(run, othersRun);
}

VARNELLE_WINDOW_TEST_MAIN(TestStudyQueue)
#include "tst_studyqueue.moc"
