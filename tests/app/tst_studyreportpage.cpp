// "学习报告": the study report fed as the program wires it (every part's signal reaching it, each
// recovery counted under its own kind), its page in "运行记录" showing one row per course with a
// lagging course marked, and "导出" writing a CSV whose figures are the report's and the journal's
// and an HTML page that needs nothing outside itself; a folder that cannot be written is told.

#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/CreditChart.h"
#include "app/JournalWindow.h"
#include "app/StudyReportExport.h"
#include "app/StudyReportPage.h"
#include "base/UserTexts.h"
#include "browser/MessageBoxes.h"
#include "courses/CourseRun.h"
#include "courses/CourseWatchdog.h"
#include "login/RunRelogin.h"
#include "study/CourseHistory.h"
#include "study/KeepAlive.h"
#include "study/NetworkRecovery.h"
#include "study/PageWatchdog.h"
#include "study/RunJournal.h"
#include "study/StudyReport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <functional>

using Fault = StudyReport::Fault;

namespace {

const QDateTime kEvening(QDate(2024, 3, 1), QTime(21, 30, 0));

QString clockText(int seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// One course of a night in small, as the platform and the program's parts feed the report: the
// player's clock a minute a minute, a save every five minutes, the course table read every minute.
// A recovery throws away what the player had not saved; from uncreditedFrom on, saves credit
// nothing. Ends when the course is credited in full or after stopAfter minutes.
struct NightCourse {
    QString name;
    int requiredMinutes = 30;
    int creditedBefore = 0; // minutes
    QMap<int, Fault> faults; // by the course's minute
    int uncreditedFrom = -1;
    int stopAfter = 1000;
};

void studyNight(CourseHistory &history, StudyReport &report, QDateTime &now, const NightCourse &course)
{
    const int required = course.requiredMinutes * 60;
    int credited = course.creditedBefore * 60;
    int position = credited;
    int saved = credited;
    const auto read = [&] {
        const QString progress
            = credited >= required ? QStringLiteral("已完成") : QStringLiteral("%1%").arg(credited * 100 / required);
        history.creditRead(course.name, {progress, qint64(required), qint64(credited)});
    };
    read();
    history.courseOpened(course.name);
    report.playerProgressRead(clockText(position) + QLatin1Char('/') + clockText(required));
    for (int minute = 1; minute <= course.stopAfter; ++minute) {
        now = now.addSecs(60);
        position = std::min(position + 60, required);
        report.playerProgressRead(clockText(position) + QLatin1Char('/') + clockText(required));
        if (minute % 5 == 0 || position == required) {
            saved = position;
            if (course.uncreditedFrom < 0 || minute < course.uncreditedFrom)
                credited = saved;
        }
        if (course.faults.contains(minute)) {
            position = saved;
            report.faultRecovered(course.faults.value(minute));
            const Fault fault = course.faults.value(minute);
            if (fault == Fault::ClosedPlayer || fault == Fault::SessionEnded)
                history.courseOpened(course.name);
            // The player back, at the position it had saved.
            report.playerProgressRead(clockText(position) + QLatin1Char('/') + clockText(required));
        }
        now = now.addSecs(10);
        read();
        if (credited >= required) {
            history.courseFinished(course.name);
            return;
        }
    }
}

// Three courses: one without a fault, one through a hung player and an ended session, one whose
// saves stop crediting.
void fillNight(CourseHistory &history, StudyReport &report, QDateTime &now)
{
    studyNight(history, report, now, {QStringLiteral("安全生产法律法规"), 45, 0, {}, -1, 1000});
    studyNight(history, report, now,
        {QStringLiteral("职业健康与劳动保护"), 60, 12, {{13, Fault::HungPlayer}, {32, Fault::SessionEnded}}, -1, 1000});
    studyNight(history, report, now, {QStringLiteral("消防安全基础知识"), 40, 0, {{7, Fault::DeadRenderer}}, 16, 30});
}

// A report of its own over a history of its own on the test's clock, with the journal beside it.
struct OwnReport {
    explicit OwnReport(QDateTime &now)
    {
        history.setClock([&now] { return now; });
    }
    CourseHistory history;
    StudyReport report {history, std::chrono::minutes(5)};
    RunJournal journal {history};
};

QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// CSV lines split at every comma; a test that writes a name with a comma puts it together itself.
QList<QStringList> csvLines(const QByteArray &bytes)
{
    QList<QStringList> lines;
    for (const QString &line : QString::fromUtf8(bytes).split(QStringLiteral("\r\n")))
        lines << line.split(QLatin1Char(','));
    return lines;
}

} // namespace

class TestStudyReportPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fedAsTheProgramWiresIt();
    void pageShowsTheCourses();
    void exportWritesTheReport();
    void exportFailureIsTold();
    void screenshot();

private:
    std::unique_ptr<WindowFixture> m_f;
};

