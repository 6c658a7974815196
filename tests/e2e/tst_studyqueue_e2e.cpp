// The study queue end to end against the simulated platform with three students: the queue logs
// each in with the one-click login's steps, studies every unfinished course of theirs with the
// automatic run, logs them out and goes on; after the last one the finishing action (the
// computer's shutdown, recorded) comes once. The platform's books show one session per student,
// each ended by the student's logout before the next student's began. A queue the last program
// left between two students, its student before still logged in, goes on at the next start.

#include "StudyRunFixture.h"
#include "WindowTestMain.h"
#include "app/MainWindow.h"
#include "app/ProgramAssembly.h"
#include "app/QueueDialog.h"
#include "app/TrayIcon.h"
#include "courses/RunResume.h"
#include "courses/StudyQueue.h"
#include "study/HandOff.h"
#include "study/StudyPanel.h"

#include "study/StudyPanelWatch.h"
#include "study/StudyReport.h"
#include <QLabel>

#include <QDir>
#include <QLabel>

namespace {

constexpr double kSpeed = 60;

SimOptions queueOptions(int courses, int finished)
{
    SimOptions options;
    options.speed = kSpeed;
    options.courses = courses;
    options.finishedCourses = finished;
    options.chapters = 1;
    options.chapterMinutes = 1;
    options.students = {SimOptions::demoStudent(),
        {QStringLiteral("110101199202022345"), QStringLiteral("李小红"), QStringLiteral("pass-li")},
        {QStringLiteral("110101199303033456"), QStringLiteral("张大力"), QStringLiteral("pass-zhang")}};
    return options;
}

const char *kSessions = "sessions";

} // namespace

class TestStudyQueueE2e : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBoxes::clearTestState(); }
    void cleanup() { MessageBoxes::clearTestState(); }
    void studiesEveryStudentOneAfterAnother();
    void findsTheLearningSpaceThatOpensByItself();
    void skipsAStudentWhosePasswordIsWrong();
    void forgetsTheCookiesWhereThePlatformHasNoLogout_data();
    void forgetsTheCookiesWhereThePlatformHasNoLogout();
    void goesOnAfterARestartBetweenTwoStudents();

private:
    // Stores the platform's students, the given one with a password the platform turns down.
    static bool storeStudents(StudyRunFixture &run, int wrongPassword);
    // Stores the students and starts the queue over all of them from its tool button, ticking
    // every row.
    static bool startQueue(StudyRunFixture &run, int wrongPassword);
    static QJsonObject studentAt(const StudyRunFixture &run, int index)
    {
        return run.platform.state()[QStringLiteral("students")].toArray()[index].toObject();
    }
    static QJsonObject counters(const StudyRunFixture &run)
    {
        return run.platform.state()[QStringLiteral("counters")].toObject();
    }
    static bool allFinished(const QJsonObject &student)
    {
        for (const QJsonValue &course : student[QStringLiteral("courses")].toArray()) {
            if (!course[QStringLiteral("finished")].toBool())
                return false;
        }
        return true;
    }
    // Every session of every student, as [login, end) in simulated seconds, in login order; none
    // may begin before the one before it has ended.
    static void checkNoOverlap(const StudyRunFixture &run);
};

bool TestStudyQueueE2e::storeStudents(StudyRunFixture &run, int wrongPassword)
{
    const QList<SimStudentAccount> students = run.platform.options().students;
    for (int k = 0; k < students.size(); ++k) {
        const SimStudentAccount &s = students[k];
        const QString password = k == wrongPassword ? QStringLiteral("not-the-password") : s.password;
        if (!run.fixture->dbase.insertStudent(
                StudentRecord {s.name, run.platform.loginUrl().toString(), s.id, password, 600}))
            return false;
    }
    return true;
}

