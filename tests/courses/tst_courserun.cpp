// The automatic run on a fake study window over real pages: the start with its choice, notice
// and two-click opening of the first chosen unfinished course, every way out of the start, the
// minute tick that returns to the course table and switches courses or ends the study, and
// "自动换课" pressed again while a tick waits.

#include "CourseFixture.h"
#include "WindowTestMain.h"
#include "base/UserTexts.h"
#include "browser/PageRoundTrip.h"
#include "study/CourseHistory.h"
#include "study/KeepAlive.h"
#include "study/RunJournal.h"

#include <QSignalSpy>

using std::chrono::milliseconds;

class TestCourseRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pageNotFoundAtStart();
    void choiceCancelled();
    void startOpensFirstChosenUnfinished_data();
    void startOpensFirstChosenUnfinished();
    void startWithTheTableInTheFrame();
    void lectureOnTheCoursePage_data();
    void lectureOnTheCoursePage();
    void everyChosenCourseFinishedAtStart_data();
    void everyChosenCourseFinishedAtStart();
    void openingFails_data();
    void openingFails();

    void tickWhileTheCourseGoesOn_data();
    void tickWhileTheCourseGoesOn();
    void tickSwitchesToTheNextChosenCourse();
    void ticksDueInsideTheTickComeAfterIt();
    void lastCourseFinished_data();
    void lastCourseFinished();
    void courseTableGone();
    void switchWithoutLinkStaysOnTheNewCourse();
    void idleTickDoesNothing();
    void startPressedDuringATick_data();
    void startPressedDuringATick();
    void playerTabHeldUntilTheNewPlayerComes_data();
    void playerTabHeldUntilTheNewPlayerComes();
    void journalKeepsTheCourses();
    void creditReadForTheReport_data();
    void creditReadForTheReport();
    void ticksAskedForMeanwhile();
};

namespace {

const QString kNoCourseList = UserTexts::secondTabNeeded;
const QString kNotice
    = QStringLiteral("注意：\n\n    使用此功能时，请不要自动手动选择课程学习，软件会自动从你所选择的课程一门门学习\n"
                     "您若手工更改课程学习则可能会导致课程没学完。");
const QString kStartPause = UserTexts::pause5;
const QString kStartFailed = QStringLiteral("选择课程自动换课学习失败。");
const QString kRunning = UserTexts::autoRunStarted;
const QString kTickFailed = UserTexts::runTickFailed;
const QString kSwitching = UserTexts::autoRunStarting;
const QString kSwitchPause = UserTexts::pause10;
const QString kSwitched = UserTexts::courseSwitched;
const QString kLastCourse = UserTexts::lastCourseFailed;
const QString kStopped = UserTexts::timeUsedUpStopped;
const QString kShuttingDown = UserTexts::timeUsedUpShuttingDown;
const QString kDone = QStringLiteral("已完成");

const milliseconds kLinkWait(53);
const milliseconds kOpenWait(101);

QList<CourseTableRow> courses(const QStringList &progress)
{
    QList<CourseTableRow> rows;
    for (qsizetype k = 0; k < progress.size(); ++k)
        rows.append({QStringLiteral("课程%1").arg(k + 1), progress.at(k)});
    return rows;
}

// What the run looks like once set up, whichever way the start went.
void checkStartEnded(CourseFixture &f, bool running)
{
    QVERIFY(f.window.buttonsEnabled());
    QVERIFY(f.keepAlive.saveTimer()->isActive());
    QCOMPARE(f.run.timer()->isActive(), running);
    QCOMPARE(f.state.autoSwitchMode, running);
}

QStringList statusesSince(const FakeStudyWindow &window, qsizetype from)
{
    return window.statusHistory().mid(from);
}

} // namespace

void TestCourseRun::pageNotFoundAtStart()
{
    CourseFixture f(courses({QStringLiteral("0%")}));
    QVERIFY(f.ok);
    f.window.closeSecondPage();
    f.window.setStatusFailed(true);
    QSignalSpy shown(&f.dialog, &Tfrm_cdfk::formShown);
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    f.run.Btn_cdfkClick();
    QCOMPARE(MessageBoxes::shown().size(), 1);
    QCOMPARE(MessageBoxes::shown().constFirst().kind, MessageBoxes::Kind::Plain);
    QCOMPARE(MessageBoxes::shown().constFirst().text, kNoCourseList);
    QCOMPARE(shown.count(), 0);
    checkStartEnded(f, false);
    // A new start has set the bar back; a missing page is the box's business, not the bar's.
    QVERIFY(!f.window.statusFailed());
    QVERIFY(f.window.statusHistory().isEmpty());
}

