// Re-login end to end: the student logs in with "一键登陆", enters the learning space and starts
// "自动换课"; then the simulated platform ends every session through its control endpoint. The
// run's next tick finds the login page where the course table was, logs the student in again
// with the one-click login's steps, reads the course table again and opens the course again, which
// then finishes. The platform's pages carry a site search box in their header, as portals do; when
// its login page is one form over the whole page and asks for a captcha as well, the program hands
// off and types nothing. A platform too busy for the re-login once is tried again after the pause
// and the study goes on; busy twice in a row, it is handed off once.

#include "../sim/SimHttpClient.h"
#include "StudyRunFixture.h"
#include "WindowTestMain.h"
#include "app/MainWindow.h"
#include "app/StatusLine.h"
#include "base/UserTexts.h"
#include "browser/MessageBoxes.h"
#include "courses/CourseDialog.h"
#include "courses/CourseRun.h"
#include "login/LoginDialog.h"
#include "store/StudyState.h"
#include "study/HandOff.h"
#include "study/RunJournal.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

using std::chrono::milliseconds;

class TestReloginE2e : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBoxes::clearTestState(); }
    void cleanup() { MessageBoxes::clearTestState(); }
    void endedSessionIsLoggedInAgain_data();
    void endedSessionIsLoggedInAgain();
    void sessionEndSeenByThePlayerIsLoggedInAtOnce();
    void unfillableLoginIsHandedOffOnce_data();
    void unfillableLoginIsHandedOffOnce();
    void busyPlatformAtTheRelogin_data();
    void busyPlatformAtTheRelogin();

private:
    // Logs the demonstration student in with "一键登陆", enters the learning space, starts
    // "自动换课" with the first course and waits for its player.
    static void startStudying(StudyRunFixture &run);
    static SimOptions platformOptions();
};

namespace {

constexpr double kSpeed = 60;
const QString kRelogging = QStringLiteral("平台已退出登陆，正在自动重新登陆学员：");
const QString kFilling = UserTexts::loginFilling;
const QString kReopening = UserTexts::reloggedReopening;

int counter(const QJsonObject &state, const char *name)
{
    return state[QStringLiteral("counters")].toObject()[QLatin1String(name)].toInt();
}

} // namespace

SimOptions TestReloginE2e::platformOptions()
{
    SimOptions options;
    options.speed = kSpeed;
    options.courses = 2;
    options.chapters = 1;
    // The ended session takes the first player's unsaved minutes with it, so the chapter fills
    // only in the player opened after the re-login: twenty wall seconds after the check at this
    // speed. A stall recovery may still reload that player at any time (its first reading can
    // match the last text of the player before it); the waits count what their looks saw.
    options.chapterMinutes = 20;
    return options;
}

void TestReloginE2e::startStudying(StudyRunFixture &run)
{
    QVERIFY(run.started);
    QVERIFY(run.showOnHomePage());
    // "一键登陆", then into the learning space.
    QVERIFY(run.oneClickLogin(10000));
    QCOMPARE(run.fixture->pubdata.studyState().oneClickStudent, SimOptions::demoStudent().name);
    QVERIFY(run.enterLearningSpace());

    // "自动换课" with the first course.
    QVERIFY(run.startRun({0}, 0));
    QCOMPARE(run.window().statusLine()->text(), UserTexts::autoRunStarted);
    QVERIFY(waitUntil([&] { return counter(run.platform.state(), "playersOpened") == 1; }, 20000));
}

void TestReloginE2e::endedSessionIsLoggedInAgain_data()
{
    QTest::addColumn<bool>("portalVariants");
    QTest::newRow("the stand-in's own pages") << false;
    // The student's page opens the learning space by itself, with no link into it, and the
    // lectures load the player into the players' own window.
    QTest::newRow("learning space by itself, players into their window") << true;
}