bool TestStudyQueueE2e::startQueue(StudyRunFixture &run, int wrongPassword)
{
    if (!run.started || !run.showOnHomePage() || !storeStudents(run, wrongPassword))
        return false;
    QueueDialog *dialog = &run.program().queueDialog();
    if (!dialog)
        return false;
    bool chosen = false;
    QObject::connect(
        dialog, &QueueDialog::formShown, dialog,
        [dialog, &chosen] {
            for (int row = 0; row < dialog->lst_students->count(); ++row)
                dialog->lst_students->item(row)->setCheckState(Qt::Checked);
            dialog->cmb_finish->setCurrentIndex(2);
            chosen = true;
            dialog->Btn_ok->click();
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    run.window().ui().Btn_pdgj->click();
    return chosen && run.fixture->automation->studyQueue().active();
}

void TestStudyQueueE2e::checkNoOverlap(const StudyRunFixture &run)
{
    QList<std::pair<double, double>> spans;
    for (const QJsonValue &student : run.platform.state()[QStringLiteral("students")].toArray()) {
        for (const QJsonValue &session : student[QLatin1String(kSessions)].toArray()) {
            QVERIFY2(session[QStringLiteral("loggedOut")].toBool(), "every session ends by a logout");
            spans.append(
                {session[QStringLiteral("loginAt")].toDouble(), session[QStringLiteral("endedAt")].toDouble()});
        }
    }
    std::sort(spans.begin(), spans.end());
    for (int k = 1; k < spans.size(); ++k)
        QVERIFY2(spans[k - 1].second <= spans[k].first,
            qPrintable(QStringLiteral("session %1 began at %2 s, the one before ended at %3 s")
                           .arg(k)
                           .arg(spans[k].first)
                           .arg(spans[k - 1].second)));
    QCOMPARE(counters(run)[QStringLiteral("overlappingLogins")].toInt(), 0);
}

void TestStudyQueueE2e::studiesEveryStudentOneAfterAnother()
{
    const SimOptions options = queueOptions(2, 1);
    StudyRunFixture run(options, StudyRunFixture::runTimings(options));
    StudyQueue &queue = run.fixture->automation->studyQueue();
    QSignalSpy started(&queue, &StudyQueue::studentStarted);
    QSignalSpy loggedOut(&queue, &StudyQueue::studentLoggedOut);
    QSignalSpy finished(&queue, &StudyQueue::finished);
    RecordingShutdown &shutdown = run.fixture->shutdown;
    // Who "当前学员" and the tray name as each logout is told, and when the queue is over: the
    // hint's first line names the student; the queue's state may follow on its own line.
    QStringList namedAtLogout;
    QObject::connect(&queue, &StudyQueue::studentLoggedOut, &run.window(), [&] {
        namedAtLogout << run.window().ui().lbl_username->text().trimmed() + QLatin1Char('|')
                + run.program().tray().hint().section(QLatin1Char('\n'), 0, 0);
    });

    // What the panel says while the second student studies, and the picture of it when asked for.
    QString panelText;
    const QString shots = qEnvironmentVariable("VARNELLE_SHOTS_DIR");
    StudyPanel *panel = run.window().ui().pnl_ts;
    QObject::connect(&run.fixture->automation->panelWatch(), &StudyPanelWatch::tickDone, panel, [&] {
        if (!panelText.isEmpty() || !panel->isVisible() || started.size() != 2)
            return;
        panelText = panel->pnl_ts_student->text();
        if (!shots.isEmpty())
            run.window().grab().save(QDir(shots).filePath(QStringLiteral("study-queue-panel.png")));
    });

    // Each student has one course finished before the night and one to study.
    QList<int> finishedBefore;
    for (int k = 0; k < 3; ++k) {
        const QJsonArray courses = studentAt(run, k)[QStringLiteral("courses")].toArray();
        QCOMPARE(courses.size(), 2);
        for (int c = 0; c < 2; ++c) {
            if (courses[c][QStringLiteral("finished")].toBool())
                finishedBefore << c;
        }
        QCOMPARE(finishedBefore.size(), k + 1);
    }

    QVERIFY(startQueue(run, -1));
    QVERIFY2(waitUntil([&] { return !finished.isEmpty(); }, 150000), qPrintable(run.window().statusLine()->text()));
    QCOMPARE(shutdown.requests, 1);

    const QStringList names {QStringLiteral("王小明"), QStringLiteral("李小红"), QStringLiteral("张大力")};
    QCOMPARE(started.size(), 3);
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(started[k][0].toInt(), k + 1);
        QCOMPARE(started[k][2].toString(), names[k]);
        // Logged out by the platform's own link, in the queue's order.
        QCOMPARE(loggedOut[k][0].toString(), names[k]);
        QVERIFY(loggedOut[k][1].toBool());
        const QJsonObject student = studentAt(run, k);
        QVERIFY2(allFinished(student), qPrintable(names[k]));
        // The course finished before was passed by: no player of it was opened.
        const QJsonObject passed = student[QStringLiteral("courses")].toArray()[finishedBefore[k]].toObject();
        QCOMPARE(passed[QStringLiteral("study")].toObject()[QStringLiteral("openMs")].toDouble(), 0.0);
        QCOMPARE(student[QLatin1String(kSessions)].toArray().size(), 1);
    }
    QCOMPARE(panelText, QStringLiteral("学员 2/3：李小红"));
    const QString nobody = QStringLiteral("|当前登陆学员");
    QCOMPARE(namedAtLogout, QStringList(3, nobody));
    QCOMPARE(run.window().ui().lbl_username->text().trimmed() + QLatin1Char('|') + run.program().tray().hint(), nobody);
    const QJsonObject books = counters(run);
    QCOMPARE(books[QStringLiteral("logins")].toInt(), 3);
    QCOMPARE(books[QStringLiteral("logouts")].toInt(), 3);
    QCOMPARE(books[QStringLiteral("failedLogins")].toInt(), 0);
    checkNoOverlap(run);

    // The journal and the report tell the students' courses apart, though their names are the same.
    const QList<RunJournal::CourseRecord> &journal = run.fixture->automation->journal().courses();
    QCOMPARE(journal.size(), 3);
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(journal[k].student, names[k]);
        QVERIFY(journal[k].finishedAt.isValid());
    }
    const QList<StudyReport::Course> &report = run.fixture->automation->studyReport().courses();
    QCOMPARE(report.size(), 3);
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(report[k].student, names[k]);
        QCOMPARE(report[k].name, journal[k].name);
    }
    // Nothing is kept once the queue is over.
    KeptQueue kept;
    QCOMPARE(run.fixture->dbase.keptQueue().readKeptQueue(kept), Tdm_Dbase::KeptRunRead::NoRun);
    QVERIFY(panel->pnl_ts_student->text().isEmpty());
}