void TestCourseRun::choiceCancelled()
{
    CourseFixture f(courses({QStringLiteral("0%"), QStringLiteral("0%")}));
    QVERIFY(f.ok);
    bool lockedDuringChoice = false;
    f.onDialog([&](Tfrm_cdfk &d) {
        // The start is being set up: strips locked, both timers off, the run marked active.
        lockedDuringChoice = !f.window.buttonsEnabled() && !f.keepAlive.saveTimer()->isActive()
            && !f.run.timer()->isActive() && f.state.autoSwitchMode;
        QCOMPARE(d.CheckListBox1->count(), 2);
        d.CheckListBox1->item(0)->setCheckState(Qt::Checked);
        d.Button2->click();
    });
    f.run.Btn_cdfkClick();
    QVERIFY(lockedDuringChoice);
    QVERIFY(MessageBoxes::shown().isEmpty());
    checkStartEnded(f, false);
    QCOMPARE(f.state.courseListUrl, f.site.listUrl().toString());
    QVERIFY(f.wait.waits().isEmpty());
    QVERIFY(f.window.statusHistory().isEmpty());
}

void TestCourseRun::startOpensFirstChosenUnfinished_data()
{
    QTest::addColumn<QStringList>("progress");
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<int>("first"); // entry of the course opened
    QTest::newRow("first chosen") << QStringList {QStringLiteral("10%"), QStringLiteral("0%"), QStringLiteral("0%")}
                                  << QList<int> {1, 2} << 1;
    QTest::newRow("finished chosen courses skipped")
        << QStringList {kDone, QStringLiteral("100%"), QStringLiteral("99%")} << QList<int> {0, 1, 2} << 2;
    QTest::newRow("unchecked course skipped, unfinished or not")
        << QStringList {QStringLiteral("0%"), kDone, QStringLiteral("5%")} << QList<int> {1, 2} << 2;
}

void TestCourseRun::startOpensFirstChosenUnfinished()
{
    QFETCH(QStringList, progress);
    QFETCH(QList<int>, chosen);
    QFETCH(int, first);
    CourseFixture f(courses(progress));
    QVERIFY(f.ok);
    f.window.setStatusFailed(true);
    bool lockedDuringWait = false;
    f.choose(chosen);
    f.arriveDuring(WaitPoint::CourseLinkClicked, CourseSite::coursePath(first + 1), [&] {
        lockedDuringWait
            = !f.window.buttonsEnabled() && !f.keepAlive.saveTimer()->isActive() && !f.run.timer()->isActive();
    });
    f.run.Btn_cdfkClick();

    QCOMPARE(MessageBoxes::shown().size(), 1);
    QCOMPARE(MessageBoxes::shown().constFirst().kind, MessageBoxes::Kind::Information);
    QCOMPARE(MessageBoxes::shown().constFirst().text, kNotice);
    QCOMPARE(f.state.courseRow, first);
    QCOMPARE(f.state.courseListUrl, f.site.listUrl().toString());
    QCOMPARE(f.wait.waits(), QList<milliseconds> {kLinkWait});
    QVERIFY(lockedDuringWait);
    QCOMPARE(f.window.statusHistory(), (QStringList {kStartPause, kRunning}));
    QVERIFY(!f.window.statusFailed());
    checkStartEnded(f, true);
    // The second click: the course's first lecture, and no other.
    QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(first + 1, 1))));
    QCOMPARE(f.site.allLectureRequests(), 1);
}

void TestCourseRun::startWithTheTableInTheFrame()
{
    CourseFixture f(courses({QStringLiteral("0%"), QStringLiteral("0%")}), ListPlace::Frame);
    QVERIFY(f.ok);
    f.choose({1});
    f.arriveDuring(WaitPoint::CourseTableMoved, QStringLiteral("/list.html"));
    f.arriveDuring(WaitPoint::CourseLinkClicked, CourseSite::coursePath(2));
    f.run.Btn_cdfkClick();
    QCOMPARE(f.window.activePage(), 0);
    // The address taken for the ticks is the one tab page 0 was given, not the learning space's.
    QCOMPARE(f.state.courseListUrl, f.site.listUrl().toString());
    QCOMPARE(f.wait.waits(), (QList<milliseconds> {milliseconds(31), kLinkWait}));
    QCOMPARE(f.window.statusText(), kRunning);
    QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(2, 1))));
    checkStartEnded(f, true);
}