void TestStudyReportPage::init()
{
    MessageBoxes::clearTestState();
    m_f = std::make_unique<WindowFixture>();
}

void TestStudyReportPage::cleanup()
{
    m_f.reset();
}

void TestStudyReportPage::fedAsTheProgramWiresIt()
{
    AutomationRoot &root = *m_f->automation;
    StudyReport &report = root.studyReport();
    QDateTime now = kEvening;
    root.courseHistory().setClock([&now] { return now; });
    root.journal().setClock([&now] { return now; });
    CourseRun &run = root.courseRun();
    KeepAlive &keepAlive = root.keepAlive();
    const QString name = QStringLiteral("课程1");
    const auto table = [&](int creditedMinutes) {
        Q_EMIT run.creditRead(name, {QStringLiteral("10%"), qint64(3600), qint64(creditedMinutes) * 60});
    };
    int position = 0;
    const auto playFor = [&](int minutes) {
        Q_EMIT keepAlive.progressRead(clockText(position) + QStringLiteral("/1:00:00"));
        position += minutes * 60;
        now = now.addSecs(minutes * 60);
        Q_EMIT keepAlive.progressRead(clockText(position) + QStringLiteral("/1:00:00"));
    };

    Q_EMIT run.started();
    table(0);
    Q_EMIT run.courseOpened(name);
    // Each source of a recovery, after its own number of minutes played and not credited.
    using Kind = Recovery::Kind;
    using Told = std::function<void(Kind)>;
    const Told pageWatchdog = [&](Kind kind) { Q_EMIT root.pageWatchdog().recovered(kind, QString()); };
    const Told courseWatchdog = [&](Kind kind) { Q_EMIT root.courseWatchdog().recovered(kind, QString()); };
    const Told relogin = [&](Kind kind) { Q_EMIT root.runRelogin().recovered(kind, QString()); };
    const Told network = [&](Kind kind) { Q_EMIT root.networkRecovery().recovered(kind, QString()); };
    const Told clockStopped = [&](Kind) { Q_EMIT keepAlive.clockStopped(); };
    const struct {
        const Told &recover;
        Kind kind;
        Fault fault;
        int minutes;
    } recoveries[] = {
        {pageWatchdog, Kind::HungPlayer, Fault::HungPlayer, 1},
        {pageWatchdog, Kind::DeadPlayer, Fault::DeadRenderer, 2},
        {courseWatchdog, Kind::MissingPlayer, Fault::ClosedPlayer, 3},
        {courseWatchdog, Kind::ClosedPlayer, Fault::ClosedPlayer, 1},
        {courseWatchdog, Kind::PlayerNotArrived, Fault::ClosedPlayer, 1},
        {relogin, Kind::Relogin, Fault::SessionEnded, 4},
        {courseWatchdog, Kind::StalledProgress, Fault::Stall, 5},
        {clockStopped, Kind::StalledProgress, Fault::Stall, 6},
    };
    std::array<qint64, StudyReport::kFaultCount> lost {};
    for (const auto &recovery : recoveries) {
        playFor(recovery.minutes);
        recovery.recover(recovery.kind);
        table(0);
        lost[std::size_t(recovery.fault)] += recovery.minutes * 60;
    }
    // Tab page 0's own recoveries, the network's and the run's check now cost the course nothing;
    // a new chapter's clock is not counted from the old one's.
    playFor(2);
    for (const Kind kind : {Kind::DeadFirstPage, Kind::HungFirstPage})
        pageWatchdog(kind);
    network(Kind::NetworkDown);
    network(Kind::NetworkBack);
    courseWatchdog(Kind::LoginPageSeen);
    Q_EMIT keepAlive.chapterAdvanced();
    position = 50 * 60;
    Q_EMIT keepAlive.progressRead(clockText(position) + QStringLiteral("/1:00:00"));
    table(2);
    Q_EMIT run.courseFoundFinished(name);

    const std::optional<StudyReport::Course> course = report.course(name);
    QVERIFY(course);
    QCOMPARE(course->playedSeconds, qint64(25 * 60));
    QCOMPARE(course->creditedSeconds(), qint64(2 * 60));
    for (Fault fault : StudyReport::kFaults)
        QCOMPARE(course->lost(fault), lost.at(std::size_t(fault)));
    QCOMPARE(course->openedAt, kEvening);
    QCOMPARE(course->finishedAt, now);
    // The journal and the report see the same course at the same times.
    QCOMPARE(root.journal().courses().constLast().finishedAt, course->finishedAt);
    // The program's "运行记录" shows this report.
    Tfrm_yxjl &window = m_f->program->journalWindow();
    window.open();
    window.pgc_yxjl->setCurrentIndex(1);
    QCOMPARE(window.pg_bg->grd_bg->rowCount(), 1);
    QCOMPARE(cellText(window.pg_bg->grd_bg, 0, 5), QStringLiteral("25.0"));
}

