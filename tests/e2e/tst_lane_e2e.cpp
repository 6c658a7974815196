// A study lane end to end: the real program, started in a process of its own as the program the
// person sees starts a lane, studies its one student against the simulated platform with nobody
// asked: it tells that it started, how far it has come, and that the student is done; the
// platform credits the course; the lane ends by itself. The queue and the run the program that
// started it keeps in the store are left as they were, and the student's cookies live in a browser
// profile folder of the student's own.

#include "PageWaits.h"
#include "SimPlatform.h"
#include "TempAppFolder.h"
#include "app/LaneOptions.h"
#include "browser/BrowserProfile.h"
#include "courses/LaneMessage.h"
#include "store/Dbase.h"
#include "store/KeptQueueStore.h"
#include "store/PasswordVault.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr double kSpeed = 60;

// The folders of a user of its own, so that nothing of the person running the tests is touched.
QProcessEnvironment freshUser(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    QDir().mkpath(home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return env;
}

// What the coordinator keeps meanwhile: its queue, with this lane's student studying.
KeptQueue coordinatorsQueue(const QString &student)
{
    KeptQueue queue;
    queue.students
        = {{student, KeptQueue::StudentState::Studying}, {QStringLiteral("李小红"), KeptQueue::StudentState::Waiting}};
    queue.finishAction = FinishAction::PowerOff;
    queue.minutesPerCourse = 600;
    return queue;
}

} // namespace

class TestLaneE2e : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void studiesItsStudentAndEndsByItself();
};