void TestCourseRun::lectureOnTheCoursePage_data()
{
    QTest::addColumn<QStringList>("lectures");
    QTest::addColumn<int>("opened"); // lecture link (from 1) clicked, 0 for none
    QTest::newRow("last lecture listed first")
        << QStringList {QStringLiteral("第3讲 总结"), QStringLiteral("第1讲 概述")} << 1;
    QTest::newRow("after other links") << QStringList {QStringLiteral("课程介绍"), QStringLiteral("讲义"),
        QStringLiteral("第二讲")} << 3;
    QTest::newRow("no lecture link") << QStringList {QStringLiteral("课程介绍"), QStringLiteral("第1章")} << 0;
}

void TestCourseRun::lectureOnTheCoursePage()
{
    QFETCH(QStringList, lectures);
    QFETCH(int, opened);
    CourseFixture f(courses({QStringLiteral("0%")}));
    QVERIFY(f.ok);
    f.site.lectures.insert(1, lectures);
    f.site.publish();
    f.startWith({0}, 1);
    // Opened or not, the run is on.
    QCOMPARE(f.window.statusHistory(), (QStringList {kStartPause, kRunning}));
    checkStartEnded(f, true);
    if (opened > 0)
        QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(1, opened))));
    QVERIFY(loadMarker(f.tab(0), f.site.url(QStringLiteral("/home.html"))));
    QCOMPARE(f.site.allLectureRequests(), opened > 0 ? 1 : 0);
}

void TestCourseRun::everyChosenCourseFinishedAtStart_data()
{
    QTest::addColumn<FinishAction>("finishAction");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("pagesAfter");
    QTest::addColumn<int>("shutdowns");
    QTest::newRow("stop idling") << FinishAction::Stop << kStopped << 1 << 0;
    QTest::newRow("shut down") << FinishAction::PowerOff << kShuttingDown << 2 << 1;
}

void TestCourseRun::everyChosenCourseFinishedAtStart()
{
    QFETCH(FinishAction, finishAction);
    QFETCH(QString, message);
    QFETCH(int, pagesAfter);
    QFETCH(int, shutdowns);
    CourseFixture f(courses({kDone, QStringLiteral("100%"), QStringLiteral("5%")}));
    QVERIFY(f.ok);
    f.state.finishAction = finishAction; // the dialog shows it and OK keeps it
    f.choose({0, 1});
    f.run.Btn_cdfkClick();
    QCOMPARE(f.state.courseRow, -1);
    QCOMPARE(f.window.statusHistory(), (QStringList {kLastCourse, message}));
    QVERIFY(f.window.statusFailed());
    QCOMPARE(f.window.pageCount(), pagesAfter);
    QCOMPARE(f.shutdown.requests, shutdowns);
    // The finishing action's own wait only: no course is opened.
    QCOMPARE(f.wait.waits(), QList<milliseconds> {milliseconds(7)});
    checkStartEnded(f, false);
    QVERIFY(loadMarker(f.tab(0), f.site.url(QStringLiteral("/home.html"))));
    for (int k = 1; k <= 3; ++k)
        QCOMPARE(f.site.server.requests(CourseSite::coursePath(k)), 0);
}

void TestCourseRun::openingFails_data()
{
    QTest::addColumn<bool>("courseLink"); // the chosen course's row has its link
    QTest::addColumn<bool>("pageChanged"); // tab page 0 leaves the table while the dialog is open
    QTest::newRow("no link position for the course") << false << false;
    QTest::newRow("no link at the position") << true << true;
}

void TestCourseRun::openingFails()
{
    QFETCH(bool, courseLink);
    QFETCH(bool, pageChanged);
    QList<CourseTableRow> rows = courses({QStringLiteral("0%"), QStringLiteral("0%")});
    rows[1].link = courseLink;
    CourseFixture f(rows);
    QVERIFY(f.ok);
    f.onDialog([&](Tfrm_cdfk &d) {
        if (pageChanged)
            QVERIFY(load(f.tab(0), f.site.url(QStringLiteral("/home.html"))));
        d.CheckListBox1->item(1)->setCheckState(Qt::Checked);
        d.Button1->click();
    });
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    QSignalSpy opened(&f.run, &CourseRun::courseOpened);
    f.run.Btn_cdfkClick();
    QCOMPARE(opened.count(), 0);
    QCOMPARE(f.window.statusHistory(), QStringList {kStartFailed});
    QVERIFY(f.window.statusFailed());
    QVERIFY(f.wait.waits().isEmpty());
    checkStartEnded(f, false);
    QCOMPARE(f.site.server.requests(CourseSite::coursePath(2)), 0);
}

