// The run kept over a restart, on a fake study window over real pages: the keeper writes the run at
// each change and a new start clears it; at start-up a kept run counts down and then goes on with
// nobody asked, or hands off where it cannot (a student deleted since, a course list without the
// kept courses, a login form the program does not know, a login turned down twice in a row) and
// stays kept; a login turned down once is made again after a pause; a cancel does nothing.

#include "CourseFixture.h"
#include "TempAppFolder.h"
#include "WindowTestMain.h"
#include "base/ManualSteadyClock.h"
#include "base/UserTexts.h"
#include "browser/PageError.h"
#include "courses/PlatformSession.h"
#include "courses/RunKeeper.h"
#include "courses/RunResume.h"
#include "login/OneKeyLogin.h"
#include "login/RunRelogin.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"
#include "study/HandOff.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>

using std::chrono::milliseconds;

class TestRunResume : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keeperFollowsTheRun();
    void unwritableStoreIsToldOnce();
    void keptRunGoesOnAfterTheNotice();
    void whatCannotGoOnIsHandedOff_data();
    void whatCannotGoOnIsHandedOff();
    void refusedLoginIsMadeOnceMore_data();
    void refusedLoginIsMadeOnceMore();
    void cancelLeavesTheRunKept();
};

namespace {

const QString kName = QStringLiteral("张三");
const QString kHost = QStringLiteral("www.varnelle.cn.localhost");
const QString kFields = QStringLiteral("<input id=\"tbx_UserID\" name=\"tbx_UserID\">"
                                       "<input id=\"tbx_UserName\" name=\"tbx_UserName\">"
                                       "<input type=\"password\" id=\"tbx_Password\" name=\"tbx_Password\">"
                                       "<input type=\"submit\" id=\"btn_Login\" value=\"登 录\">");
const QString kCaptcha = QStringLiteral("<input id=\"tbx_Code\" name=\"tbx_Code\"><img alt=\"验证码\">");

QString loginPage(const QString &fields, const QString &action = QStringLiteral("/space.html"))
{
    return QStringLiteral("<!DOCTYPE html><title>学员登录</title>"
                          "<body oninput=\"document.getElementById('typed').textContent = 'typed'\">"
                          "<form method=\"post\" action=\"%2\">%1</form><span id=\"typed\"></span>")
        .arg(fields, action);
}

const QString kSpace = QStringLiteral("<!DOCTYPE html><title>个人空间</title><span id=\"lblPersonName\">张三</span>");

using State = KeptRun::CourseState;

// The course run with the keeper and the resume wired as the program wires them, over the course
// pages, a login page on a host of the platform's domain and the student stored for it.
struct ResumeFixture : CourseFixture {
    explicit ResumeFixture(milliseconds busyTimeout = std::chrono::seconds(1))
        : CourseFixture({{QStringLiteral("课程1"), QStringLiteral("已完成")},
            {QStringLiteral("课程2"), QStringLiteral("30%")}, {QStringLiteral("课程3"), QStringLiteral("0%")}})
        , vault(folder.keyFolder())
        , dbase(folder.path(), vault, busyTimeout)
        , login(context, window, dbase)
        , relogin(context, window, login, handOff, clock)
        , keeper(context, courseList, dbase)
        , session(context, dbase, reader)
        , resume(context, dbase, session, run, courseList, handOff)
    {
        // Fifteen steps, as the program counts, in a test's time.
        context.timings.resumeNoticeWait = milliseconds(150);
        context.timings.resumeNoticeStep = milliseconds(10);
        site.server.set(QStringLiteral("/login.html"), loginPage(kFields));
        site.server.set(QStringLiteral("/space.html"), kSpace);
        ok = ok
            && dbase.insertStudent({kName, loginUrl(), QStringLiteral("220102199001010011"), QStringLiteral("pw"), 45});
        QObject::connect(&run, &CourseRun::started, &run, [this] { keeper.clear(); });
        QObject::connect(&run, &CourseRun::runKept, &run, [this] { keeper.keep(); });
        QObject::connect(&run, &CourseRun::runEnded, &run, [this] { keeper.clear(); });
        session.setLogIn([this](const QString &student, const QString &url, QString &failure) {
            return relogin.logInKeptStudent(student, url, failure);
        });
    }