void TestStudyReportPage::pageShowsTheCourses()
{
    QDateTime now = kEvening;
    OwnReport own(now);
    StudyReport &report = own.report;
    fillNight(own.history, report, now);
    Tfrm_yxjl window(own.journal, report);
    window.open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.pgc_yxjl->count(), 2);
    QCOMPARE(window.pgc_yxjl->tabText(0), QStringLiteral("运行记录"));
    QCOMPARE(window.pgc_yxjl->tabText(1), QStringLiteral("学习报告"));
    window.pgc_yxjl->setCurrentIndex(1);
    QVERIFY(window.pg_bg->isVisible());

    QTableWidget *table = window.pg_bg->grd_bg;
    const QStringList titles = StudyReport::columnTitles();
    QCOMPARE(titles.mid(0, 7),
        (QStringList {QStringLiteral("课程"), QStringLiteral("打开时间"), QStringLiteral("完成时间"),
            QStringLiteral("状态"), QStringLiteral("进度"), QStringLiteral("播放"), QStringLiteral("记入")}));
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(table->horizontalHeaderItem(c)->text(), titles.at(c));
    QCOMPARE(table->rowCount(), 3);
    // The first course went without a fault: 45 played, 45 credited.
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("安全生产法律法规"));
    QCOMPARE(cellText(table, 0, 3), QStringLiteral("已完成"));
    QCOMPARE(cellText(table, 0, 5), QStringLiteral("45.0"));
    QCOMPARE(cellText(table, 0, 6), QStringLiteral("45.0"));
    // The second lost the three unsaved minutes of the hung player (saved at 10, hung at 13) and
    // the two of the ended session (saved at 30, ended at 32).
    QCOMPARE(cellText(table, 1, 1), RunJournal::timeText(kEvening.addSecs(45 * 70)));
    QCOMPARE(cellText(table, 1, 5), QStringLiteral("53.0"));
    QCOMPARE(cellText(table, 1, 6), QStringLiteral("48.0"));
    QCOMPARE(cellText(table, 1, 7), QStringLiteral("3.0"));
    QCOMPARE(cellText(table, 1, 10), QStringLiteral("2.0"));
    // The third lags: its saves stopped crediting after its 15th minute, while it played 30.
    QVERIFY(report.lagging(QStringLiteral("消防安全基础知识")));
    QCOMPARE(cellText(table, 2, 2), QString());
    QCOMPARE(cellText(table, 2, 3), QStringLiteral("记入落后"));
    QCOMPARE(cellText(table, 2, 5), QStringLiteral("30.0"));
    QCOMPARE(cellText(table, 2, 6), QStringLiteral("13.0"));
    QCOMPARE(cellText(table, 2, 8), QStringLiteral("2.0"));
    QVERIFY(table->item(2, 0)->background() != table->item(0, 0)->background());

    // Shown, it follows the report.
    studyNight(own.history, report, now, {QStringLiteral("电气安全"), 10, 0, {}, -1, 1000});
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(cellText(table, 3, 3), QStringLiteral("已完成"));
}