void TestCourseRun::tickWhileTheCourseGoesOn_data()
{
    QTest::addColumn<bool>("onTheList");
    QTest::newRow("tab page 0 elsewhere: back to the table") << false;
    QTest::newRow("tab page 0 on the table: reloaded") << true;
}

void TestCourseRun::tickWhileTheCourseGoesOn()
{
    QFETCH(bool, onTheList);
    CourseFixture f(courses({QStringLiteral("10%"), QStringLiteral("0%")}));
    QVERIFY(f.ok);
    f.startWith({0, 1}, 1);
    QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(1, 1))));
    if (onTheList)
        QVERIFY(load(f.tab(0), f.site.listUrl()));
    f.site.setProgress(1, QStringLiteral("60%"));
    const int listLoads = f.site.server.requests(QStringLiteral("/list.html"));
    const qsizetype statuses = f.window.statusHistory().size();
    const qsizetype waits = f.wait.waits().size();

    bool timerOffDuringWait = false;
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"),
        [&] { timerOffDuringWait = !f.run.timer()->isActive(); });
    QSignalSpy done(&f.run, &CourseRun::tickDone);
    f.run.fkTimerTimer();
    QCOMPARE(done.count(), 1);
    QVERIFY(timerOffDuringWait);
    QCOMPARE(f.site.server.requests(QStringLiteral("/list.html")), listLoads + 1);
    QCOMPARE(f.wait.waits().mid(waits), QList<milliseconds> {kOpenWait});
    QCOMPARE(f.courseList.progress(0), QStringLiteral("60%"));
    // Nothing else: the same course, the same status line, the timer on again.
    QCOMPARE(f.state.courseRow, 0);
    QCOMPARE(f.window.statusHistory().size(), statuses);
    QVERIFY(f.run.timer()->isActive());
    QVERIFY(f.state.autoSwitchMode);
}

void TestCourseRun::tickSwitchesToTheNextChosenCourse()
{
    CourseFixture f(courses({QStringLiteral("10%"), QStringLiteral("0%"), QStringLiteral("0%"), QStringLiteral("0%")}));
    QVERIFY(f.ok);
    f.startWith({0, 2, 3}, 1);
    // The first course is done; the next chosen one is already finished; the one after is not.
    f.site.rows[0].progress = kDone;
    f.site.rows[2].progress = QStringLiteral("100%");
    f.site.publish();
    const qsizetype statuses = f.window.statusHistory().size();
    const qsizetype waits = f.wait.waits().size();
    int timerOnDuringWaits = 0;
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"),
        [&] { timerOnDuringWaits += f.run.timer()->isActive(); });
    f.arriveDuring(WaitPoint::NextCourseOpening, CourseSite::coursePath(4),
        [&] { timerOnDuringWaits += f.run.timer()->isActive(); });
    f.run.fkTimerTimer();
    QCOMPARE(timerOnDuringWaits, 0);
    QCOMPARE(f.state.courseRow, 3);
    QCOMPARE(statusesSince(f.window, statuses), (QStringList {kSwitching, kSwitchPause, kSwitched}));
    QCOMPARE(f.wait.waits().mid(waits), (QList<milliseconds> {kOpenWait, kOpenWait}));
    QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(4, 1))));
    QCOMPARE(f.site.server.requests(CourseSite::coursePath(2)), 0);
    QCOMPARE(f.site.server.requests(CourseSite::coursePath(3)), 0);
    QVERIFY(f.run.timer()->isActive());
    QVERIFY(f.keepAlive.saveTimer()->isActive());
    QVERIFY(!f.window.statusFailed());
    QCOMPARE(f.shutdown.requests, 0);
}