    QString loginUrl() const { return site.server.url(QStringLiteral("/login.html"), kHost).toString(); }
    int requests(const QString &path) const { return site.server.requests(path); }

    KeptRun keptRun(const QList<KeptRun::Course> &courses, FinishAction finishAction = FinishAction::CloseProgram) const
    {
        KeptRun kept;
        kept.student = kName;
        kept.courseListUrl = site.listUrl().toString();
        kept.finishAction = finishAction;
        kept.courses = courses;
        kept.active = true;
        kept.updatedAt = QDateTime::currentDateTimeUtc().addSecs(-150);
        return kept;
    }
    std::optional<KeptRun> stored()
    {
        KeptRun kept;
        if (dbase.readKeptRun(kept) != Tdm_Dbase::KeptRunRead::Kept)
            return std::nullopt;
        return kept;
    }
    // The login's waits after its stop: the submit lands on the student's space, tab page 0 is
    // sent back to the course list, and the first course is opened.
    void arriveOnResume(int course)
    {
        wait.at(WaitPoint::LoginFormSent,
            [this] { QVERIFY(waitForPage(tab(0), site.server.url(QStringLiteral("/space.html"), kHost))); });
        // The student's page opens no learning space by itself and has no way in: the kept address.
        arriveDuring(WaitPoint::FinderKeptAddress, QStringLiteral("/list.html"));
        arriveDuring(WaitPoint::CourseLinkClicked, CourseSite::coursePath(course));
    }
    QString typed() const
    {
        try {
            return pages.ElementText(pages.PageElement(pages.TabDocument(0), QStringLiteral("typed")));
        } catch (const PageError &) {
            return QStringLiteral("<unreadable>");
        }
    }

    TempAppFolder folder;
    PasswordVault vault;
    Tdm_Dbase dbase;
    OneKeyLogin login;
    HandOff handOff;
    ManualSteadyClock clock;
    RunRelogin relogin;
    RunKeeper keeper;
    PlatformSession session;
    RunResume resume;
};

} // namespace

void TestRunResume::keeperFollowsTheRun()
{
    ResumeFixture f;
    QVERIFY(f.ok);
    f.state.oneClickStudent = kName;
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    f.startWith({1, 2}, 2);
    QVERIFY(f.state.autoSwitchMode);
    std::optional<KeptRun> kept = f.stored();
    QVERIFY(kept);
    QCOMPARE(kept->student, kName);
    QCOMPARE(kept->courseListUrl, f.site.listUrl().toString());
    QCOMPARE(kept->finishAction, FinishAction::Stop);
    QVERIFY(kept->active);
    QCOMPARE(kept->courses,
        (QList<KeptRun::Course> {{QStringLiteral("课程2"), State::Open}, {QStringLiteral("课程3"), State::Waiting}}));
    QVERIFY(kept->updatedAt >= before);

    // The platform marks course 2 finished: the tick moves on to course 3, and the record with it.
    f.site.setProgress(2, QStringLiteral("已完成"));
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
    f.arriveDuring(WaitPoint::NextCourseOpening, CourseSite::coursePath(3));
    f.run.fkTimerTimer();
    QCOMPARE(f.state.courseRow, 2);
    kept = f.stored();
    QVERIFY(kept);
    QCOMPARE(kept->courses,
        (QList<KeptRun::Course> {{QStringLiteral("课程2"), State::Finished}, {QStringLiteral("课程3"), State::Open}}));

    // Pressing "自动换课" anew and cancelling ends the run by the person's hand. The lecture the
    // switch clicked comes first: a load over it while it is on its way would end as an abort.
    QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(3, 1))));
    QVERIFY(load(f.tab(0), f.site.listUrl()));
    f.cancelChoice();
    f.run.Btn_cdfkClick();
    QVERIFY(!f.state.autoSwitchMode);
    QVERIFY(!f.stored());
    QVERIFY(!f.keeper.kept());
}

