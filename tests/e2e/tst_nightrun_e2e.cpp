// A night of study with nobody at the computer: the student is logged in with one click, the
// automatic run takes three courses, and on the way everything goes wrong once: the player's page
// stops answering, the player's render process dies, the platform closes the player window, and the
// platform ends the session. Nobody acts after "自动换课"; every course must end "已完成" and the
// run journal must tell each of these.

#include "StudyRunFixture.h"
#include "WindowTestMain.h"
#include "app/JournalWindow.h"
#include "app/MainWindow.h"
#include "app/RunEndNotice.h"
#include "app/StudyReportPage.h"
#include "app/TrayIcon.h"
#include "base/UserTexts.h"
#include "browser/MessageBoxes.h"
#include "courses/CourseDialog.h"
#include "courses/CourseRun.h"
#include "login/LoginDialog.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <csignal>

using std::chrono::milliseconds;

namespace {

const QString kPlayerHung = UserTexts::playerHungRestarted;
const QString kPlayerDied = UserTexts::playerProcessRestarted;
const QString kClockStopped = UserTexts::clockStoppedReloading;
const QString kLoggedIn = UserTexts::loginSucceeded;
const QString kStopped = UserTexts::timeUsedUpStopped;

// A minute of the platform is a second here.
constexpr double kSpeed = 60;

int counter(const StudyRunFixture &run, const char *name)
{
    return run.platform.state()[QStringLiteral("counters")].toObject()[QLatin1String(name)].toInt();
}

bool killRenderProcess(Tfrm_main &window, int tab)
{
    const qint64 pid = window.tabs().tabView(tab)->page()->renderProcessPid();
    return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0;
}

} // namespace

class TestNightRunE2e : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBoxes::clearTestState(); }
    void cleanup() { MessageBoxes::clearTestState(); }
    void everyCourseIsFinishedThroughEveryFault();
};