// The keep-alive's look, its save and a check of the run's own fall due while the tick opens the
// next course: each comes after the tick, one after the other, and the course is opened once.
void TestCourseRun::ticksDueInsideTheTickComeAfterIt()
{
    CourseFixture f(courses({QStringLiteral("10%"), QStringLiteral("0%")}));
    QVERIFY(f.ok);
    KeepAlive &keepAlive = f.keepAlive;
    f.startWith({0, 1}, 1);
    f.site.rows[0].progress = kDone;
    f.site.publish();
    QStringList order;
    QObject::connect(&f.run, &CourseRun::tickDone, [&] { order << QStringLiteral("course tick"); });
    QObject::connect(&keepAlive, &KeepAlive::keepAliveTickDone, [&] { order << QStringLiteral("keep-alive"); });
    QObject::connect(&keepAlive, &KeepAlive::saveTickDone, [&] { order << QStringLiteral("save"); });
    QSignalSpy opened(&f.run, &CourseRun::openingDone);
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"), [&] {
        keepAlive.fzjTimerTimer();
        keepAlive.GXTimerTimer();
        // Seen meanwhile (a player closed, say): looked at straight after the tick.
        QVERIFY(f.run.checkSoon());
    });
    f.arriveDuring(WaitPoint::NextCourseOpening, CourseSite::coursePath(2), [&] {
        keepAlive.fzjTimerTimer();
        QCOMPARE(order, QStringList());
    });
    f.run.fkTimerTimer();
    QCOMPARE(order, QStringList {QStringLiteral("course tick")});
    // The check after the tick reads the table once more and finds the new course going on.
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
    QTRY_COMPARE(order.size(), 4);
    QCOMPARE(order,
        (QStringList {QStringLiteral("course tick"), QStringLiteral("keep-alive"), QStringLiteral("save"),
            QStringLiteral("course tick")}));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(f.state.courseRow, 1);
    QCOMPARE(f.site.server.requests(CourseSite::coursePath(2)), 1);
}

void TestCourseRun::lastCourseFinished_data()
{
    QTest::addColumn<FinishAction>("finishAction");
    QTest::newRow("stop idling") << FinishAction::Stop;
    QTest::newRow("shut down") << FinishAction::PowerOff;
}

void TestCourseRun::lastCourseFinished()
{
    QFETCH(FinishAction, finishAction);
    const bool stops = finishAction == FinishAction::Stop;
    CourseFixture f(courses({QStringLiteral("0%"), QStringLiteral("10%")}));
    QVERIFY(f.ok);
    f.state.finishAction = finishAction;
    f.startWith({0}, 1);
    f.site.setProgress(1, QStringLiteral("100%"));
    const qsizetype statuses = f.window.statusHistory().size();
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
    f.run.fkTimerTimer();
    QCOMPARE(statusesSince(f.window, statuses), (QStringList {kLastCourse, stops ? kStopped : kShuttingDown}));
    QCOMPARE(f.state.courseRow, 0);
    QCOMPARE(f.shutdown.requests, stops ? 0 : 1);
    QCOMPARE(f.state.autoSwitchMode, !stops);
    QVERIFY(f.run.timer()->isActive());
    QVERIFY(f.keepAlive.saveTimer()->isActive());
    QVERIFY(f.window.buttonsEnabled());
    // The unchecked course after it is not studied.
    QCOMPARE(f.site.server.requests(CourseSite::coursePath(2)), 0);

    // The next tick: after stopping it does nothing; a computer still running is shut down again.
    const qsizetype waits = f.wait.waits().size();
    if (!stops)
        f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
    f.run.fkTimerTimer();
    QCOMPARE(f.shutdown.requests, stops ? 0 : 2);
    QCOMPARE(f.wait.waits().size() == waits, stops);
    QVERIFY(f.run.timer()->isActive());
}

void TestCourseRun::courseTableGone()
{
    CourseFixture f(courses({QStringLiteral("0%"), QStringLiteral("0%")}));
    QVERIFY(f.ok);
    f.startWith({0, 1}, 1);
    // The platform has logged the student out: its address shows the login page now.
    f.site.server.set(
        QStringLiteral("/list.html"), QStringLiteral("<!DOCTYPE html><title>登录</title><p>请重新登录</p>"));
    const qsizetype statuses = f.window.statusHistory().size();
    for (int tick = 0; tick < 2; ++tick) {
        f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
        f.run.fkTimerTimer();
        QVERIFY(f.run.timer()->isActive());
    }
    QCOMPARE(statusesSince(f.window, statuses), (QStringList {kTickFailed, kTickFailed}));
    // A tick leaves the bar's colour alone, and the run goes on trying.
    QVERIFY(!f.window.statusFailed());
    QVERIFY(f.state.autoSwitchMode);
    QCOMPARE(f.state.courseRow, 0);
    QCOMPARE(f.courseList.progress(0), QStringLiteral("0%"));
}