void TestRunResume::unwritableStoreIsToldOnce()
{
    ResumeFixture f(milliseconds(20));
    QVERIFY(f.ok);
    // Another holder of the write lock that never lets go: no write gets through.
    const QString lockName = QUuid::createUuid().toString();
    {
        QSqlDatabase lock = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lockName);
        lock.setDatabaseName(f.folder.databasePath());
        QVERIFY(lock.open());
        QVERIFY(QSqlQuery(lock).exec(QStringLiteral("BEGIN IMMEDIATE")));
    }
    f.state.oneClickStudent = kName;
    f.startWith({1, 2}, 2);
    f.site.setProgress(2, QStringLiteral("已完成"));
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
    f.arriveDuring(WaitPoint::NextCourseOpening, CourseSite::coursePath(3));
    f.run.fkTimerTimer();
    QSqlDatabase::database(lockName).close();
    QSqlDatabase::removeDatabase(lockName);

    QCOMPARE(f.window.statusHistory().count(UserTexts::runNotKeptReadOnly), 1);
    QVERIFY(!f.stored());
    // The run is kept in memory all the same, as it stands now.
    QVERIFY(f.keeper.kept());
    QCOMPARE(f.keeper.kept()->courses.last(), (KeptRun::Course {QStringLiteral("课程3"), State::Open}));
    QVERIFY(f.state.autoSwitchMode);
}

void TestRunResume::keptRunGoesOnAfterTheNotice()
{
    ResumeFixture f;
    QVERIFY(f.ok);
    const KeptRun kept = f.keptRun({{QStringLiteral("课程1"), State::Finished}, {QStringLiteral("课程2"), State::Open},
        {QStringLiteral("课程3"), State::Waiting}});
    QVERIFY(f.dbase.saveKeptRun(kept));
    QSignalSpy countdown(&f.resume, &RunResume::countdown);
    QSignalSpy closed(&f.resume, &RunResume::noticeClosed);
    QSignalSpy resumed(&f.resume, &RunResume::resumed);
    QSignalSpy told(&f.resume, &RunResume::recovered);
    QSignalSpy keptAgain(&f.run, &CourseRun::runKept);
    QSignalSpy dialogShown(&f.dialog, &Tfrm_cdfk::formShown);
    f.arriveOnResume(2);

    QVERIFY(f.resume.offer());
    QVERIFY(f.resume.counting());
    QCOMPARE(f.requests(QStringLiteral("/login.html")), 0);
    QVERIFY(keptAgain.wait(20000));

    QList<int> counted;
    for (const QList<QVariant> &signal : countdown)
        counted << signal.at(0).toInt();
    QCOMPARE(counted, (QList<int> {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    QCOMPARE(RunResume::noticeText(15), QStringLiteral("上次挂机未正常结束，15 秒后自动继续……"));
    QCOMPARE(closed.count(), 1);
    // Logged in with the stored record; the learning space of the last session is gone.
    QCOMPARE(f.requests(QStringLiteral("/login.html")), 1);
    QCOMPARE(f.requests(QStringLiteral("/space.html")), 1);
    QCOMPARE(f.window.pageCount(), 1);
    QCOMPARE(f.state.oneClickStudent, kName);
    // The kept courses ticked, the finished first one passed over, the kept finishing action taken.
    QVERIFY(f.state.autoSwitchMode);
    QCOMPARE(f.state.courseRow, 1);
    QCOMPARE(f.state.finishAction, FinishAction::CloseProgram);
    QCOMPARE(f.state.courseListUrl, f.site.listUrl().toString());
    for (int k = 0; k < 3; ++k)
        QVERIFY(f.courseList.isChecked(k));
    QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(2, 1))));
    QVERIFY(f.run.timer()->isActive());
    QCOMPARE(f.window.statusText(), UserTexts::autoRunStarted);
    // Nobody was asked anything.
    QCOMPARE(dialogShown.count(), 0);
    QVERIFY(MessageBoxes::shown().isEmpty());
    QCOMPARE(resumed.count(), 1);
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.at(0).at(0).value<Recovery::Kind>(), Recovery::Kind::RunResumed);
    const QString text = told.at(0).at(1).toString();
    QVERIFY2(text.contains(QStringLiteral("已自动继续挂机")) && text.contains(QStringLiteral("中断了2分钟")),
        qPrintable(text));
    // The record goes on with the run.
    const std::optional<KeptRun> now = f.stored();
    QVERIFY(now);
    QCOMPARE(now->courses, kept.courses);
    QVERIFY(now->updatedAt > kept.updatedAt);
}