void TestStudyReportPage::exportWritesTheReport()
{
    AutomationRoot &root = *m_f->automation;
    StudyReport &report = root.studyReport();
    RunJournal &journal = root.journal();
    QDateTime now = kEvening;
    root.courseHistory().setClock([&now] { return now; });
    journal.setClock([&now] { return now; });
    // The course run's openings and finishes reach the journal and the report alike.
    CourseRun &run = root.courseRun();
    for (const QString &name : {QStringLiteral("安全生产法律法规"), QStringLiteral("职业健康, 劳动保护")}) {
        Q_EMIT run.creditRead(name, {QStringLiteral("0%"), qint64(1800), qint64(0)});
        Q_EMIT run.courseOpened(name);
        for (int minute = 0; minute <= 30; ++minute) {
            Q_EMIT root.keepAlive().progressRead(clockText(minute * 60) + QStringLiteral("/0:30:00"));
            if (minute % 10 == 0)
                Q_EMIT run.creditRead(
                    name, {QStringLiteral("%1%").arg(minute * 100 / 30), qint64(1800), qint64(minute * 55)});
            now = now.addSecs(60);
        }
        Q_EMIT root.pageWatchdog().recovered(Recovery::Kind::HungPlayer, UserTexts::playerHungRestarted);
        Q_EMIT run.creditRead(name, {QStringLiteral("已完成"), qint64(1800), qint64(1800)});
        Q_EMIT run.courseFoundFinished(name);
    }

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Tfrm_yxjl &window = m_f->program->journalWindow();
    int asked = 0;
    window.pg_bg->setFolderChooser([&](QWidget *) {
        ++asked;
        return folder.path();
    });
    window.pg_bg->Btn_export->click();
    QCOMPARE(asked, 1);
    const QStringList written = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(written,
        (QStringList {
            QStringLiteral("学习报告-20240301-223200.csv"), QStringLiteral("学习报告-20240301-223200.html")}));
    QVERIFY(window.pg_bg->lbl_export->text().contains(written.at(0)));

    QFile csvFile(QDir(folder.path()).filePath(written.at(0)));
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    const QByteArray csv = csvFile.readAll();
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> lines = csvLines(csv.mid(3));
    QCOMPARE(lines.at(0), StudyReport::columnTitles());
    // The name with a comma comes quoted; after it, every field is the report's and the journal's.
    QCOMPARE(lines.at(2).at(0), QStringLiteral("\"职业健康"));
    const QList<StudyReport::Course> courses = report.courses();
    for (int k = 0; k < 2; ++k) {
        const StudyReport::Course &course = courses.at(k);
        const RunJournal::CourseRecord &record = journal.courses().at(k);
        QStringList fields = lines.at(1 + k);
        if (k == 1)
            fields = QStringList {course.name} + fields.mid(2);
        QCOMPARE(fields.size(), StudyReport::columnTitles().size());
        QCOMPARE(fields.at(1), RunJournal::timeText(record.openedAt));
        QCOMPARE(fields.at(2), RunJournal::timeText(record.finishedAt));
        QCOMPARE(fields.at(5).toDouble(), double(course.playedSeconds) / 60.0);
        QCOMPARE(fields.at(6).toDouble(), double(course.creditedSeconds()) / 60.0);
        QCOMPARE(fields.at(7).toDouble(), double(course.lost(Fault::HungPlayer)) / 60.0);
        // 30 played; the hang claims the 2.5 that the last reading before it had not shown, and
        // the reading after it, 30 credited by the player's own save at the chapter's end, gives
        // them back.
        QCOMPARE(fields.at(5), QStringLiteral("30.0"));
        QCOMPARE(fields.at(6), QStringLiteral("30.0"));
        QCOMPARE(fields.at(7), QStringLiteral("0.0"));
    }
    // Then the credited time at each reading that changed it.
    QCOMPARE(lines.at(3), QStringList {QString()});
    QCOMPARE(
        lines.at(4), (QStringList {QStringLiteral("课程"), QStringLiteral("时间"), QStringLiteral("已记入（分钟）")}));
    QCOMPARE(lines.at(5),
        (QStringList {QStringLiteral("安全生产法律法规"), RunJournal::timeText(kEvening), QStringLiteral("0.0")}));
    QCOMPARE(lines.at(6).at(2), QStringLiteral("9.2"));
    QCOMPARE(lines.at(9).at(2), QStringLiteral("30.0"));

    QFile htmlFile(QDir(folder.path()).filePath(written.at(1)));
    QVERIFY(htmlFile.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(htmlFile.readAll());
    QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    QVERIFY(html.contains(QStringLiteral("职业健康, 劳动保护")));
    // Nothing from outside: no address, no style sheet, script or font to fetch; the one picture
    // is in the page, and it is the chart.
    for (const char *outside : {"http:", "https:", "file:", "<link", "<script", "@import", "url("})
        QVERIFY2(!html.contains(QLatin1String(outside)), outside);
    const QRegularExpression reference(QStringLiteral("(?:src|href)\\s*=\\s*\"([^\"]*)\""));
    int pictures = 0;
    for (const QRegularExpressionMatch &match : reference.globalMatch(html)) {
        const QString target = match.captured(1);
        QVERIFY2(target.startsWith(QLatin1String("data:image/png;base64,")), qPrintable(target.left(40)));
        QImage chart;
        QVERIFY(chart.loadFromData(QByteArray::fromBase64(target.mid(22).toLatin1()), "PNG"));
        QCOMPARE(chart.size(), StudyReportExport::chartImage(report).size());
        ++pictures;
    }
    QCOMPARE(pictures, 1);
}

void TestStudyReportPage::exportFailureIsTold()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Tfrm_yxjl &window = m_f->program->journalWindow();
    // Cancelled: nothing written, nothing said.
    window.pg_bg->setFolderChooser([](QWidget *) { return QString(); });
    window.pg_bg->Btn_export->click();
    QVERIFY(MessageBoxes::shown().isEmpty());

    const QString missing = folder.filePath(QStringLiteral("不存在"));
    window.pg_bg->setFolderChooser([&](QWidget *) { return missing; });
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    window.pg_bg->Btn_export->click();
    QCOMPARE(MessageBoxes::shown().size(), 1);
    const MessageBoxes::Shown box = MessageBoxes::shown().constFirst();
    QCOMPARE(box.kind, MessageBoxes::Kind::Error);
    QVERIFY(box.text.startsWith(QStringLiteral("学习报告导出失败：不能在文件夹“") + missing));
    QVERIFY(window.pg_bg->lbl_export->text().isEmpty());
    QVERIFY(!QFileInfo::exists(missing));
}

// Pictures of the page and of the exported page for a person to look at; taken only when a folder
// is named.
void TestStudyReportPage::screenshot()
{
    const QString folder = qEnvironmentVariable("VARNELLE_SHOTS_DIR");
    if (folder.isEmpty())
        QSKIP("VARNELLE_SHOTS_DIR names no folder for the pictures");
    QVERIFY(QDir().mkpath(folder));
    QDateTime now = kEvening;
    OwnReport own(now);
    StudyReport &report = own.report;
    fillNight(own.history, report, now);
    Tfrm_yxjl window(own.journal, report);
    window.pg_bg->setFolderChooser([&](QWidget *) { return folder; });
    window.open();
    window.pgc_yxjl->setCurrentIndex(1);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.pg_bg->Btn_export->click();
    QVERIFY(window.grab().save(folder + QStringLiteral("/study-report-page.png")));
}

VARNELLE_WINDOW_TEST_MAIN(TestStudyReportPage)
#include "tst_studyreportpage.moc"