void TestCourseRun::switchWithoutLinkStaysOnTheNewCourse()
{
    QList<CourseTableRow> rows = courses({QStringLiteral("0%"), QStringLiteral("0%"), QStringLiteral("0%")});
    rows[2].link = false;
    CourseFixture f(rows);
    QVERIFY(f.ok);
    f.startWith({0, 2}, 1);
    f.site.setProgress(1, kDone);
    const qsizetype statuses = f.window.statusHistory().size();
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
    f.run.fkTimerTimer();
    QCOMPARE(statusesSince(f.window, statuses), QStringList {kTickFailed});
    QCOMPARE(f.state.courseRow, 2);
    QVERIFY(f.run.timer()->isActive());

    // The following ticks wait for that course to be finished, without opening it.
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
    f.run.fkTimerTimer();
    QCOMPARE(statusesSince(f.window, statuses), QStringList {kTickFailed});
    QCOMPARE(f.state.courseRow, 2);
    QVERIFY(loadMarker(f.tab(0), f.site.url(QStringLiteral("/home.html"))));
    QCOMPARE(f.site.server.requests(CourseSite::coursePath(3)), 0);
    QCOMPARE(f.site.lectureRequests(3, 1), 0);
}

void TestCourseRun::idleTickDoesNothing()
{
    CourseFixture f(courses({kDone}));
    QVERIFY(f.ok);
    f.state.courseListUrl = f.site.url(QStringLiteral("/home.html")).toString();
    f.run.timer()->start();
    QSignalSpy done(&f.run, &CourseRun::tickDone);
    f.run.fkTimerTimer();
    QCOMPARE(done.count(), 1);
    QVERIFY(f.wait.waits().isEmpty());
    QVERIFY(f.window.statusHistory().isEmpty());
    QVERIFY(f.run.timer()->isActive());
    QVERIFY(loadMarker(f.tab(0), f.site.url(QStringLiteral("/menu.html"))));
    QCOMPARE(f.site.server.requests(QStringLiteral("/home.html")), 0);
}

void TestCourseRun::startPressedDuringATick_data()
{
    QTest::addColumn<bool>("chosenAgain");
    QTest::newRow("chosen again") << true;
    QTest::newRow("cancelled") << false;
}

void TestCourseRun::startPressedDuringATick()
{
    QFETCH(bool, chosenAgain);
    CourseFixture f(courses({QStringLiteral("0%"), QStringLiteral("0%"), QStringLiteral("0%")}));
    QVERIFY(f.ok);
    f.state.finishAction = FinishAction::PowerOff;
    f.startWith({0, 1}, 1);
    // The current course is finished by the time the tick reads the table.
    f.site.setProgress(1, kDone);
    const qsizetype statuses = f.window.statusHistory().size();

    bool timerOffInStart = false;
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"), [&] {
        // The strips are open while a tick waits: the student presses "自动换课".
        QVERIFY(f.window.buttonsEnabled());
        if (chosenAgain) {
            f.onDialog([&](Tfrm_cdfk &d) {
                timerOffInStart = !f.run.timer()->isActive();
                d.CheckListBox1->item(2)->setCheckState(Qt::Checked);
                d.Button1->click();
            });
            MessageBoxes::setNextAnswer(QMessageBox::Ok);
            f.arriveDuring(WaitPoint::CourseLinkClicked, CourseSite::coursePath(3));
        } else {
            f.onDialog([&](Tfrm_cdfk &d) {
                timerOffInStart = !f.run.timer()->isActive();
                d.Button2->click();
            });
        }
        f.run.Btn_cdfkClick();
    });
    f.run.fkTimerTimer();
    QVERIFY(timerOffInStart);
    QVERIFY(f.run.timer()->isActive());
    QCOMPARE(f.shutdown.requests, 0);
    // The lecture the start clicked loads in tab page 0; its request may reach the site after the
    // tick, and a load of the marker before it had arrived would stop it.
    if (chosenAgain)
        QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(3, 1))));
    QVERIFY(loadMarker(f.tab(0), f.site.url(QStringLiteral("/home.html"))));
    // The course the old choice would have switched to is not opened.
    QCOMPARE(f.site.server.requests(CourseSite::coursePath(2)), 0);
    if (chosenAgain) {
        // The tick goes on with the new choice; tab page 0 shows the new course by then, so its
        // reading fails, and the run is on with the course the start opened.
        QCOMPARE(f.state.courseRow, 2);
        QVERIFY(f.state.autoSwitchMode);
        QCOMPARE(statusesSince(f.window, statuses), (QStringList {kStartPause, kRunning, kTickFailed}));
        QCOMPARE(f.site.lectureRequests(3, 1), 1);
    } else {
        // The run was called off: the tick takes neither a course nor the finishing action.
        QVERIFY(!f.state.autoSwitchMode);
        QVERIFY(f.window.statusHistory().size() == statuses);
        QCOMPARE(f.state.courseRow, 0);
    }
}