void TestReloginE2e::endedSessionIsLoggedInAgain()
{
    QFETCH(bool, portalVariants);
    SimOptions options = platformOptions();
    options.spaceOpensItself = portalVariants;
    options.playerWindow = portalVariants ? QStringLiteral("StudyPlayer") : QString();
    StudyRunFixture run(options, StudyRunFixture::runTimings(options));
    startStudying(run);
    if (QTest::currentTestFailed())
        return;
    Tfrm_main &window = run.window();
    AutomationRoot &automation = *run.fixture->automation;
    const SimStudentAccount student = SimOptions::demoStudent();

    // The platform ends the session.
    SimHttpClient control(run.platform);
    const SimHttpClient::Reply ended = control.get(QStringLiteral("/__sim/control?action=expire"));
    QCOMPARE(ended.status, 200);
    QVERIFY(!run.student()[QStringLiteral("loggedIn")].toBool());
    const qsizetype journalFrom = automation.journal().entries().size();

    // Logged in again, the table read again, and the course open again in a new player.
    QSignalSpy checked(&automation.courseRun(), &CourseRun::tickChecked);
    QVERIFY2(waitUntil(
                 [&] {
                     return counter(run.platform.state(), "logins") == 2
                         && counter(run.platform.state(), "playersOpened") >= 2
                         && std::any_of(checked.cbegin(), checked.cend(),
                             [](const QList<QVariant> &a) { return a.at(0).toBool(); });
                 },
                 60000),
        qPrintable(window.statusLine()->text()));
    QVERIFY(run.student()[QStringLiteral("loggedIn")].toBool());
    const auto journalTexts = [&] {
        QStringList texts;
        for (const RunJournal::Entry &entry : automation.journal().entries().mid(journalFrom))
            texts << RunJournal::kindText(entry.kind) + QLatin1Char(':') + entry.text;
        return texts.join(QLatin1Char('|'));
    };
    QVERIFY2(waitUntil([&] { return window.tabs().pageCount() == 2 && run.lane().window().panelVisible(); }, 20000),
        qPrintable(QStringLiteral("%1 tab pages: %2").arg(window.tabs().pageCount()).arg(journalTexts())));
    QVERIFY(run.fixture->pubdata.studyState().autoSwitchMode);

    // The journal tells the re-login as its own entry, followed by the login's texts in order.
    const QList<RunJournal::Entry> entries = automation.journal().entries().mid(journalFrom);
    QStringList kinds;
    QStringList texts;
    for (const RunJournal::Entry &entry : entries) {
        if (entry.kind == RunJournal::Kind::HandOff)
            QFAIL(qPrintable(entry.text));
        texts << entry.text;
        kinds << RunJournal::kindText(entry.kind);
    }
    const qsizetype relogin = std::find_if(entries.cbegin(), entries.cend(), [](const RunJournal::Entry &e) {
        return e.kind == RunJournal::Kind::Relogin;
    }) - entries.cbegin();
    QVERIFY2(relogin < entries.size(), qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(entries.at(relogin).text, kRelogging + student.name + QStringLiteral("。"));
    const qsizetype filling = texts.indexOf(kFilling, relogin);
    const qsizetype named = texts.indexOf(UserTexts::currentStudent + student.name, filling);
    const qsizetype reopening = texts.indexOf(kReopening, named);
    QVERIFY2(filling > relogin && named > filling && reopening > named, qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(std::count(kinds.cbegin(), kinds.cend(), RunJournal::kindText(RunJournal::Kind::Relogin)), 1);

    // And the course, opened again, is studied to its end.
    QVERIFY2(waitUntil([&] { return run.course(1)[QStringLiteral("finished")].toBool(); }, 120000),
        qPrintable(run.course(1)[QStringLiteral("progress")].toString()));
}

// The player is the first to hear that the session has ended (its next report or save is answered
// with the login page, where it sends the browser): the run logs in again at once, not at its next
// tick, which here would come only after ten minutes.
void TestReloginE2e::sessionEndSeenByThePlayerIsLoggedInAtOnce()
{
    const SimOptions options = platformOptions();
    Timings timings = StudyRunFixture::runTimings(options);
    timings.courseRunTimer = milliseconds(600000);
    StudyRunFixture run(options, timings);
    startStudying(run);
    if (QTest::currentTestFailed())
        return;
    AutomationRoot &automation = *run.fixture->automation;
    QSignalSpy ticks(&automation.courseRun(), &CourseRun::tickDone);

    SimHttpClient control(run.platform);
    QCOMPARE(control.get(QStringLiteral("/__sim/control?action=expire")).status, 200);
    QElapsedTimer since;
    since.start();
    QVERIFY2(waitUntil(
                 [&] {
                     return counter(run.platform.state(), "logins") == 2
                         && counter(run.platform.state(), "playersOpened") >= 2;
                 },
                 60000),
        qPrintable(run.window().statusLine()->text()));
    qInfo("logged in again and the course open again %lld ms after the session ended", since.elapsed());
    QVERIFY(since.elapsed() < timings.courseRunTimer.count());
    // One tick, the one the login page brought about; the journal says so before the re-login.
    QCOMPARE(ticks.count(), 1);
    QStringList texts;
    for (const RunJournal::Entry &entry : automation.journal().entries())
        texts << RunJournal::kindText(entry.kind) + QLatin1Char(':') + entry.text;
    const qsizetype seen = texts.indexOf(
        RunJournal::kindText(RunJournal::Kind::Recovery) + QStringLiteral(":第二页面转到了登录页面，立即检查课程。"));
    const qsizetype relogin = texts.indexOf(RunJournal::kindText(RunJournal::Kind::Relogin) + QLatin1Char(':')
        + kRelogging + SimOptions::demoStudent().name + QStringLiteral("。"));
    QVERIFY2(seen >= 0 && relogin > seen, qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(run.fixture->pubdata.studyState().autoSwitchMode);
}

// A login page the re-login must not fill, once the platform has ended the session: one that asks
// for a captcha (one form all over), or one the login address now redirects to on a look-alike
// host. Nothing is typed or sent, and the person is told once, however many ticks find it.
void TestReloginE2e::unfillableLoginIsHandedOffOnce_data()
{
    QTest::addColumn<QStringList>("switches"); // for /__sim/control, before the session ends
    QTest::addColumn<HandOff::Cause>("cause");
    QTest::addColumn<QString>("told"); // part of the hand-off's text
    QTest::newRow("captcha on a page-wide form")
        << QStringList {QStringLiteral("login-captcha=on"), QStringLiteral("login-page-form=on")}
        << HandOff::Cause::UnknownLoginForm << QStringLiteral("验证码");
    QTest::newRow("login address redirected to a look-alike host")
        << QStringList {QStringLiteral("login-redirect-host=varnelle.cn.evil.localhost")}
        << HandOff::Cause::LoginOffPlatform << QStringLiteral("varnelle.cn.evil.localhost");
}

void TestReloginE2e::unfillableLoginIsHandedOffOnce()
{
    QFETCH(QStringList, switches);
    QFETCH(HandOff::Cause, cause);
    QFETCH(QString, told);
    const SimOptions options = platformOptions();
    StudyRunFixture run(options, StudyRunFixture::runTimings(options));
    startStudying(run);
    if (QTest::currentTestFailed())
        return;
    AutomationRoot &automation = *run.fixture->automation;

    SimHttpClient control(run.platform);
    for (const QString &setting : switches)
        QCOMPARE(control.get(QStringLiteral("/__sim/control?") + setting).status, 200);
    QCOMPARE(control.get(QStringLiteral("/__sim/control?action=expire")).status, 200);
    QSignalSpy handedOff(&automation.handOff(), &HandOff::handedOff);
    QSignalSpy ticks(&automation.courseRun(), &CourseRun::tickDone);
    QVERIFY(handedOff.wait(60000));
    QCOMPARE(handedOff.at(0).at(0).value<HandOff::Cause>(), cause);
    QVERIFY2(handedOff.at(0).at(1).toString().contains(told), qPrintable(handedOff.at(0).at(1).toString()));

    // Told once, however many ticks find the page; nothing was typed or sent.
    const int seen = int(ticks.count());
    QVERIFY(waitUntil([&] { return ticks.count() >= seen + 2; }, 30000));
    QCOMPARE(handedOff.count(), 1);
    const QJsonObject state = run.platform.state();
    QCOMPARE(counter(state, "logins"), 1);
    QCOMPARE(counter(state, "failedLogins"), 0);
    QCOMPARE(counter(state, "lookAlikePosts"), 0);
    QVERIFY(!run.student()[QStringLiteral("loggedIn")].toBool());
    bool relogin = false;
    for (const RunJournal::Entry &entry : automation.journal().entries())
        relogin = relogin || entry.kind == RunJournal::Kind::Relogin;
    // The player's page went to the login page when the session ended, so the re-login started at
    // once and asked for the login page itself; what it found there stopped it.
    QVERIFY(relogin);
    QVERIFY(run.fixture->pubdata.studyState().autoSwitchMode);
}

void TestReloginE2e::busyPlatformAtTheRelogin_data()
{
    QTest::addColumn<int>("busy"); // logins the platform turns down as busy, in a row
    QTest::newRow("busy once: logged in again after the pause") << 1;
    QTest::newRow("busy twice in a row: handed off once") << 2;
}

void TestReloginE2e::busyPlatformAtTheRelogin()
{
    QFETCH(int, busy);
    const SimOptions options = platformOptions();
    StudyRunFixture run(options, StudyRunFixture::runTimings(options));
    startStudying(run);
    if (QTest::currentTestFailed())
        return;
    AutomationRoot &automation = *run.fixture->automation;
    const QString name = SimOptions::demoStudent().name;
    const qsizetype journalFrom = automation.journal().entries().size();
    const auto journal = [&] {
        QStringList texts;
        for (const RunJournal::Entry &entry : automation.journal().entries().mid(journalFrom))
            texts << RunJournal::kindText(entry.kind) + QLatin1Char(':') + entry.text;
        return texts;
    };

    // The platform answers the next logins that it is busy; then it ends the session.
    SimHttpClient control(run.platform);
    QCOMPARE(control.get(QStringLiteral("/__sim/control?login-busy=%1").arg(busy)).status, 200);
    QCOMPARE(control.get(QStringLiteral("/__sim/control?action=expire")).status, 200);
    QSignalSpy handedOff(&automation.handOff(), &HandOff::handedOff);
    QSignalSpy checked(&automation.courseRun(), &CourseRun::tickChecked);

    if (busy == 1) {
        // Turned down once, logged in by itself after the pause, the course open again.
        QVERIFY2(waitUntil(
                     [&] {
                         return counter(run.platform.state(), "logins") == 2
                             && counter(run.platform.state(), "playersOpened") >= 2
                             && std::any_of(checked.cbegin(), checked.cend(),
                                 [](const QList<QVariant> &a) { return a.at(0).toBool(); });
                     },
                     60000),
            qPrintable(journal().join(QLatin1Char('|'))));
        QVERIFY(run.student()[QStringLiteral("loggedIn")].toBool());
        QVERIFY2(waitUntil(
                     [&] { return run.window().tabs().pageCount() == 2 && run.lane().window().panelVisible(); }, 20000),
            qPrintable(journal().join(QLatin1Char('|'))));
        QCOMPARE(counter(run.platform.state(), "busyRefusals"), 1);
        QCOMPARE(handedOff.count(), 0);
        // The status line told that the platform refused and when the next try comes, before it came.
        const QStringList texts = journal();
        const QString status = RunJournal::kindText(RunJournal::Kind::Status) + QLatin1Char(':');
        const qsizetype refused = std::find_if(texts.cbegin(), texts.cend(), [&](const QString &text) {
            return text.startsWith(status + QStringLiteral("平台拒绝了学员：") + name
                + QStringLiteral("  的自动登陆（系统繁忙，请稍后再试。），软件将在"));
        }) - texts.cbegin();
        QVERIFY2(refused < texts.size(), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY2(texts.indexOf(status + kFilling, refused) > refused, qPrintable(texts.join(QLatin1Char('|'))));
        QCOMPARE(texts.count(RunJournal::kindText(RunJournal::Kind::Relogin) + QLatin1Char(':') + kRelogging + name
                     + QStringLiteral("。")),
            1);
        // And the study goes on to the course's end.
        QVERIFY2(waitUntil([&] { return run.course(1)[QStringLiteral("finished")].toBool(); }, 120000),
            qPrintable(run.course(1)[QStringLiteral("progress")].toString()));
        QCOMPARE(handedOff.count(), 0);
        return;
    }

    // Turned down twice in a row: told once, as the stored password the platform does not take.
    QVERIFY(handedOff.wait(60000));
    QCOMPARE(handedOff.at(0).at(0).value<HandOff::Cause>(), HandOff::Cause::WrongPassword);
    QCOMPARE(counter(run.platform.state(), "busyRefusals"), 2);
    // However many ticks find the login page afterwards, nothing is sent or told again.
    QSignalSpy ticks(&automation.courseRun(), &CourseRun::tickDone);
    QVERIFY(waitUntil([&] { return ticks.count() >= 2; }, 30000));
    QCOMPARE(handedOff.count(), 1);
    const QJsonObject state = run.platform.state();
    QCOMPARE(counter(state, "logins"), 1);
    QCOMPARE(counter(state, "failedLogins"), 2);
    QVERIFY(!run.student()[QStringLiteral("loggedIn")].toBool());
    QVERIFY(run.fixture->pubdata.studyState().autoSwitchMode);
}

VARNELLE_WINDOW_TEST_MAIN(TestReloginE2e)
#include "tst_relogin_e2e.moc"
