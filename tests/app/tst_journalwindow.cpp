// "运行记录" wired as the program wires it: the parts' steps, recoveries and hand-offs and the course
// run feeding the journal (the status line does not), the window opened from the tray menu, by
// a double-click on the status line and by its tool button where there is no tray, its tables following the journal while it is open, "复制",
// and the dismissal of page boxes passing it by.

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
#include "courses/CourseWatchdog.h"
#include "courses/RunKeeper.h"
#include "courses/RunResume.h"
#include "courses/StudyQueue.h"
#include "login/LoginDialog.h"
#include "login/OneKeyLogin.h"
#include "login/RunRelogin.h"
#include "study/CourseHistory.h"
#include "study/FinishingActions.h"
#include "study/HandOff.h"
#include "study/KeepAlive.h"
#include "study/NetworkRecovery.h"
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

#include <functional>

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
public:
    // How the person opens the window.
    enum class Way { TrayMenu, StatusLine, ToolButton };
    Q_ENUM(Way)
private Q_SLOTS:
    void init();
    void cleanup();
    void fedByThePartsAndTheCourseRun();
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

void TestJournalWindow::fedByThePartsAndTheCourseRun()
{
    Tfrm_main &w = *m_f->window;
    AutomationRoot &root = *m_f->automation;
    RunJournal &journal = root.journal();
    // The status line is what the person sees, not where the journal learns what happened.
    w.statusLine()->setText(UserTexts::pause5);
    w.statusLine()->setText(QStringLiteral("当前登陆学员：张三"));
    QVERIFY(journal.entries().isEmpty());
    QCOMPARE(w.statusLine()->text(), QStringLiteral("当前登陆学员：张三"));

    // Every part that tells its steps, each as a 提示, the same text straight again as a repeat.
    using Step = RunStep::Kind;
    const QList<std::function<void(const QString &)>> parts {
        [&](const QString &text) { Q_EMIT root.keepAlive().stepTold(Step::Saved, text); },
        [&](const QString &text) { Q_EMIT root.finishingActions().stepTold(Step::NoCourseLeft, text); },
        [&](const QString &text) { Q_EMIT root.courseRun().stepTold(Step::TickFailed, text); },
        [&](const QString &text) { Q_EMIT root.networkRecovery().stepTold(Step::NetworkRetrying, text); },
        [&](const QString &text) { Q_EMIT root.oneKeyLogin().stepTold(Step::LoginFilling, text); },
        [&](const QString &text) { Q_EMIT root.loginDialog().stepTold(Step::LoginStarted, text); },
        [&](const QString &text) { Q_EMIT root.runRelogin().stepTold(Step::LoginRetrying, text); },
        [&](const QString &text) { Q_EMIT root.runKeeper().stepTold(Step::RunNotKept, text); },
        [&](const QString &text) { Q_EMIT root.runResume().stepTold(Step::KeptRunDamaged, text); },
        [&](const QString &text) { Q_EMIT root.studyQueue().stepTold(Step::StudentStarting, text); },
        [&](const QString &text) { Q_EMIT m_f->lane->window().stepTold(Step::StudentShown, text); },
    };
    for (qsizetype k = 0; k < parts.size(); ++k) {
        const QString text = QStringLiteral("记录%1").arg(k);
        parts.at(k)(text);
        parts.at(k)(text);
        QCOMPARE(journal.entries().size(), k + 1);
        const RunJournal::Entry &entry = journal.entries().constLast();
        QCOMPARE(entry.kind, RunJournal::Kind::Status);
        QCOMPARE(entry.text, text);
        QCOMPARE(entry.count, 2);
    }

    // The run tells its reopening as a step, the watchdog the same reopening as its recovery: one
    // entry of the recovery's kind. A re-login and a hand-off are entries of their own kinds.
    const qsizetype before = journal.entries().size();
    Q_EMIT root.courseRun().stepTold(Step::CourseReopening, UserTexts::progressStalledReopening);
    Q_EMIT root.courseWatchdog().recovered(Recovery::Kind::StalledProgress, UserTexts::progressStalledReopening);
    Q_EMIT root.runRelogin().recovered(Recovery::Kind::Relogin, QStringLiteral("重新登陆"));
    root.handOff().raise(HandOff::Cause::RunTickFailing, QStringLiteral("移交"));
    const QList<RunJournal::Entry> added = journal.entries().mid(before);
    QCOMPARE(added.size(), 3);
    QCOMPARE(added.at(0).kind, RunJournal::Kind::Recovery);
    QCOMPARE(added.at(0).text, UserTexts::progressStalledReopening);
    QCOMPARE(added.at(1).kind, RunJournal::Kind::Relogin);
    QCOMPARE(added.at(2).kind, RunJournal::Kind::HandOff);

    // The root hands the course run's courses to the journal.
    CourseRun &run = root.courseRun();
    Q_EMIT run.courseOpened(QStringLiteral("课程1"));
    Q_EMIT run.courseFoundFinished(QStringLiteral("课程1"));
    QCOMPARE(journal.courses().size(), 1);
    QCOMPARE(journal.courses().at(0).name, QStringLiteral("课程1"));
    QVERIFY(journal.courses().at(0).openedAt.isValid());
    QVERIFY(journal.courses().at(0).finishedAt.isValid());
}