// A platform whose student page opens the learning space by itself as a new window and has no
// link into it, and whose lectures load the player into the players' own named window: both
// students are studied from the course table that window shows.
void TestStudyQueueE2e::findsTheLearningSpaceThatOpensByItself()
{
    SimOptions options = queueOptions(2, 1);
    options.students.removeLast();
    options.spaceOpensItself = true;
    options.playerWindow = QStringLiteral("StudyPlayer");
    StudyRunFixture run(options, StudyRunFixture::runTimings(options));
    StudyQueue &queue = run.fixture->automation->studyQueue();
    QSignalSpy skipped(&queue, &StudyQueue::studentSkipped);
    QSignalSpy finished(&queue, &StudyQueue::finished);
    QList<int> finishedBefore;
    for (int k = 0; k < 2; ++k) {
        const QJsonArray courses = studentAt(run, k)[QStringLiteral("courses")].toArray();
        for (int c = 0; c < courses.size(); ++c) {
            if (courses[c][QStringLiteral("finished")].toBool())
                finishedBefore << c;
        }
    }
    QCOMPARE(finishedBefore.size(), 2);

    QVERIFY(startQueue(run, -1));
    QVERIFY2(waitUntil([&] { return !finished.isEmpty(); }, 150000), qPrintable(run.window().statusLine()->text()));
    QCOMPARE(skipped.size(), 0);
    for (int k = 0; k < 2; ++k) {
        const QJsonObject student = studentAt(run, k);
        QVERIFY2(allFinished(student), qPrintable(student[QStringLiteral("name")].toString()));
        const QJsonObject passed = student[QStringLiteral("courses")].toArray()[finishedBefore[k]].toObject();
        QCOMPARE(passed[QStringLiteral("study")].toObject()[QStringLiteral("openMs")].toDouble(), 0.0);
    }
    // The end tells what the queue came to, not the finishing action's words alone.
    const QString summary = finished.constFirst().constFirst().toString();
    QCOMPARE(summary, QStringLiteral("排队挂机结束：共2名学员，学完2名，跳过0名。"));
    QCOMPARE(run.fixture->shutdown.requests, 1);
    checkNoOverlap(run);
}