void TestRunResume::whatCannotGoOnIsHandedOff_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("told");
    QTest::addColumn<int>("loginPages");
    QTest::newRow("student deleted since")
        << QStringLiteral("deleted") << QStringLiteral("系统中已没有学员：张三") << 0;
    QTest::newRow("captcha on the login form") << QStringLiteral("captcha") << QStringLiteral("验证码") << 1;
    QTest::newRow("none of the kept courses on the list")
        << QStringLiteral("courses") << QStringLiteral("课程8、课程9") << 1;
}

void TestRunResume::whatCannotGoOnIsHandedOff()
{
    QFETCH(QString, situation);
    QFETCH(QString, told);
    QFETCH(int, loginPages);
    ResumeFixture f;
    QVERIFY(f.ok);
    KeptRun kept = f.keptRun({{QStringLiteral("课程2"), State::Open}});
    if (situation == QStringLiteral("deleted"))
        QVERIFY(f.dbase.deleteStudent(kName));
    if (situation == QStringLiteral("captcha"))
        f.site.server.set(QStringLiteral("/login.html"), loginPage(kFields + kCaptcha));
    if (situation == QStringLiteral("courses"))
        kept.courses = {{QStringLiteral("课程8"), State::Open}, {QStringLiteral("课程9"), State::Waiting}};
    QVERIFY(f.dbase.saveKeptRun(kept));
    QSignalSpy handOffs(&f.handOff, &HandOff::handedOff);
    QSignalSpy resumed(&f.resume, &RunResume::resumed);
    if (situation == QStringLiteral("courses")) {
        f.wait.at(WaitPoint::LoginFormSent,
            [&f] { QVERIFY(waitForPage(f.tab(0), f.site.server.url(QStringLiteral("/space.html"), kHost))); });
        f.arriveDuring(WaitPoint::FinderKeptAddress, QStringLiteral("/list.html"));
    }

    QVERIFY(f.resume.offer());
    QVERIFY(handOffs.wait(20000));
    QCOMPARE(handOffs.count(), 1);
    QCOMPARE(handOffs.at(0).at(0).value<HandOff::Cause>(), HandOff::Cause::ResumeFailed);
    const QString text = handOffs.at(0).at(1).toString();
    QVERIFY2(text.startsWith(QStringLiteral("上次挂机不能自动继续：")) && text.contains(told), qPrintable(text));
    QCOMPARE(f.window.statusText(), text);
    QVERIFY(f.window.statusFailed());
    QCOMPARE(f.requests(QStringLiteral("/login.html")), loginPages);
    if (situation == QStringLiteral("captcha"))
        QCOMPARE(f.typed(), QString());
    QVERIFY(f.window.buttonsEnabled());
    // Nothing is studied, and the run stays as it was kept for the next start.
    QCOMPARE(resumed.count(), 0);
    QVERIFY(!f.state.autoSwitchMode);
    QVERIFY(!f.run.timer()->isActive());
    QCOMPARE(f.stored(), std::optional<KeptRun>(kept));
}

void TestRunResume::refusedLoginIsMadeOnceMore_data()
{
    QTest::addColumn<int>("refusals"); // busy answers before the platform takes the student in
    QTest::newRow("busy once, then taken in") << 1;
    QTest::newRow("busy twice in a row") << 2;
}

