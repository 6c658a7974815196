// The automatic run in the program's own main window, wired by the composition root: "自动换课"
// pressed with the course table in the learning space's frame studies the two ticked courses
// one after the other in tab page 1 and stops idling after the last; pressed without a learning
// space, it says so.

#include "CoursePages.h"
#include "PageWaits.h"
#include "ViewList.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/AnchoredPanel.h"
#include "app/StatusLine.h"
#include "base/UserTexts.h"
#include "browser/MessageBoxes.h"
#include "browser/WebView.h"
#include "courses/CourseDialog.h"
#include "courses/CourseRun.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

using std::chrono::milliseconds;

class TestCourseRunWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBoxes::clearTestState(); }
    void withoutLearningSpace();
    void studiesTheTickedCoursesInTurn();
};

namespace {

// The test scale, but the run's own waits are what stands between a navigation or a click and
// the next read of the page: they must outlast a page load on a busy machine.
Timings runTimings()
{
    Timings t = WindowFixture::testTimings();
    t.courseReadWait = milliseconds(1500);
    t.courseLinkWait = milliseconds(1500);
    t.courseOpenWait = milliseconds(1500);
    return t;
}

// Waits for ticks of the run until done() holds.
bool ticksUntil(CourseRun &run, const std::function<bool()> &done)
{
    QSignalSpy ticks(&run, &CourseRun::tickDone);
    for (int i = 0; i < 10 && !done(); ++i) {
        if (!ticks.wait(20000))
            return false;
    }
    return done();
}

} // namespace

void TestCourseRunWindow::withoutLearningSpace()
{
    WindowFixture f;
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    f.window->ui().Btn_cdfk->click();
    QCOMPARE(MessageBoxes::shown().size(), 1);
    QCOMPARE(MessageBoxes::shown().constFirst().text, UserTexts::secondTabNeeded);
    QVERIFY(f.window->ui().pnl4->isEnabled());
    QVERIFY(f.window->ui().Pnl5->isEnabled());
    QVERIFY(f.automation->timer(QStringLiteral("GXTimer"))->isActive());
    QVERIFY(!f.automation->timer(QStringLiteral("fkTimer"))->isActive());
    QVERIFY(!f.pubdata.studyState().autoSwitchMode);
}

void TestCourseRunWindow::studiesTheTickedCoursesInTurn()
{
    CourseSite site;
    site.rows = {{QStringLiteral("高等数学（一）"), QStringLiteral("10%")},
        {QStringLiteral("大学英语"), QStringLiteral("0%")}, {QStringLiteral("计算机基础"), QStringLiteral("0%")}};
    site.lectureTarget = QStringLiteral("_blank");
    site.publish();
    site.server.set(QStringLiteral("/portal.html"),
        QStringLiteral("<!DOCTYPE html><title>门户</title>"
                       "<a id=\"space\" href=\"/space-list.html\" target=\"_blank\">学习空间</a>"));
    WindowFixture f(true, runTimings());
    Tfrm_main &w = *f.window;
    StudyState &state = f.pubdata.studyState();

    // Logged in on the portal, the student enters the learning space, which opens as tab page 1.
    QVERIFY(load(w.tabs().tabView(0), site.url(QStringLiteral("/portal.html"))));
    const PageAccess &pages = w.tabs().pageAccess();
    QSignalSpy tabChanged(w.ui().pgc1, &QTabWidget::currentChanged);
    pages.ClickElement(pages.PageElement(pages.TabDocument(0), QStringLiteral("space")));
    QVERIFY(w.tabs().pageCount() == 2 || tabChanged.wait(20000));
    QCOMPARE(w.tabs().pageCount(), 2);
    QVERIFY(waitForPage(w.tabs().tabView(1), site.url(QStringLiteral("/space-list.html"))));

    bool lockedWhileChoosing = false;
    QObject::connect(
        &f.automation->courseDialog(), &Tfrm_cdfk::formShown, this,
        [&] {
            Tfrm_cdfk &d = f.automation->courseDialog();
            lockedWhileChoosing = !w.ui().pnl4->isEnabled() && !w.ui().Pnl5->isEnabled();
            d.CheckListBox1->item(0)->setCheckState(Qt::Checked);
            d.CheckListBox1->item(2)->setCheckState(Qt::Checked);
            d.Button1->click();
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    QTest::mouseClick(w.ui().Btn_cdfk, Qt::LeftButton);

    QVERIFY(lockedWhileChoosing);
    QCOMPARE(MessageBoxes::shown().size(), 1);
    QCOMPARE(w.statusLine()->text(), UserTexts::autoRunStarted);
    QVERIFY(w.ui().Pnl5->isEnabled());
    QCOMPARE(state.courseListUrl, site.listUrl().toString());
    QCOMPARE(state.courseRow, 0);
    // The table moved to tab page 0, which then showed the first course; its first lecture opened
    // as the new tab page 1.
    QCOMPARE(w.tabs().tabView(0)->url(), site.url(CourseSite::coursePath(1)));
    QVERIFY(waitForPage(w.tabs().tabView(1), site.url(CourseSite::lecturePath(1, 1))));

    // The platform marks the first course finished: a tick opens the third, skipping the second.
    site.setProgress(1, QStringLiteral("已完成"));
    QVERIFY(ticksUntil(f.automation->courseRun(), [&] { return state.courseRow == 2; }));
    QCOMPARE(w.statusLine()->text(), UserTexts::courseSwitched);
    QVERIFY(waitForPage(w.tabs().tabView(1), site.url(CourseSite::lecturePath(3, 1))));
    QCOMPARE(w.tabs().pageCount(), 2);
    QCOMPARE(site.server.requests(CourseSite::coursePath(2)), 0);

    // The last ticked course finished: the run stops idling.
    site.setProgress(3, QStringLiteral("100%"));
    QVERIFY(ticksUntil(f.automation->courseRun(), [&] { return !state.autoSwitchMode; }));
    QCOMPARE(w.statusLine()->text(), UserTexts::timeUsedUpStopped);
    QVERIFY(w.statusLine()->isFailed());
    QCOMPARE(w.tabs().pageCount(), 1);
    QCOMPARE(w.tabs().activeIndex(), 0);
    QCOMPARE(f.shutdown.requests, 0);
    QCOMPARE(site.server.requests(CourseSite::coursePath(2)), 0);
}

VARNELLE_WINDOW_TEST_MAIN(TestCourseRunWindow)
#include "tst_courserunwindow.moc"