// From the click on a course's link until a player other than the one before is in tab page 1,
// the keep-alive is to leave tab page 1 alone; a player that does not come within the limit has the
// course opened again.
void TestCourseRun::playerTabHeldUntilTheNewPlayerComes_data()
{
    QTest::addColumn<bool>("playerComes");
    QTest::newRow("the player comes") << true;
    QTest::newRow("no player comes") << false;
}

void TestCourseRun::playerTabHeldUntilTheNewPlayerComes()
{
    QFETCH(bool, playerComes);
    CourseFixture f(courses({QStringLiteral("0%"), QStringLiteral("0%")}));
    QVERIFY(f.ok);
    f.context.timings.playerArrivalLimit = milliseconds(playerComes ? 60000 : 300);
    QSignalSpy notArrived(&f.run, &CourseRun::playerNotArrived);
    f.startWith({0, 1}, 1);
    QVERIFY(f.state.autoSwitchMode);
    QVERIFY(f.state.playerHeld);
    // The learning space still in tab page 1 is no player; nor is the page tab page 1 had before.
    // Until tab page 1 loads again the ticks know that without asking its page.
    f.state.playerPresent = true;
    const quint64 sent = PageRoundTrip::sent();
    f.run.panelTicked();
    f.run.panelTicked();
    QCOMPARE(PageRoundTrip::sent(), sent);
    QVERIFY(f.state.playerHeld);
    if (playerComes) {
        f.site.server.set(QStringLiteral("/player.html"), QStringLiteral("<span id='lblCourseName'>课程1</span>"));
        QVERIFY(load(f.tab(1), f.site.url(QStringLiteral("/player.html"))));
        f.run.panelTicked();
        QVERIFY(!f.state.playerHeld);
        QCOMPARE(notArrived.count(), 0);
    } else {
        QVERIFY(notArrived.wait(20000));
        QCOMPARE(notArrived.constFirst().constFirst().toInt(), 0);
        QVERIFY(!f.state.playerHeld);
    }
}

// The journal sees each course when its own link is clicked and when a tick finds it finished,
// at the times these happen; a tick that finds the course going on adds nothing.
void TestCourseRun::journalKeepsTheCourses()
{
    CourseFixture f(courses({QStringLiteral("0%"), QStringLiteral("0%"), QStringLiteral("0%")}));
    QVERIFY(f.ok);
    CourseHistory history;
    const RunJournal journal(history);
    QDateTime now(QDate(2024, 3, 1), QTime(8, 0, 0));
    const QDateTime start = now;
    history.setClock([&now] { return now; });
    QObject::connect(&f.run, &CourseRun::courseOpened, &history, &CourseHistory::courseOpened);
    QObject::connect(&f.run, &CourseRun::courseFoundFinished, &history, &CourseHistory::courseFinished);

    f.startWith({0, 1, 2}, 1);
    QCOMPARE(journal.courses().size(), 1);
    QCOMPARE(journal.courses().at(0).name, QStringLiteral("课程1"));
    QCOMPARE(journal.courses().at(0).openedAt, start);
    QVERIFY(!journal.courses().at(0).finishedAt.isValid());

    now = now.addSecs(60);
    f.site.setProgress(1, QStringLiteral("50%"));
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
    f.run.fkTimerTimer();
    QCOMPARE(journal.courses().size(), 1);
    QVERIFY(!journal.courses().at(0).finishedAt.isValid());

    // The first course is done; the second chosen one already was, so the third is opened.
    now = now.addSecs(60);
    f.site.rows[0].progress = kDone;
    f.site.rows[1].progress = kDone;
    f.site.publish();
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"), [&] { now = now.addSecs(10); });
    f.arriveDuring(WaitPoint::NextCourseOpening, CourseSite::coursePath(3));
    f.run.fkTimerTimer();
    QCOMPARE(f.state.courseRow, 2);
    QCOMPARE(journal.courses().size(), 2);
    QCOMPARE(journal.courses().at(0).finishedAt, start.addSecs(130));
    QCOMPARE(journal.courses().at(1).name, QStringLiteral("课程3"));
    QCOMPARE(journal.courses().at(1).openedAt, start.addSecs(130));

    // The last one is done: found finished, and the finishing action follows.
    now = now.addSecs(60);
    f.site.setProgress(3, QStringLiteral("100%"));
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
    f.run.fkTimerTimer();
    QVERIFY(!f.state.autoSwitchMode);
    QCOMPARE(journal.courses().size(), 2);
    QCOMPARE(journal.courses().at(1).finishedAt, start.addSecs(190));
}

