// "停止挂机" in the program's own window: the button beside the run's buttons and the tray's entry
// end a run (nothing kept, no later tick opens a course, the panel gone with tab page 1), a queue
// (no student after), the study lanes of a queue of several students at once (each told to stop,
// their rows gone once they have ended) and the keep-alive of an open player; they are enabled
// only while one of these is on, and the stop is asked about once. While the run goes, the panel
// and the tray's hint tell how far it has come.

#include "CoursePages.h"
#include "FakeLaneLauncher.h"
#include "PageWaits.h"
#include "ViewList.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/AnchoredPanel.h"
#include "app/LaneMenuEntries.h"
#include "app/LanePanel.h"
#include "app/StatusLine.h"
#include "app/TrayIcon.h"
#include "base/ManualSteadyClock.h"
#include "base/UserTexts.h"
#include "browser/MessageBoxes.h"
#include "browser/WebView.h"
#include "courses/CourseDialog.h"
#include "courses/CourseRun.h"
#include "courses/LaneBoard.h"
#include "courses/LaneQueue.h"
#include "courses/RunStop.h"
#include "courses/StudyQueue.h"
#include "store/StudyState.h"
#include "study/StudyPanel.h"
#include "study/StudyPanelWatch.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;
using std::chrono::minutes;

namespace {

const QString kStopped = u"已停止挂机。"_s;

// The test scale, with the run's waits long enough for a page load on a busy machine.
Timings runTimings()
{
    Timings t = WindowFixture::testTimings();
    t.courseReadWait = milliseconds(1500);
    t.courseLinkWait = milliseconds(1500);
    t.courseOpenWait = milliseconds(1500);
    return t;
}

} // namespace

class TestRunStop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void stopsTheRun_data();
    void stopsTheRun();
    void stopsTheQueue();
    void stopsTheLanes_data();
    void stopsTheLanes();
    void stopsTheKeepAlive();
    void nothingToStop();

private:
    // Logged in on the portal, the student has entered the learning space (tab page 1) from the
    // link of id on it.
    bool enterFromPortal(const QString &id);
    bool stopEnabled() const
    {
        return m_f->window->ui().Btn_tzgj->isEnabled() && m_f->program->tray().stopEntry()->isEnabled();
    }
    bool stopDisabled() const
    {
        return !m_f->window->ui().Btn_tzgj->isEnabled() && !m_f->program->tray().stopEntry()->isEnabled();
    }
    QString panelState() const { return m_f->window->ui().pnl_ts->pnl_ts_state->text(); }
    // Where the pictures go when asked for (VARNELLE_SHOTS_DIR).
    static void shoot(QWidget *widget, const QString &name)
    {
        const QString shots = qEnvironmentVariable("VARNELLE_SHOTS_DIR");
        if (!shots.isEmpty())
            widget->grab().save(QDir(shots).filePath(name));
    }

    CourseSite m_site;
    ManualSteadyClock m_clock;
    // The study lanes' stand-in, where a test gives the program one; it outlives the program.
    std::unique_ptr<FakeLaneLauncher> m_launcher;
    std::unique_ptr<WindowFixture> m_f;
};

void TestRunStop::init()
{
    MessageBoxes::clearTestState();
    m_site.rows = {{u"高等数学（一）"_s, u"10%"_s}, {u"大学英语"_s, u"0%"_s}, {u"计算机基础"_s, u"0%"_s}};
    m_site.lectureTarget = u"_blank"_s;
    m_site.publish();
    m_site.server.set(u"/portal.html"_s,
        u"<!DOCTYPE html><title>门户</title>"
        "<a id=\"space\" href=\"/space-list.html\" target=\"_blank\">学习空间</a>"
        "<a id=\"player\" href=\"/player.html\" target=\"_blank\">继续学习</a>"_s);
    m_site.server.set(
        u"/player.html"_s, u"<!DOCTYPE html><title>课程播放</title><span id=\"lblCourseName\">安全生产知识</span>"_s);
    m_f = std::make_unique<WindowFixture>(true, runTimings(), nullptr, &m_clock);
}

void TestRunStop::cleanup()
{
    m_f.reset();
    MessageBoxes::clearTestState();
}

bool TestRunStop::enterFromPortal(const QString &id)
{
    Tfrm_main &w = *m_f->window;
    if (!load(w.tabs().tabView(0), m_site.url(u"/portal.html"_s)))
        return false;
    const PageAccess &pages = w.tabs().pageAccess();
    pages.ClickElement(pages.PageElement(pages.TabDocument(0), id));
    return QTest::qWaitFor([&] { return w.tabs().pageCount() == 2; }, 20000);
}

