// "运行记录" wired as the program wires it: the status line and the course run feeding the journal,
// the window opened from the tray menu and by a double-click on the status line, its tables
// following the journal while it is open, "复制", and the dismissal of page boxes passing it by.

#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/JournalWindow.h"
#include "app/StatusLine.h"
#include "app/TrayIcon.h"
#include "base/UserTexts.h"
#include "browser/DialogDismissal.h"
#include "browser/MessageBoxes.h"
#include "browser/PageBoxes.h"
#include "browser/PageDialog.h"
#include "courses/CourseRun.h"
#include "study/RunJournal.h"
#include "study/StudyReport.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

namespace {

QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

bool atEnd(const QTableWidget *table)
{
    const QScrollBar *bar = table->verticalScrollBar();
    return bar->value() == bar->maximum();
}

} // namespace

class TestJournalWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fedByTheStatusLineAndTheCourseRun();
    void opened_data();
    void opened();
    void tablesFollowTheJournal();
    void copyPutsTheTextOnTheClipboard();
    void dismissalPassesItBy();
    void goesWithTheMainWindow();
    void screenshot();

private:
    std::unique_ptr<WindowFixture> m_f;
};

void TestJournalWindow::init()
{
    MessageBoxes::clearTestState();
    m_f = std::make_unique<WindowFixture>();
}

void TestJournalWindow::cleanup()
{
    m_f.reset();
}

void TestJournalWindow::fedByTheStatusLineAndTheCourseRun()
{
    Tfrm_main &w = *m_f->window;
    RunJournal &journal = m_f->automation->journal();
    const QString failed = UserTexts::runTickFailed;
    w.setStatusText(UserTexts::pause5);
    w.setStatusText(failed);
    w.statusLine()->setText(failed);
    w.statusLine()->setText(QStringLiteral("当前登陆学员：张三"));
    const QList<RunJournal::Entry> &entries = journal.entries();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0).text, UserTexts::pause5);
    QCOMPARE(entries.at(1).text, failed);
    QCOMPARE(entries.at(1).count, 2);
    QCOMPARE(entries.at(2).text, QStringLiteral("当前登陆学员：张三"));
    for (const RunJournal::Entry &entry : entries)
        QCOMPARE(entry.kind, RunJournal::Kind::Status);
    // What the status line shows is untouched.
    QCOMPARE(w.statusText(), QStringLiteral("当前登陆学员：张三"));

    // The root hands the course run's courses to the journal.
    CourseRun &run = m_f->automation->courseRun();
    Q_EMIT run.courseOpened(QStringLiteral("课程1"));
    Q_EMIT run.courseFoundFinished(QStringLiteral("课程1"));
    QCOMPARE(journal.courses().size(), 1);
    QCOMPARE(journal.courses().at(0).name, QStringLiteral("课程1"));
    QVERIFY(journal.courses().at(0).openedAt.isValid());
    QVERIFY(journal.courses().at(0).finishedAt.isValid());
}

void TestJournalWindow::opened_data()
{
    QTest::addColumn<bool>("fromTray");
    QTest::newRow("tray menu") << true;
    QTest::newRow("double-click on the status line") << false;
}