void TestNightRunE2e::everyCourseIsFinishedThroughEveryFault()
{
    SimOptions options;
    options.speed = kSpeed;
    options.courses = 3;
    options.chapters = 2;
    options.chapterMinutes = 10;
    // The first player the run opens stops answering two real seconds after it opened.
    options.playerHangSeconds = 120;
    Timings timings = StudyRunFixture::runTimings(options);
    // The login's own waits cover a page load of the platform, not its minutes.
    timings.loginStopWait = std::max(timings.loginStopWait, milliseconds(300));
    StudyRunFixture run(options, timings);
    QVERIFY(run.started);
    QVERIFY(run.showOnHomePage());
    Tfrm_main &window = run.window();
    AutomationRoot &automation = *run.fixture->automation;

    // "一键登陆", then "登陆".
    QVERIFY(run.oneClickLogin());
    QCOMPARE(window.statusLine()->text(), kLoggedIn);
    QVERIFY(run.enterLearningSpace());

    // "自动换课" on all three courses, stopping idling at the end; nobody acts from here on.
    QVERIFY(run.startRun({}, 0));
    const qsizetype boxesAtStart = MessageBoxes::shown().size();
    CourseRun &courseRun = automation.courseRun();
    QSignalSpy opened(&courseRun, &CourseRun::courseOpened);
    QElapsedTimer clock;
    clock.start();
    const auto stage = [&clock](const char *what) { qInfo("%6lld ms: %s", clock.elapsed(), what); };

    // Course 1: the player hangs and is ended; once it studies again, its render process dies.
    QVERIFY2(waitUntil([&] { return run.recoveries().contains(kPlayerHung); }, 60000),
        qPrintable(run.recoveries().join(QLatin1Char('|'))));
    QVERIFY(waitUntil([&] { return window.tabs().pageCount() == 2 && window.tabs().tabView(1)->isComplete(); }, 20000));
    QVERIFY(waitUntil([&] { return run.course(1)[QStringLiteral("credited")].toDouble() > 0; }, 30000));
    stage("course 1 studies again after its hang");
    QVERIFY(killRenderProcess(window, 1));
    QVERIFY2(waitUntil([&] { return run.recoveries().contains(kPlayerDied); }, 30000),
        qPrintable(run.recoveries().join(QLatin1Char('|'))));

    // Course 2: the platform closes its player a real second after it opened.
    const auto openedCourse = [&](int course) {
        const QString name = run.course(course)[QStringLiteral("name")].toString();
        return std::any_of(opened.cbegin(), opened.cend(),
            [&name](const QList<QVariant> &signal) { return signal.value(0).toString() == name; });
    };
    QVERIFY(waitUntil([&] { return openedCourse(2); }, 150000));
    stage("course 2 opened");
    const qsizetype journalAtClose = automation.journal().entries().size();
    run.platform.setPlayerClose(60, 1);
    QVERIFY(waitUntil([&] { return counter(run, "playersClosed") == 1; }, 60000));

    // Course 3: the platform ends the session once the course is studying.
    QVERIFY(waitUntil([&] { return openedCourse(3); }, 150000));
    QVERIFY(waitUntil([&] { return run.course(3)[QStringLiteral("credited")].toDouble() > 0; }, 60000));
    stage("course 3 studies; the session ends");
    run.platform.expireSessions();

    // The run ends by itself with every course finished.
    QVERIFY2(waitUntil([&] { return window.statusLine()->text() == kStopped; }, 240000),
        qPrintable(window.statusLine()->text()));
    stage("the run has ended");
    for (int course = 1; course <= 3; ++course) {
        const QJsonObject state = run.course(course);
        QVERIFY2(state[QStringLiteral("finished")].toBool(), qPrintable(state[QStringLiteral("progress")].toString()));
        QCOMPARE(state[QStringLiteral("progress")].toString(), QStringLiteral("已完成"));
    }
    QCOMPARE(counter(run, "playerHangs"), 1);
    QVERIFY(run.student()[QStringLiteral("loggedIn")].toBool());

    // The journal tells each fault and what was done about it.
    const QList<RunJournal::Entry> &entries = automation.journal().entries();
    QStringList lines;
    int relogins = 0;
    int handOffs = 0;
    bool reloadedAfterClose = false;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const RunJournal::Entry &entry = entries[i];
        lines << RunJournal::kindText(entry.kind) + QLatin1Char(' ') + RunJournal::entryText(entry);
        relogins += entry.kind == RunJournal::Kind::Relogin;
        handOffs += entry.kind == RunJournal::Kind::HandOff;
        reloadedAfterClose |= i >= journalAtClose && entry.text == kClockStopped;
    }
    const QString journal = lines.join(QLatin1Char('\n'));
    qInfo("journal:\n%s", qPrintable(journal));
    QVERIFY2(run.recoveries().contains(kPlayerHung) && run.recoveries().contains(kPlayerDied), qPrintable(journal));
    // The closed player stays in the tab in front, its clock standing: the stopped-clock reload
    // brings a new player; behind tab page 0 it would be gone, and the run would open it again.
    QVERIFY2(reloadedAfterClose || run.recoveries().size() > 2, qPrintable(journal));
    QVERIFY2(relogins >= 1, qPrintable(journal));
    QCOMPARE(handOffs, 0);
    const QList<RunJournal::CourseRecord> &courses = automation.journal().courses();
    for (int course = 1; course <= 3; ++course) {
        const QString name = run.course(course)[QStringLiteral("name")].toString();
        QVERIFY2(std::any_of(courses.cbegin(), courses.cend(),
                     [&name](const RunJournal::CourseRecord &record) {
                         return record.name == name && record.openedAt.isValid() && record.finishedAt.isValid();
                     }),
            qPrintable(automation.journal().text()));
    }

    // The night's summary waits over the browser, not in a box: every course finished, the faults
    // mended; the journal has it too.
    const RunEndNotice &notice = run.program().runEndNotice();
    QVERIFY(notice.isVisible());
    const QString told = notice.text()->text();
    QVERIFY2(told.startsWith(QStringLiteral("学完3门课程：")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("自动处理故障")) && told.contains(QStringLiteral("登陆失效后重新登陆")),
        qPrintable(told));
    QVERIFY(!told.contains(QStringLiteral("本次共记入0.0分钟")));
    QVERIFY(std::any_of(entries.cbegin(), entries.cend(),
        [](const RunJournal::Entry &entry) { return entry.kind == RunJournal::Kind::Summary; }));
    QCOMPARE(MessageBoxes::shown().size(), boxesAtStart);

    // The morning's picture of this night, for a person to look at: the study report and its
    // export, taken only when a folder is named.
    const QString shots = qEnvironmentVariable("VARNELLE_SHOTS_DIR");
    if (shots.isEmpty())
        return;
    QVERIFY(QDir().mkpath(shots));
    // The whole screen as the person finds it: on a desktop with a window system, what the
    // screen shows; headless, the window drawn.
    const auto screenShot = [&window](const QString &path) {
        QPixmap picture;
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            picture = window.screen()->grabWindow(0);
        if (picture.isNull())
            picture = window.grab();
        return picture.save(path);
    };
    // The window fills the screen, as the program shows it.
    const QRect screenArea = window.screen()->availableGeometry();
    window.setGeometry(screenArea);
    QTRY_COMPARE(window.geometry().size(), screenArea.size());
    QVERIFY(screenShot(shots + QStringLiteral("/run-end-notice.png")));
    // "运行记录" from the tool strip, the way to the journal on a desktop without a tray; beside
    // the tool strip, where no window manager places it.
    run.program().tray().setAvailable(false);
    Tfrm_yxjl &fromButton = run.program().journalWindow();
    QTest::mouseClick(window.ui().Btn_yxjl, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(&fromButton));
    fromButton.setGeometry(QRect(QPoint(330, 250), QSize(980, 480)));
    fromButton.grd_jl->scrollToBottom();
    QTRY_COMPARE(fromButton.geometry().size(), QSize(980, 480));
    QVERIFY(screenShot(shots + QStringLiteral("/journal-from-tool-button.png")));
    fromButton.close();
    Tfrm_yxjl *journalWindow = &run.program().journalWindow();
    QVERIFY(journalWindow);
    journalWindow->pg_bg->setFolderChooser([&](QWidget *) { return shots; });
    journalWindow->open();
    journalWindow->pgc_yxjl->setCurrentIndex(1);
    QVERIFY(QTest::qWaitForWindowExposed(journalWindow));
    journalWindow->pg_bg->Btn_export->click();
    QVERIFY(journalWindow->grab().save(shots + QStringLiteral("/night-run-report.png")));
}

VARNELLE_WINDOW_TEST_MAIN(TestNightRunE2e)
#include "tst_nightrun_e2e.moc"
