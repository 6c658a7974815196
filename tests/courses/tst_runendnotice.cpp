// The end of an automatic run in the program's own main window, wired by the composition root: the
// notice over the browser tells what the run came to (the courses finished, or that there was
// nothing to do), without a box; the journal keeps the same summary, written before the finishing
// action closes the program or powers the computer off.

#include "CoursePages.h"
#include "PageWaits.h"
#include "ViewList.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/RunEndNotice.h"
#include "app/StatusLine.h"
#include "base/UserTexts.h"
#include "browser/MessageBoxes.h"
#include "browser/WebView.h"
#include "courses/CourseDialog.h"
#include "courses/CourseRun.h"
#include "study/RunJournal.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

using std::chrono::milliseconds;

Q_DECLARE_METATYPE(FinishAction)

namespace {

// The test scale, but the run's own waits must outlast a page load on a busy machine.
Timings runTimings()
{
    Timings t = WindowFixture::testTimings();
    t.courseReadWait = milliseconds(1500);
    t.courseLinkWait = milliseconds(1500);
    t.courseOpenWait = milliseconds(1500);
    return t;
}

bool ticksUntil(CourseRun &run, const std::function<bool()> &done)
{
    QSignalSpy ticks(&run, &CourseRun::tickDone);
    for (int i = 0; i < 10 && !done(); ++i) {
        if (!ticks.wait(20000))
            return false;
    }
    return done();
}

// Where the first entry of this kind is; -1 when there is none.
qsizetype entryOf(const RunJournal &journal, RunJournal::Kind kind, const QString &text = QString())
{
    const QList<RunJournal::Entry> &entries = journal.entries();
    for (qsizetype k = 0; k < entries.size(); ++k) {
        if (entries.at(k).kind == kind && (text.isEmpty() || entries.at(k).text == text))
            return k;
    }
    return -1;
}

} // namespace

class TestRunEndNotice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBoxes::clearTestState(); }
    void toldAtTheRunsEnd_data();
    void toldAtTheRunsEnd();
};

void TestRunEndNotice::toldAtTheRunsEnd_data()
{
    QTest::addColumn<FinishAction>("finishAction");
    // The courses' progress when the run starts; both are ticked.
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("endStep");
    QTest::addColumn<QString>("told");

    QTest::newRow("two courses studied, then 停止挂机")
        << FinishAction::Stop << QStringLiteral("10%") << UserTexts::timeUsedUpStopped
        << QStringLiteral("学完2门课程：高等数学（一）、计算机基础。");
    QTest::newRow("nothing to do") << FinishAction::Stop << QStringLiteral("已完成") << UserTexts::timeUsedUpStopped
                                   << QStringLiteral("所选课程在开始时都已学完，本次没有需要学习的课程。");
    QTest::newRow("关闭软件") << FinishAction::CloseProgram << QStringLiteral("已完成") << UserTexts::timeUsedUpClosing
                              << QStringLiteral("所选课程在开始时都已学完，本次没有需要学习的课程。");
    QTest::newRow("关闭计算机") << FinishAction::PowerOff << QStringLiteral("10%") << UserTexts::timeUsedUpShuttingDown
                                << QStringLiteral("学完2门课程：高等数学（一）、计算机基础。");
}

