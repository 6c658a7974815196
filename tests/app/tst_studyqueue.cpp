// The study queue as the program puts it together, without a platform: a queue kept in the store
// goes on when the kept run of its current student is taken up at start-up, and the run's end
// then moves it on instead of the finishing action; a kept run of somebody else leaves it alone.
// Logins that cannot reach a platform hand their student off, and the queue still comes to its
// own finishing action.

#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/MainWindow.h"
#include "courses/RunResume.h"
#include "courses/StudyQueue.h"
#include "store/StudyState.h"
#include "study/StudyPanel.h"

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
    queue.finishAction = 2;
    queue.minutesPerCourse = 30;
    queue.courseListUrl = u"http://www.varnelle.cn.localhost:9/Study/CourseList.aspx"_s;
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

private:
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
    Q_EMIT m_f->automation->runResume().resumed(u"上次挂机未正常结束，已自动继续挂机。"_s);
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
    Q_EMIT m_f->automation->runResume().resumed(u"上次挂机未正常结束，已自动继续挂机。"_s);
    QVERIFY(!queue.active());
    // Not the queue's run: its end is the run's own finishing action.
    QVERIFY(!queue.runEnded());
    KeptQueue kept;
    QCOMPARE(m_f->dbase.keptQueue().readKeptQueue(kept), Tdm_Dbase::KeptRunRead::Kept);
    QCOMPARE(kept, keptQueue());
}

VARNELLE_WINDOW_TEST_MAIN(TestStudyQueue)
#include "tst_studyqueue.moc"