// The platform is busy at the kept student's login: the login is made again after the pause, and
// only a second refusal in a row stops the resume, told as a password the platform does not take.
void TestRunResume::refusedLoginIsMadeOnceMore()
{
    QFETCH(int, refusals);
    ResumeFixture f;
    QVERIFY(f.ok);
    f.site.server.set(QStringLiteral("/login.html"), loginPage(kFields, QStringLiteral("/answer.html")));
    f.site.server.set(QStringLiteral("/answer.html"),
        QStringLiteral("<!DOCTYPE html><title>提示信息</title><span id=\"lblError\">系统繁忙，请稍后再试。</span>"));
    const KeptRun kept = f.keptRun({{QStringLiteral("课程2"), State::Open}});
    QVERIFY(f.dbase.saveKeptRun(kept));
    const QUrl answer = f.site.server.url(QStringLiteral("/answer.html"), kHost);
    // Waits: the first login's stop and submit, the pause, the second login's stop and submit,
    // and once logged in the look for the course list, the kept address and the course.
    f.wait.at(WaitPoint::LoginFormSent, [&] { QVERIFY(waitForPage(f.tab(0), answer)); });
    int answersAtPause = -1;
    f.wait.at(WaitPoint::ReloginRetryPause, [&] {
        answersAtPause = f.requests(QStringLiteral("/answer.html"));
        if (refusals == 1)
            f.site.server.set(QStringLiteral("/answer.html"), kSpace);
    });
    f.wait.at(WaitPoint::LoginFormSent, 1, [&] { QVERIFY(waitForPage(f.tab(0), answer)); });
    if (refusals == 1) {
        // The finder's second look for a learning space opened by itself comes first; the list
        // arrives at its kept address.
        f.arriveDuring(WaitPoint::FinderKeptAddress, QStringLiteral("/list.html"));
        f.arriveDuring(WaitPoint::CourseLinkClicked, CourseSite::coursePath(2));
    }
    QSignalSpy handOffs(&f.handOff, &HandOff::handedOff);
    QSignalSpy resumed(&f.resume, &RunResume::resumed);

    QVERIFY(f.resume.offer());
    f.resume.resumeNow();

    QCOMPARE(answersAtPause, 1);
    QCOMPARE(f.requests(QStringLiteral("/answer.html")), 2);
    QVERIFY(f.wait.waits().size() > 2);
    QCOMPARE(f.wait.waits().at(2), f.context.timings.reloginRetryPause);
    QCOMPARE(f.wait.waits().count(f.context.timings.reloginRetryPause), 1);
    QVERIFY(f.window.buttonsEnabled());
    if (refusals == 1) {
        QCOMPARE(handOffs.count(), 0);
        QCOMPARE(resumed.count(), 1);
        QVERIFY(f.state.autoSwitchMode);
        QCOMPARE(f.state.oneClickStudent, kName);
        QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(2, 1))));
        return;
    }
    QCOMPARE(handOffs.count(), 1);
    QCOMPARE(handOffs.at(0).at(0).value<HandOff::Cause>(), HandOff::Cause::ResumeFailed);
    const QString text = handOffs.at(0).at(1).toString();
    QVERIFY2(text.contains(QStringLiteral("平台不接受学员：张三  在系统中保存的密码（系统繁忙，请稍后再试。）")),
        qPrintable(text));
    QCOMPARE(resumed.count(), 0);
    QVERIFY(!f.state.autoSwitchMode);
    QCOMPARE(f.stored(), std::optional<KeptRun>(kept));
}

void TestRunResume::cancelLeavesTheRunKept()
{
    ResumeFixture f;
    QVERIFY(f.ok);
    const KeptRun kept = f.keptRun({{QStringLiteral("课程2"), State::Open}});
    QVERIFY(f.dbase.saveKeptRun(kept));
    QSignalSpy closed(&f.resume, &RunResume::noticeClosed);
    QSignalSpy handOffs(&f.handOff, &HandOff::handedOff);
    QVERIFY(f.resume.offer());
    f.resume.cancel();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!f.resume.counting());
    // Once the whole countdown would have run out (a step past it, from the same table): nothing
    // has moved.
    QTimer past;
    past.setSingleShot(true);
    QSignalSpy over(&past, &QTimer::timeout);
    past.start(f.context.timings.resumeNoticeWait + 2 * f.context.timings.resumeNoticeStep);
    QVERIFY(over.wait(10000));
    QCOMPARE(f.requests(QStringLiteral("/login.html")), 0);
    QCOMPARE(f.wait.waits().size(), 0);
    QCOMPARE(handOffs.count(), 0);
    QVERIFY(!f.state.autoSwitchMode);
    QVERIFY(f.state.oneClickStudent.isEmpty());
    QCOMPARE(f.stored(), std::optional<KeptRun>(kept));
}

VARNELLE_WINDOW_TEST_MAIN(TestRunResume)
#include "tst_runresume.moc"