void TestJournalWindow::opened()
{
    QFETCH(bool, fromTray);
    Tfrm_main &w = *m_f->window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QPointer<Tfrm_yxjl> journalWindow = w.journalWindow();
    QVERIFY(journalWindow);
    QVERIFY(!journalWindow->isVisible());
    auto *line = w.statusLine()->findChild<QLabel *>(QStringLiteral("StatusBar1Panel1"));
    QVERIFY(line);
    const auto openIt = [&] {
        if (fromTray)
            w.tray().journalEntry()->trigger();
        else
            QTest::mouseDClick(line, Qt::LeftButton);
    };

    openIt();
    QVERIFY(journalWindow->isVisible());
    QCOMPARE(journalWindow->windowTitle(), QStringLiteral("运行记录"));
    // Not modal: the main window goes on taking input.
    QVERIFY(!journalWindow->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(w.isVisible());

    // "关闭" hides it; the next opening shows the same window again.
    journalWindow->Btn_close->click();
    QVERIFY(!journalWindow->isVisible());
    QVERIFY(journalWindow);
    openIt();
    QVERIFY(journalWindow->isVisible());
    QCOMPARE(w.journalWindow(), journalWindow.data());

    // A double-click elsewhere on the bar does not open it.
    if (!fromTray) {
        journalWindow->close();
        auto *caption = w.statusLine()->findChild<QLabel *>(QStringLiteral("StatusBar1Panel0"));
        QVERIFY(caption);
        QTest::mouseDClick(caption, Qt::LeftButton);
        QVERIFY(!journalWindow->isVisible());
    }
}

void TestJournalWindow::tablesFollowTheJournal()
{
    // A small journal of its own, so that its bound is reached.
    RunJournal journal(4);
    QDateTime now(QDate(2024, 3, 1), QTime(8, 0, 0));
    journal.setClock([&now] { return now; });
    for (int i = 1; i <= 3; ++i)
        journal.recordStatus(QStringLiteral("记录%1").arg(i));
    const StudyReport report(std::chrono::minutes(5));
    Tfrm_yxjl window(journal, report);
    window.resize(500, 200);
    window.open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableWidget *entries = window.grd_jl;
    QCOMPARE(entries->rowCount(), 3);
    QCOMPARE(cellText(entries, 0, 0), QStringLiteral("2024-03-01 08:00:00"));
    QCOMPARE(cellText(entries, 0, 1), QStringLiteral("提示"));
    QCOMPARE(cellText(entries, 2, 2), QStringLiteral("记录3"));

    // Newest last, the oldest gone once the bound is reached, scrolled to the newest.
    for (int i = 4; i <= 9; ++i) {
        now = now.addSecs(60);
        journal.record(RunJournal::Kind::Recovery, QStringLiteral("记录%1").arg(i));
        QCoreApplication::processEvents();
        QVERIFY(atEnd(entries));
    }
    QCOMPARE(entries->rowCount(), 4);
    QCOMPARE(cellText(entries, 0, 2), QStringLiteral("记录6"));
    QCOMPARE(cellText(entries, 3, 2), QStringLiteral("记录9"));
    QCOMPARE(cellText(entries, 3, 1), QStringLiteral("恢复"));
    QCOMPARE(cellText(entries, 3, 0), QStringLiteral("2024-03-01 08:06:00"));
    QVERIFY(entries->verticalScrollBar()->maximum() > 0);

    // A repeated status text updates the newest row.
    journal.recordStatus(QStringLiteral("记录10"));
    now = now.addSecs(60);
    journal.recordStatus(QStringLiteral("记录10"));
    QCOMPARE(entries->rowCount(), 4);
    QCOMPARE(cellText(entries, 3, 2), QStringLiteral("记录10（共 2 次，最后一次 2024-03-01 08:07:00）"));

    // Courses, and what arrived while the window was closed is there when it opens again.
    window.close();
    journal.courseOpened(QStringLiteral("课程1"));
    now = now.addSecs(600);
    journal.courseFinished(QStringLiteral("课程1"));
    journal.courseOpened(QStringLiteral("课程2"));
    journal.recordStatus(QStringLiteral("记录11"));
    window.open();
    QCOMPARE(entries->rowCount(), 4);
    QCOMPARE(cellText(entries, 3, 2), QStringLiteral("记录11"));
    QTableWidget *courses = window.grd_kc;
    QCOMPARE(courses->columnCount(), 3);
    QCOMPARE(courses->horizontalHeaderItem(0)->text(), QStringLiteral("课程"));
    QCOMPARE(courses->horizontalHeaderItem(1)->text(), QStringLiteral("打开时间"));
    QCOMPARE(courses->horizontalHeaderItem(2)->text(), QStringLiteral("完成时间"));
    QCOMPARE(courses->rowCount(), 2);
    QCOMPARE(cellText(courses, 0, 0), QStringLiteral("课程1"));
    QCOMPARE(cellText(courses, 0, 1), QStringLiteral("2024-03-01 08:07:00"));
    QCOMPARE(cellText(courses, 0, 2), QStringLiteral("2024-03-01 08:17:00"));
    QCOMPARE(cellText(courses, 1, 0), QStringLiteral("课程2"));
    QCOMPARE(cellText(courses, 1, 2), QString());
    // Open, it follows the courses too.
    journal.courseFinished(QStringLiteral("课程2"));
    QCOMPARE(cellText(courses, 1, 2), QStringLiteral("2024-03-01 08:17:00"));
}

void TestJournalWindow::copyPutsTheTextOnTheClipboard()
{
    Tfrm_main &w = *m_f->window;
    RunJournal &journal = m_f->automation->journal();
    w.setStatusText(UserTexts::autoRunStarted);
    journal.record(RunJournal::Kind::HandOff, QStringLiteral("已交给结束动作"));
    Q_EMIT m_f->automation->courseRun().courseOpened(QStringLiteral("课程1"));
    QGuiApplication::clipboard()->setText(QStringLiteral("之前的内容"));
    w.tray().journalEntry()->trigger();
    w.journalWindow()->Btn_copy->click();
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied, journal.text());
    QVERIFY(copied.contains(QStringLiteral("\t提示\t系统已进入自动换课学习所有课程的模式。\n")));
    QVERIFY(copied.contains(QStringLiteral("\t移交\t已交给结束动作\n")));
    QVERIFY(copied.contains(QStringLiteral("课程1\t")));
}