void TestCourseRun::creditReadForTheReport_data()
{
    QTest::addColumn<bool>("timeHeaders");
    QTest::addColumn<qint64>("required");
    QTest::addColumn<qint64>("studied"); // -1: none
    // Every row of the test table requires 1:00:00 and has studied 0:20:00.
    QTest::newRow("the table names its time columns") << true << qint64(3600) << qint64(1200);
    QTest::newRow("no time columns: the student's minutes per course") << false << qint64(45 * 60) << qint64(-1);
}

// The report hears of the course about to be opened before its link is clicked, of the current
// course at every tick that read the table, and of the next course on a switch.
void TestCourseRun::creditReadForTheReport()
{
    QFETCH(bool, timeHeaders);
    QFETCH(qint64, required);
    QFETCH(qint64, studied);
    CourseFixture f(courses({QStringLiteral("10%"), QStringLiteral("0%")}));
    QVERIFY(f.ok);
    f.site.timeHeaders = timeHeaders;
    f.site.publish();
    QVERIFY(load(f.tab(0), f.site.listUrl()));
    f.state.minutesPerCourse = 45;
    QStringList heard;
    QObject::connect(&f.run, &CourseRun::creditRead, &f.run, [&](const QString &name, const CreditReading &reading) {
        heard << name + QLatin1Char(' ') + reading.progress;
        QCOMPARE(reading.requiredSeconds.value_or(-1), required);
        QCOMPARE(reading.studiedSeconds.value_or(-1), studied);
    });
    QObject::connect(&f.run, &CourseRun::courseOpened, &f.run,
        [&](const QString &name) { heard << name + QStringLiteral(" opened"); });

    f.startWith({0, 1}, 1);
    QCOMPARE(heard, (QStringList {QStringLiteral("课程1 10%"), QStringLiteral("课程1 opened")}));

    f.site.setProgress(1, QStringLiteral("60%"));
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
    f.run.fkTimerTimer();
    QCOMPARE(heard.mid(2), QStringList {QStringLiteral("课程1 60%")});

    f.site.setProgress(1, QStringLiteral("已完成"));
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
    f.arriveDuring(WaitPoint::NextCourseOpening, CourseSite::coursePath(2));
    f.run.fkTimerTimer();
    QCOMPARE(heard.mid(3),
        (QStringList {QStringLiteral("课程1 已完成"), QStringLiteral("课程2 0%"), QStringLiteral("课程2 opened")}));
}

VARNELLE_WINDOW_TEST_MAIN(TestCourseRun)
// What the run is asked to look at while it cannot: during a tick, the tick is run again once it
// has returned; while the network is away, the ticks wait and the run looks once it is back.
void TestCourseRun::ticksAskedForMeanwhile()
{
    CourseFixture f(courses({QStringLiteral("10%"), QStringLiteral("0%")}));
    QVERIFY(f.ok);
    f.startWith({0, 1}, 1);
    QVERIFY(waitForPage(f.tab(0), f.site.url(CourseSite::lecturePath(1, 1))));
    QSignalSpy done(&f.run, &CourseRun::tickDone);
    QSignalSpy checked(&f.run, &CourseRun::tickChecked);
    const QString list = QStringLiteral("/list.html");
    const int listLoads = f.site.server.requests(list);

    // Asked during the tick's wait: not now, but soon, and the tick runs once more after this one.
    bool askedDuringTick = false;
    f.arriveDuring(WaitPoint::TickCourseList, list, [&] { askedDuringTick = !f.run.checkNow() && f.run.checkSoon(); });
    f.arriveDuring(WaitPoint::TickCourseList, 1, list);
    f.run.fkTimerTimer();
    QVERIFY(askedDuringTick);
    QTRY_COMPARE(done.count(), 2);
    QCOMPARE(checked.count(), 2);
    QCOMPARE(f.site.server.requests(list), listLoads + 2);

    // The network is away: a tick loads nothing and reads nothing, and the run stays on.
    f.state.networkDown = true;
    f.run.fkTimerTimer();
    QCOMPARE(done.count(), 3);
    QCOMPARE(checked.count(), 2);
    QCOMPARE(f.site.server.requests(list), listLoads + 2);
    QVERIFY(f.state.autoSwitchMode);
    QVERIFY(f.run.timer()->isActive());

    // Back: the run looks at once, outside the spacing that the check above has started.
    f.state.networkDown = false;
    f.arriveDuring(WaitPoint::TickCourseList, list);
    f.run.checkAfterOutage();
    QTRY_COMPARE(checked.count(), 3);
    QVERIFY(checked.last().first().toBool());
    QCOMPARE(f.site.server.requests(list), listLoads + 3);
}

#include "tst_courserun.moc"