void TestStudyQueueE2e::skipsAStudentWhosePasswordIsWrong()
{
    const SimOptions options = queueOptions(1, 0);
    StudyRunFixture run(options, StudyRunFixture::runTimings(options));
    StudyQueue &queue = run.fixture->automation->studyQueue();
    QSignalSpy skipped(&queue, &StudyQueue::studentSkipped);
    QSignalSpy finished(&queue, &StudyQueue::finished);
    QSignalSpy handedOff(&run.fixture->automation->handOff(), &HandOff::handedOff);

    QVERIFY(startQueue(run, 1));
    QVERIFY2(waitUntil([&] { return !finished.isEmpty(); }, 150000), qPrintable(run.window().statusLine()->text()));
    QCOMPARE(run.fixture->shutdown.requests, 1);

    QCOMPARE(skipped.size(), 1);
    QCOMPARE(skipped[0][0].toString(), QStringLiteral("李小红"));
    QCOMPARE(handedOff.size(), 1);
    QCOMPARE(handedOff[0][0].value<HandOff::Cause>(), HandOff::Cause::QueueStudentSkipped);
    QVERIFY(handedOff[0][1].toString().contains(QStringLiteral("李小红")));

    QVERIFY(allFinished(studentAt(run, 0)));
    QVERIFY(allFinished(studentAt(run, 2)));
    const QJsonObject second = studentAt(run, 1);
    QVERIFY(second[QLatin1String(kSessions)].toArray().isEmpty());
    for (const QJsonValue &course : second[QStringLiteral("courses")].toArray())
        QCOMPARE(course[QStringLiteral("credited")].toDouble(), 0.0);
    const QJsonObject books = counters(run);
    QCOMPARE(books[QStringLiteral("logins")].toInt(), 2);
    QCOMPARE(books[QStringLiteral("logouts")].toInt(), 2);
    QVERIFY(books[QStringLiteral("failedLogins")].toInt() >= 1);
    checkNoOverlap(run);
    // The skipped student is named at the end, with the finishing action's words.
    QCOMPARE(finished.constFirst().constFirst().toString(),
        QStringLiteral("排队挂机结束：共3名学员，学完2名，跳过1名（李小红）。"));
}

// Without a logout on the platform the site's cookies are forgotten: the next student meets the
// login form, not the page of the student before. (The platform keeps the first session until it
// expires; nothing on this side can end it.)
void TestStudyQueueE2e::forgetsTheCookiesWhereThePlatformHasNoLogout_data()
{
    QTest::addColumn<bool>("deadLink");
    QTest::newRow("no 退出") << false;
    // A 退出 that leads to a missing page leaves the session as it was.
    QTest::newRow("退出 to a missing page") << true;
}

void TestStudyQueueE2e::forgetsTheCookiesWhereThePlatformHasNoLogout()
{
    QFETCH(bool, deadLink);
    SimOptions options = queueOptions(1, 0);
    options.withoutLogout = !deadLink;
    options.deadLogoutLink = deadLink;
    options.students.removeLast();
    StudyRunFixture run(options, StudyRunFixture::runTimings(options));
    StudyQueue &queue = run.fixture->automation->studyQueue();
    QSignalSpy loggedOut(&queue, &StudyQueue::studentLoggedOut);
    QSignalSpy skipped(&queue, &StudyQueue::studentSkipped);
    QSignalSpy finished(&queue, &StudyQueue::finished);

    QVERIFY(startQueue(run, -1));
    QVERIFY2(waitUntil([&] { return !finished.isEmpty(); }, 150000), qPrintable(run.window().statusLine()->text()));
    QCOMPARE(run.fixture->shutdown.requests, 1);
    QVERIFY2(skipped.isEmpty(), qPrintable(skipped.value(0).value(1).toString()));
    QCOMPARE(loggedOut.size(), 2);
    for (int k = 0; k < 2; ++k) {
        QVERIFY(!loggedOut[k][1].toBool());
        QVERIFY(allFinished(studentAt(run, k)));
        QCOMPARE(studentAt(run, k)[QLatin1String(kSessions)].toArray().size(), 1);
    }
    const QJsonObject books = counters(run);
    QCOMPARE(books[QStringLiteral("logins")].toInt(), 2);
    QCOMPARE(books[QStringLiteral("failedLogins")].toInt(), 0);
    QCOMPARE(books[QStringLiteral("logouts")].toInt(), 0);
}