void TestLaneE2e::studiesItsStudentAndEndsByItself()
{
    SimOptions options;
    options.speed = kSpeed;
    options.courses = 2;
    options.finishedCourses = 1;
    options.chapters = 1;
    options.chapterMinutes = 1;
    SimPlatform platform(options);
    QVERIFY(platform.start());
    const auto courses = [&platform] {
        return platform.state()[QStringLiteral("students")]
            .toArray()[0]
            .toObject()[QStringLiteral("courses")]
            .toArray();
    };
    int unfinished = -1;
    for (int c = 0; c < courses().size(); ++c) {
        if (!courses()[c].toObject()[QStringLiteral("finished")].toBool())
            unfinished = c;
    }
    QVERIFY(unfinished >= 0);

    // The program folder with the database beside the program, as the program is run from its
    // build folder; the password key where the program's user keeps it.
    TempAppFolder folder;
    QVERIFY(folder.isValid());
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString keyFolder = home.path() + QStringLiteral("/.config/varnelle-assistant");
    const SimStudentAccount account = SimOptions::demoStudent();
    KeptRun othersRun;
    othersRun.student = QStringLiteral("张大力");
    othersRun.courseListUrl = platform.url(QStringLiteral("/Study/CourseList.aspx")).toString();
    othersRun.active = true;
    othersRun.courses = {{QStringLiteral("课程甲"), KeptRun::CourseState::Open}};
    othersRun.updatedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    {
        PasswordVault vault(keyFolder);
        Tdm_Dbase dbase(folder.path(), vault);
        QVERIFY(dbase.saveMainURL(platform.baseUrl().toString()));
        QVERIFY(dbase.insertStudent({account.name, platform.loginUrl().toString(), account.id, account.password, 600}));
        QVERIFY(dbase.keptQueue().saveKeptQueue(coordinatorsQueue(account.name)));
        QVERIFY(dbase.saveKeptRun(othersRun));
    }
    const QString program = folder.path() + QStringLiteral("varnelle-assistant");
    QVERIFY(QFile::copy(QStringLiteral(VARNELLE_APP_DIR "/varnelle-assistant"), program));

    QProcess lane;
    lane.setProcessEnvironment(freshUser(home.path()));
    lane.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    lane.start(program,
        {QStringLiteral("--lane"), QStringLiteral("3"), QStringLiteral("--lane-student"), account.name,
            QStringLiteral("--lane-minutes"), QStringLiteral("600"), QStringLiteral("--lane-speed"),
            QString::number(kSpeed)});
    QVERIFY(lane.waitForStarted(20000));

    // Every line up to its ending, read as it comes; the platform answers from this thread.
    QList<LaneMessage> messages;
    QStringList unreadable;
    QSignalSpy ready(&lane, &QProcess::readyReadStandardOutput);
    QElapsedTimer clock;
    clock.start();
    const auto ended
        = [&messages] { return !messages.isEmpty() && messages.constLast().kind == LaneMessage::Kind::Ended; };
    while (!ended() && lane.state() == QProcess::Running && clock.elapsed() < 400000) {
        if (!lane.canReadLine()) {
            ready.wait(1000);
            continue;
        }
        const QByteArray line = lane.readLine();
        qInfo("lane: %s", line.trimmed().constData());
        if (const std::optional<LaneMessage> message = LaneMessage::fromLine(line))
            messages << *message;
        else
            unreadable << QString::fromUtf8(line);
    }
    QVERIFY2(ended(), "the lane told no ending");
    // Nothing but its lines on its standard output.
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QLatin1Char('|'))));
    QCOMPARE(messages.first(), LaneMessage::started(account.name));
    QCOMPARE(messages.constLast().student, account.name);
    QCOMPARE(messages.constLast().result, LaneMessage::Result::Done);
    QVERIFY(messages.constLast().why.isEmpty());
    // It logged in first, then studied the one course left of two.
    bool loggingIn = false;
    bool studied = false;
    for (const LaneMessage &m : std::as_const(messages)) {
        if (m.kind != LaneMessage::Kind::State)
            continue;
        QCOMPARE(m.student, account.name);
        if (m.activity == LaneMessage::Activity::LoggingIn)
            QVERIFY2(!studied, "logging in after the study had begun");
        loggingIn = loggingIn || m.activity == LaneMessage::Activity::LoggingIn;
        if (m.activity == LaneMessage::Activity::Studying && m.course > 0) {
            studied = true;
            QCOMPARE(m.course, 1);
            QCOMPARE(m.courses, 1);
            QVERIFY(m.elapsedMs >= 0);
            QVERIFY2(m.text.contains(QStringLiteral("第 1/1 门")), qPrintable(m.text));
        }
    }
    QVERIFY(loggingIn);
    QVERIFY(studied);

    // It ends by itself, and well.
    if (lane.state() != QProcess::NotRunning)
        QVERIFY2(QSignalSpy(&lane, &QProcess::finished).wait(60000), "the lane did not end after its ending");
    QCOMPARE(lane.exitStatus(), QProcess::NormalExit);
    QCOMPARE(lane.exitCode(), 0);

    const QJsonObject course = courses()[unfinished].toObject();
    QVERIFY2(course[QStringLiteral("finished")].toBool(), qPrintable(course[QStringLiteral("progress")].toString()));
    // What the coordinator keeps is its own: neither written nor cleared by the lane.
    {
        PasswordVault vault(keyFolder);
        Tdm_Dbase dbase(folder.path(), vault);
        KeptQueue queue;
        QCOMPARE(dbase.keptQueue().readKeptQueue(queue), Tdm_Dbase::KeptRunRead::Kept);
        QCOMPARE(queue, coordinatorsQueue(account.name));
        KeptRun run;
        QCOMPARE(dbase.readKeptRun(run), Tdm_Dbase::KeptRunRead::Kept);
        QCOMPARE(run, othersRun);
    }
    // The student's own browser profile, beside the program's.
    const QString profiles = home.path() + QStringLiteral("/.local/share/varnelle-assistant/browser/lanes");
    QCOMPARE(QDir(profiles).entryList(QDir::Dirs | QDir::NoDotAndDotDot), {LaneOptions::folderName(account.name)});
    QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("/.local/share/varnelle-assistant/browser/storage")));
}

QTEST_MAIN(TestLaneE2e)
#include "tst_lane_e2e.moc"