void TestJournalWindow::dismissalPassesItBy()
{
    Tfrm_main &w = *m_f->window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    m_f->automation->dialogDismissal().timer()->stop();
    w.tray().journalEntry()->trigger();
    Tfrm_yxjl *journalWindow = w.journalWindow();
    QVERIFY(journalWindow->isVisible());
    QGuiApplication::clipboard()->setText(QStringLiteral("之前的内容"));

    // A box a page raised over the main window, in the same tick, is answered.
    PageDialog box(PageDialog::Kind::Alert, QStringLiteral("已保存"), QString(), &w);
    PageBoxes::opened(&box);
    box.show();
    QVERIFY(box.isVisible());

    const WindowSystem::Handle journalHandle = QtWindowSystem::handleOf(journalWindow);
    QVERIFY(m_f->windows.topLevelWindows().contains(journalHandle));
    QVERIFY(m_f->windows.owner(journalHandle) != QtWindowSystem::handleOf(&w));
    m_f->automation->dialogDismissal().QDTimerTimer();
    m_f->automation->dialogDismissal().QDTimerTimer();
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
    // Nothing of the journal's was pressed: still open, the clipboard as it was.
    QVERIFY(journalWindow->isVisible());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("之前的内容"));
}

// Left open, it does not stay behind once the main window has closed and the program ends.
void TestJournalWindow::goesWithTheMainWindow()
{
    Tfrm_main &w = *m_f->window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.tray().journalEntry()->trigger();
    QVERIFY(w.journalWindow()->isVisible());
    w.tray().N5()->trigger();
    QVERIFY(!w.isVisible());
    QVERIFY(!w.journalWindow()->isVisible());
}

// A picture of the window during a run for a person to look at; taken only when a folder is named.
void TestJournalWindow::screenshot()
{
    const QString folder = qEnvironmentVariable("VARNELLE_SHOTS_DIR");
    if (folder.isEmpty())
        QSKIP("VARNELLE_SHOTS_DIR names no folder for the pictures");
    QVERIFY(QDir().mkpath(folder));
    RunJournal journal;
    QDateTime now(QDate(2024, 3, 1), QTime(8, 0, 0));
    journal.setClock([&now] { return now; });
    const auto at = [&](int minutes) { now = QDateTime(QDate(2024, 3, 1), QTime(8, 0, 0)).addSecs(minutes * 60); };
    journal.recordStatus(QStringLiteral("当前登陆学员：张三"));
    at(2);
    journal.courseOpened(QStringLiteral("安全生产法律法规"));
    journal.recordStatus(UserTexts::pause5);
    journal.recordStatus(UserTexts::autoRunStarted);
    at(41);
    journal.record(RunJournal::Kind::Recovery, QStringLiteral("学习时间停止，已保存并重新载入播放页面"));
    for (int minute = 70; minute <= 74; ++minute) {
        at(minute);
        journal.recordStatus(UserTexts::runTickFailed);
    }
    at(75);
    journal.record(RunJournal::Kind::Relogin, QStringLiteral("登陆已失效，学员张三已重新登陆"));
    at(124);
    journal.courseFinished(QStringLiteral("安全生产法律法规"));
    journal.recordStatus(UserTexts::autoRunStarting);
    journal.courseOpened(QStringLiteral("职业健康与劳动保护"));
    journal.recordStatus(UserTexts::pause10);
    journal.recordStatus(UserTexts::courseSwitched);
    const StudyReport report(std::chrono::minutes(5));
    Tfrm_yxjl window(journal, report);
    window.open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.grab().save(folder + QStringLiteral("/journal.png")));
}

VARNELLE_WINDOW_TEST_MAIN(TestJournalWindow)
#include "tst_journalwindow.moc"