void TestJournalWindow::opened_data()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("tray menu") << Way::TrayMenu;
    QTest::newRow("double-click on the status line") << Way::StatusLine;
    QTest::newRow("tool button, on a desktop without a tray") << Way::ToolButton;
}

void TestJournalWindow::opened()
{
    QFETCH(Way, way);
    Tfrm_main &w = *m_f->window;
    m_f->program->tray().setAvailable(way == Way::TrayMenu);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QPointer<Tfrm_yxjl> journalWindow = &m_f->program->journalWindow();
    QVERIFY(journalWindow);
    QVERIFY(!journalWindow->isVisible());
    auto *line = w.statusLine()->findChild<QLabel *>(QStringLiteral("StatusBar1Panel1"));
    QVERIFY(line);
    const auto openIt = [&] {
        if (way == Way::TrayMenu)
            m_f->program->tray().journalEntry()->trigger();
        else if (way == Way::StatusLine)
            QTest::mouseDClick(line, Qt::LeftButton);
        else
            QTest::mouseClick(w.ui().Btn_yxjl, Qt::LeftButton);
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
    QCOMPARE(&m_f->program->journalWindow(), journalWindow.data());

    // A double-click elsewhere on the bar does not open it.
    if (way == Way::StatusLine) {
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
    CourseHistory history;
    RunJournal journal(history, 4);
    QDateTime now(QDate(2024, 3, 1), QTime(8, 0, 0));
    journal.setClock([&now] { return now; });
    history.setClock([&now] { return now; });
    for (int i = 1; i <= 3; ++i)
        journal.recordStatus(QStringLiteral("记录%1").arg(i));
    const StudyReport report(history, std::chrono::minutes(5));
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
    history.courseOpened(QStringLiteral("课程1"));
    now = now.addSecs(600);
    history.courseFinished(QStringLiteral("课程1"));
    history.courseOpened(QStringLiteral("课程2"));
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
    history.courseFinished(QStringLiteral("课程2"));
    QCOMPARE(cellText(courses, 1, 2), QStringLiteral("2024-03-01 08:17:00"));
}

void TestJournalWindow::copyPutsTheTextOnTheClipboard()
{
    RunJournal &journal = m_f->automation->journal();
    Q_EMIT m_f->automation->courseRun().stepTold(RunStep::Kind::RunStarted, UserTexts::autoRunStarted);
    journal.record(RunJournal::Kind::HandOff, QStringLiteral("已交给结束动作"));
    Q_EMIT m_f->automation->courseRun().courseOpened(QStringLiteral("课程1"));
    QGuiApplication::clipboard()->setText(QStringLiteral("之前的内容"));
    m_f->program->tray().journalEntry()->trigger();
    m_f->program->journalWindow().Btn_copy->click();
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
    m_f->program->tray().journalEntry()->trigger();
    Tfrm_yxjl *journalWindow = &m_f->program->journalWindow();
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
    m_f->program->tray().journalEntry()->trigger();
    QVERIFY(m_f->program->journalWindow().isVisible());
    m_f->program->tray().N5()->trigger();
    QVERIFY(!w.isVisible());
    QVERIFY(!m_f->program->journalWindow().isVisible());
}

// A picture of the window during a run for a person to look at; taken only when a folder is named.
void TestJournalWindow::screenshot()
{
    const QString folder = qEnvironmentVariable("VARNELLE_SHOTS_DIR");
    if (folder.isEmpty())
        QSKIP("VARNELLE_SHOTS_DIR names no folder for the pictures");
    QVERIFY(QDir().mkpath(folder));
    CourseHistory history;
    RunJournal journal(history);
    QDateTime now(QDate(2024, 3, 1), QTime(8, 0, 0));
    journal.setClock([&now] { return now; });
    history.setClock([&now] { return now; });
    const auto at = [&](int minutes) { now = QDateTime(QDate(2024, 3, 1), QTime(8, 0, 0)).addSecs(minutes * 60); };
    journal.recordStatus(QStringLiteral("当前登陆学员：张三"));
    at(2);
    history.courseOpened(QStringLiteral("安全生产法律法规"));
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
    history.courseFinished(QStringLiteral("安全生产法律法规"));
    journal.recordStatus(UserTexts::autoRunStarting);
    history.courseOpened(QStringLiteral("职业健康与劳动保护"));
    journal.recordStatus(UserTexts::pause10);
    journal.recordStatus(UserTexts::courseSwitched);
    const StudyReport report(history, std::chrono::minutes(5));
    Tfrm_yxjl window(journal, report);
    window.open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.grab().save(folder + QStringLiteral("/journal.png")));
}

VARNELLE_WINDOW_TEST_MAIN(TestJournalWindow)
#include "tst_journalwindow.moc"