void TestRunEndNotice::toldAtTheRunsEnd()
{
    QFETCH(FinishAction, finishAction);
    QFETCH(QString, progress);
    QFETCH(QString, endStep);
    QFETCH(QString, told);
    CourseSite site;
    site.rows = {{QStringLiteral("高等数学（一）"), progress}, {QStringLiteral("大学英语"), QStringLiteral("0%")},
        {QStringLiteral("计算机基础"), progress}};
    site.lectureTarget = QStringLiteral("_blank");
    site.publish();
    site.server.set(QStringLiteral("/portal.html"),
        QStringLiteral("<!DOCTYPE html><title>门户</title>"
                       "<a id=\"space\" href=\"/space-list.html\" target=\"_blank\">学习空间</a>"));
    WindowFixture f(true, runTimings());
    Tfrm_main &w = *f.window;
    const StudyState &state = f.pubdata.studyState();
    const RunJournal &journal = f.automation->journal();
    RunEndNotice &notice = f.program->runEndNotice();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    QVERIFY(load(w.tabs().tabView(0), site.url(QStringLiteral("/portal.html"))));
    const PageAccess &pages = w.tabs().pageAccess();
    QSignalSpy tabChanged(w.ui().pgc1, &QTabWidget::currentChanged);
    pages.ClickElement(pages.PageElement(pages.TabDocument(0), QStringLiteral("space")));
    QVERIFY(w.tabs().pageCount() == 2 || tabChanged.wait(20000));
    QVERIFY(waitForPage(w.tabs().tabView(1), site.url(QStringLiteral("/space-list.html"))));

    QObject::connect(
        &f.automation->courseDialog(), &Tfrm_cdfk::formShown, this,
        [&] {
            Tfrm_cdfk &d = f.automation->courseDialog();
            d.CheckListBox1->item(0)->setCheckState(Qt::Checked);
            d.CheckListBox1->item(2)->setCheckState(Qt::Checked);
            d.ComboBox1->setCurrentIndex(int(finishAction));
            d.Button1->click();
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    QSignalSpy ended(&f.automation->courseRun(), &CourseRun::runEnded);
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    QTest::mouseClick(w.ui().Btn_cdfk, Qt::LeftButton);
    // The run's own notice at its start is the one box of the night.
    QCOMPARE(MessageBoxes::shown().size(), 1);

    if (ended.isEmpty()) {
        QVERIFY(!notice.isVisible());
        site.setProgress(1, QStringLiteral("已完成"));
        QVERIFY(ticksUntil(f.automation->courseRun(), [&] { return state.courseRow == 2; }));
        QVERIFY(!notice.isVisible());
        site.setProgress(3, QStringLiteral("100%"));
        QVERIFY(ticksUntil(f.automation->courseRun(), [&] { return !ended.isEmpty(); }));
    }
    QCOMPARE(ended.size(), 1);

    // The journal has the summary, before the finishing action's own step.
    const qsizetype summary = entryOf(journal, RunJournal::Kind::Summary);
    QVERIFY(summary >= 0);
    const QString text = journal.entries().at(summary).text;
    QVERIFY2(text.startsWith(QStringLiteral("本次挂机结束：") + told), qPrintable(text));
    const qsizetype step = entryOf(journal, RunJournal::Kind::Status, endStep);
    QVERIFY(step > summary);
    // The status line's words at the end stay as they were.
    QVERIFY(entryOf(journal, RunJournal::Kind::Status, UserTexts::lastCourseFailed) >= 0);
    QCOMPARE(f.shutdown.requests, finishAction == FinishAction::PowerOff ? 1 : 0);

    // No box, but the notice over the browser, where the window still stands.
    QCOMPARE(MessageBoxes::shown().size(), 1);
    if (finishAction == FinishAction::CloseProgram) {
        QVERIFY(!w.isVisible());
        return;
    }
    QCOMPARE(w.statusLine()->text(), endStep);
    QVERIFY(notice.isVisible());
    QCOMPARE(notice.title()->text(), QStringLiteral("本次挂机结束"));
    QVERIFY(notice.text()->text().startsWith(told));
    QVERIFY(w.ui().pgc1->geometry().contains(notice.geometry().topLeft()));
    // Every line is seen, not only the first of the wrapped text.
    const QLabel *lines = notice.text();
    QVERIFY(lines->height() >= lines->heightForWidth(lines->width()));
    QVERIFY(notice.rect().contains(lines->geometry()));

    // "运行记录" opens the journal; "关闭" takes the notice away.
    notice.journalButton()->click();
    QVERIFY(f.program->journalWindow().isVisible());
    f.program->journalWindow().close();
    notice.closeButton()->click();
    QVERIFY(!notice.isVisible());
}

VARNELLE_WINDOW_TEST_MAIN(TestRunEndNotice)
#include "tst_runendnotice.moc"