void TestRunStop::stopsTheRun_data()
{
    QTest::addColumn<bool>("byTray");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("the button") << false << true;
    QTest::newRow("the tray's entry") << true << true;
    QTest::newRow("the stop not confirmed") << false << false;
}

void TestRunStop::stopsTheRun()
{
    QFETCH(bool, byTray);
    QFETCH(bool, confirmed);
    Tfrm_main &w = *m_f->window;
    StudyState &state = m_f->pubdata.studyState();
    CourseRun &run = m_f->automation->courseRun();
    TrayIcon &tray = m_f->program->tray();
    QVERIFY(enterFromPortal(u"space"_s));
    QVERIFY(waitForPage(w.tabs().tabView(1), m_site.url(u"/space-list.html"_s)));
    QVERIFY(stopDisabled());

    // The first and the third course ticked.
    QObject::connect(
        &m_f->automation->courseDialog(), &Tfrm_cdfk::formShown, this,
        [this] {
            Tfrm_cdfk &d = m_f->automation->courseDialog();
            d.CheckListBox1->item(0)->setCheckState(Qt::Checked);
            d.CheckListBox1->item(2)->setCheckState(Qt::Checked);
            d.Button1->click();
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    QTest::mouseClick(w.ui().Btn_cdfk, Qt::LeftButton);
    QVERIFY(state.autoSwitchMode);
    QVERIFY(waitForPage(w.tabs().tabView(1), m_site.url(CourseSite::lecturePath(1, 1))));
    QVERIFY(stopEnabled());
    KeptRun kept;
    QCOMPARE(m_f->dbase.readKeptRun(kept), Tdm_Dbase::KeptRunRead::Kept);

    // How far it has come: the first of two courses, as the table gave it, and the time by the
    // clock, which moves on by the minute without anything else happening.
    const QString atStart = u"第 1/2 门  进度 10%  已学习 0小时00分"_s;
    QCOMPARE(panelState(), atStart);
    QVERIFY(w.ui().pnl_ts->pnl_ts_state->isVisibleTo(w.ui().pnl_ts));
    QCOMPARE(tray.hint(), u"当前登陆学员\n"_s + atStart);
    m_clock.advance(minutes(2 * 60 + 5));
    QTRY_COMPARE_WITH_TIMEOUT(panelState(), u"第 1/2 门  进度 10%  已学习 2小时05分"_s, 10000);
    QCOMPARE(tray.hint(), u"当前登陆学员\n第 1/2 门  进度 10%  已学习 2小时05分"_s);
    if (!byTray && confirmed) {
        shoot(w.ui().Pnl5, u"run-stop-tool-strip.png"_s);
        QMenu *menu = tray.PopupMenu1();
        menu->adjustSize();
        shoot(menu, u"run-stop-tray-menu.png"_s);
    }

    MessageBoxes::setNextAnswer(confirmed ? QMessageBox::Ok : QMessageBox::Cancel);
    if (byTray)
        tray.stopEntry()->trigger();
    else
        QTest::mouseClick(w.ui().Btn_tzgj, Qt::LeftButton);
    // Asked once, and only that.
    QCOMPARE(MessageBoxes::shown().size(), 2);
    QCOMPARE(MessageBoxes::shown().constLast().kind, MessageBoxes::Kind::Confirmation);

    if (!confirmed) {
        QVERIFY(state.autoSwitchMode);
        QCOMPARE(w.tabs().pageCount(), 2);
        QCOMPARE(m_f->dbase.readKeptRun(kept), Tdm_Dbase::KeptRunRead::Kept);
        QVERIFY(stopEnabled());
        QCOMPARE(w.statusLine()->text(), UserTexts::autoRunStarted);
        return;
    }
    QVERIFY(!state.autoSwitchMode);
    QCOMPARE(w.tabs().pageCount(), 1);
    QVERIFY(!m_f->lane->window().panelVisible());
    QCOMPARE(w.statusLine()->text(), kStopped);
    QVERIFY(!w.statusLine()->isFailed());
    QCOMPARE(m_f->dbase.readKeptRun(kept), Tdm_Dbase::KeptRunRead::NoRun);
    QVERIFY(stopDisabled());
    QVERIFY(panelState().isEmpty());
    QCOMPARE(tray.hint(), u"当前登陆学员"_s);

    // The course is finished now; a tick of the run (its timer's, or one asked for) opens nothing.
    m_site.setProgress(1, u"已完成"_s);
    QSignalSpy ticked(&run, &CourseRun::tickDone);
    run.fkTimerTimer();
    QVERIFY(ticked.size() > 0 || ticked.wait(10000));
    QVERIFY(!run.checkNow());
    QCOMPARE(m_site.server.requests(CourseSite::coursePath(3)), 0);
    QCOMPARE(w.tabs().pageCount(), 1);
    QCOMPARE(w.statusLine()->text(), kStopped);
    QCOMPARE(m_f->shutdown.requests, 0);
}

void TestRunStop::stopsTheQueue()
{
    for (const QString &name : {u"王小明"_s, u"李小红"_s, u"张大力"_s}) {
        QVERIFY(m_f->dbase.insertStudent(StudentRecord {
            name, u"http://www.varnelle.cn.localhost:9/Space/Login.aspx"_s, u"110101199001011234"_s, u"pw"_s, 600}));
    }
    StudyQueue &queue = m_f->automation->studyQueue();
    QSignalSpy started(&queue, &StudyQueue::studentStarted);
    QSignalSpy skipped(&queue, &StudyQueue::studentSkipped);
    QSignalSpy finished(&queue, &StudyQueue::finished);
    QSignalSpy told(&m_f->automation->runStop(), &RunStop::stepTold);
    // Stopped while the first student's login waits for the platform: from the tray, as the tool
    // strip is locked while the login goes on (the button's own state is on, and shows once the
    // strip is unlocked).
    bool enabledDuringLogin = false;
    QObject::connect(
        &queue, &StudyQueue::studentStarted, this,
        [this, &enabledDuringLogin] {
            Tfrm_main &w = *m_f->window;
            enabledDuringLogin = !w.ui().Pnl5->isEnabled() && w.ui().Btn_tzgj->isEnabledTo(w.ui().Pnl5)
                && m_f->program->tray().stopEntry()->isEnabled();
            QCOMPARE(panelState(), u"已学习 0小时00分"_s);
            QVERIFY(m_f->program->tray().hint().endsWith(u"\n学员 1/3  已学习 0小时00分"_s));
            MessageBoxes::setNextAnswer(QMessageBox::Ok);
            m_f->program->tray().stopEntry()->trigger();
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    QVERIFY(queue.start({u"王小明"_s, u"李小红"_s, u"张大力"_s}, FinishAction::PowerOff, 30));
    QVERIFY(started.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(!queue.active(), 20000);
    // The login under way is called off and nothing comes after it.
    QTRY_VERIFY_WITH_TIMEOUT(!m_f->automation->context().ticks->underWayOrWaiting(TickSequencer::Tick::Queue), 30000);
    QVERIFY(enabledDuringLogin);
    QCOMPARE(started.size(), 1);
    QCOMPARE(skipped.size(), 0);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(m_f->shutdown.requests, 0);
    KeptQueue kept;
    QCOMPARE(m_f->dbase.keptQueue().readKeptQueue(kept), Tdm_Dbase::KeptRunRead::NoRun);
    // (The login called off may tell its own end on the status line after the stop's words.)
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0][1].toString(), kStopped);
    QVERIFY(stopDisabled());
    QVERIFY(m_f->window->ui().pnl_ts->pnl_ts_student->text().isEmpty());
    QVERIFY(m_f->program->tray().hint().indexOf(u'\n') < 0);
}

void TestRunStop::stopsTheLanes_data()
{
    QTest::addColumn<bool>("byTray");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("the button") << false << true;
    QTest::newRow("the tray's entry") << true << true;
    QTest::newRow("the stop not confirmed") << true << false;
}

void TestRunStop::stopsTheLanes()
{
    QFETCH(bool, byTray);
    QFETCH(bool, confirmed);
    m_f.reset();
    m_launcher = std::make_unique<FakeLaneLauncher>();
    m_f = std::make_unique<WindowFixture>(true, runTimings(), nullptr, &m_clock,
        [this](ProgramAssembly::Services &services) { services.laneLauncher = m_launcher.get(); });
    Tfrm_main &w = *m_f->window;
    LaneQueue &lanes = *m_f->program->laneQueue();
    LaneBoard &board = m_f->program->laneBoard();
    QSignalSpy stopped(&lanes, &LaneQueue::stopped);
    QSignalSpy finished(&lanes, &LaneQueue::finished);
    QVERIFY(stopDisabled());

    // Only lanes study: nothing runs in this window.
    const QStringList students {u"王小明"_s, u"李小红"_s, u"张大力"_s, u"赵六"_s};
    QVERIFY(lanes.start(students, FinishAction::PowerOff, 30, 3));
    QCOMPARE(m_launcher->starts.size(), 3);
    QVERIFY(!m_f->pubdata.studyState().autoSwitchMode);
    QVERIFY(!m_f->automation->studyQueue().active());
    QVERIFY(stopEnabled());
    // Still while one lane has ended and another has taken its place.
    m_launcher->finish(2, LaneMessage::Result::Done);
    QCOMPARE(m_launcher->starts.size(), 4);
    QVERIFY(stopEnabled());
    QCOMPARE(board.rows().size(), 3);
    QCOMPARE(m_f->program->tray().laneEntries()->entries().size(), 3);

    MessageBoxes::setNextAnswer(confirmed ? QMessageBox::Ok : QMessageBox::Cancel);
    if (byTray)
        m_f->program->tray().stopEntry()->trigger();
    else
        QTest::mouseClick(w.ui().Btn_tzgj, Qt::LeftButton);
    QCOMPARE(MessageBoxes::shown().size(), 1);
    QCOMPARE(MessageBoxes::shown().constLast().kind, MessageBoxes::Kind::Confirmation);
    KeptQueue kept;
    if (!confirmed) {
        QCOMPARE(m_launcher->stops, QList<int>());
        QVERIFY(lanes.active());
        QVERIFY(stopEnabled());
        QCOMPARE(m_f->dbase.keptQueue().readKeptQueue(kept), Tdm_Dbase::KeptRunRead::Kept);
        QCOMPARE(board.rows().size(), 3);
        return;
    }
    // Every lane is told to stop; until they have ended the stop is still on.
    QCOMPARE(m_launcher->stops, (QList<int> {1, 2, 3}));
    QCOMPARE(m_f->dbase.keptQueue().readKeptQueue(kept), Tdm_Dbase::KeptRunRead::NoRun);
    QCOMPARE(w.statusLine()->text(), kStopped);
    QCOMPARE(stopped.size(), 0);
    m_launcher->end(3, false);
    m_launcher->end(1, true);
    QCOMPARE(stopped.size(), 0);
    QVERIFY(lanes.active());
    QCOMPARE(board.rows().size(), 3);
    m_launcher->end(2, false);
    // Nobody is started again, the board and the tray's lines are cleared, and nothing is left to
    // stop; no finishing action comes.
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(m_launcher->starts.size(), 4);
    QVERIFY(!lanes.active());
    QVERIFY(board.isEmpty());
    QVERIFY(m_f->window->ui().pnl_lanes->isHidden());
    QCOMPARE(m_f->program->tray().hint(), u"当前登陆学员"_s);
    QVERIFY(m_f->program->tray().laneEntries()->entries().isEmpty());
    QVERIFY(stopDisabled());
    QCOMPARE(finished.size(), 0);
    QCOMPARE(m_f->shutdown.requests, 0);
}

void TestRunStop::stopsTheKeepAlive()
{
    Tfrm_main &w = *m_f->window;
    QVERIFY(enterFromPortal(u"player"_s));
    // The panel watch finds the player; the keep-alive keeps it, and that may be stopped.
    QTRY_VERIFY_WITH_TIMEOUT(m_f->pubdata.studyState().playerPresent, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(stopEnabled(), 5000);
    // No run: nothing of a run to tell.
    QVERIFY(panelState().isEmpty());
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    m_f->program->tray().stopEntry()->trigger();
    QCOMPARE(w.tabs().pageCount(), 1);
    QVERIFY(!m_f->pubdata.studyState().playerPresent);
    QVERIFY(!m_f->lane->window().panelVisible());
    QCOMPARE(w.statusLine()->text(), kStopped);
    QVERIFY(stopDisabled());
}

void TestRunStop::nothingToStop()
{
    // Shown, with one tab page and nothing running: disabled, and a stop asked for anyway (a click
    // that came as the last thing ended) asks nothing and does nothing.
    Tfrm_main &w = *m_f->window;
    QVERIFY(load(w.tabs().tabView(0), m_site.url(u"/portal.html"_s)));
    QSignalSpy ticks(&m_f->automation->panelWatch(), &StudyPanelWatch::tickDone);
    QVERIFY(ticks.wait(10000));
    QVERIFY(stopDisabled());
    QCOMPARE(w.ui().Btn_tzgj->text(), u"停止挂机"_s);
    const QString status = w.statusLine()->text();
    m_f->automation->runStop().request();
    QVERIFY(MessageBoxes::shown().isEmpty());
    QCOMPARE(w.statusLine()->text(), status);
}

VARNELLE_WINDOW_TEST_MAIN(TestRunStop)
#include "tst_runstop.moc"