// The last program died after the first student's run had ended, before their logout: no run is
// kept, the browser still holds the first student's session. The start offers the queue with the
// kept run's notice; then the first student is logged out, the second logged in and studied, and
// the finishing action comes. Without the logout first, the platform would send the second
// student's login page on to the first student's own page.
void TestStudyQueueE2e::goesOnAfterARestartBetweenTwoStudents()
{
    SimOptions options = queueOptions(1, 0);
    options.students.removeLast();
    StudyRunFixture run(options, StudyRunFixture::runTimings(options));
    QVERIFY(run.started);
    QVERIFY(run.showOnHomePage());
    QVERIFY(storeStudents(run, -1));
    QVERIFY(run.logIn());
    KeptQueue left;
    left.students = {{QStringLiteral("王小明"), KeptQueue::StudentState::Done},
        {QStringLiteral("李小红"), KeptQueue::StudentState::Waiting}};
    left.finishAction = FinishAction::PowerOff;
    left.minutesPerCourse = 600;
    left.courseListUrl = run.platform.url(QStringLiteral("/Study/CourseList.aspx")).toString();
    QVERIFY(run.fixture->dbase.keptQueue().saveKeptQueue(left));
    StudyQueue &queue = run.fixture->automation->studyQueue();
    QSignalSpy started(&queue, &StudyQueue::studentStarted);
    QSignalSpy loggedOut(&queue, &StudyQueue::studentLoggedOut);
    QSignalSpy skipped(&queue, &StudyQueue::studentSkipped);
    QSignalSpy finished(&queue, &StudyQueue::finished);

    QVERIFY(run.fixture->automation->runResume().offer());
    QVERIFY2(waitUntil([&] { return !finished.isEmpty(); }, 150000), qPrintable(run.window().statusLine()->text()));
    QVERIFY2(skipped.isEmpty(), qPrintable(skipped.value(0).value(1).toString()));
    QCOMPARE(run.fixture->shutdown.requests, 1);
    QCOMPARE(started.size(), 1);
    QCOMPARE(started[0][0].toInt(), 2);
    QCOMPARE(started[0][2].toString(), QStringLiteral("李小红"));
    QCOMPARE(loggedOut.size(), 1);
    QCOMPARE(loggedOut[0][0].toString(), QStringLiteral("李小红"));

    // The first student is not studied again; the second is, in one session of their own.
    const QJsonObject first = studentAt(run, 0);
    QCOMPARE(first[QLatin1String(kSessions)].toArray().size(), 1);
    QCOMPARE(first[QStringLiteral("courses")].toArray()[0][QStringLiteral("credited")].toDouble(), 0.0);
    const QJsonObject second = studentAt(run, 1);
    QVERIFY(allFinished(second));
    QCOMPARE(second[QLatin1String(kSessions)].toArray().size(), 1);
    QCOMPARE(counters(run)[QStringLiteral("failedLogins")].toInt(), 0);
    // The first student's session was ended by the platform's logout before the second began.
    checkNoOverlap(run);
    KeptQueue kept;
    QCOMPARE(run.fixture->dbase.keptQueue().readKeptQueue(kept), Tdm_Dbase::KeptRunRead::NoRun);
}

VARNELLE_WINDOW_TEST_MAIN(TestStudyQueueE2e)
#include "tst_studyqueue_e2e.moc"
