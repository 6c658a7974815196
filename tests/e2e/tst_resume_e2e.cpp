// A run taken up after the program was killed, end to end: the real program in a process of its
// own against the simulated platform studies three short courses; it is killed (SIGKILL) in the
// middle of the second, and started again with nothing else done. After its notice it logs the
// student in again, goes on with the second and third course, writes that it resumed, and the
// platform credits every course in full. When the person cancels the notice instead, nothing is
// logged in and the run stays kept. When "一键登陆" had met the platform logged in already (the
// student logged in by hand), the run is taken up all the same, with the student it found.

#include "PageWaits.h"
#include "SimPlatform.h"
#include "TempAppFolder.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

constexpr double kSpeed = 60;

// The program of resume_program.cpp, its stdout read line by line as it comes.
class Program
{
public:
    Program(const QString &home, const QStringList &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The same user folders for both starts, apart from the user's own: the browser profile
        // and its cookies outlive the kill as they would on the computer.
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        QDir().mkpath(home + QStringLiteral("/runtime"));
        QFile::setPermissions(
            home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(
            QDir(QStringLiteral(VARNELLE_TOOLS_DIR)).absoluteFilePath(QStringLiteral("../tests/resume_program")),
            arguments);
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // The first line from the start that begins with prefix, waiting in the event loop (the
    // platform answers from this thread) up to timeoutMs; empty when none came.
    QString waitForLine(const QString &prefix, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        QSignalSpy ready(&m_process, &QProcess::readyReadStandardOutput);
        QSignalSpy finished(&m_process, &QProcess::finished);
        while (true) {
            while (m_process.canReadLine()) {
                m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
                qInfo("program: %s", qPrintable(m_lines.constLast()));
            }
            for (const QString &line : std::as_const(m_lines)) {
                if (line.startsWith(prefix))
                    return line;
            }
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0 || m_process.state() == QProcess::NotRunning)
                return {};
            ready.wait(static_cast<int>(left));
        }
    }
    bool started() { return m_process.waitForStarted(20000); }
    // How many lines read so far begin with prefix.
    int count(const QString &prefix) const
    {
        return int(std::count_if(
            m_lines.cbegin(), m_lines.cend(), [&prefix](const QString &line) { return line.startsWith(prefix); }));
    }
    void kill()
    {
        m_process.kill(); // SIGKILL: nothing of the program runs any more
        m_process.waitForFinished(20000);
    }
    bool terminate()
    {
        m_process.terminate();
        QSignalSpy finished(&m_process, &QProcess::finished);
        return m_process.state() == QProcess::NotRunning || finished.wait(30000);
    }

private:
    QProcess m_process;
    QStringList m_lines;
};

} // namespace

class TestResumeE2e : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void killedRunIsTakenUp_data();
    void killedRunIsTakenUp();
};

void TestResumeE2e::killedRunIsTakenUp_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("sessionKept");
    QTest::addColumn<QString>("playerWindow");
    QTest::addColumn<bool>("loggedInFirst"); // "一键登陆" met the platform logged in already
    QTest::newRow("goes on after the notice") << false << false << QString() << false;
    QTest::newRow("notice cancelled") << true << false << QString() << false;
    // The browser profile still holds the platform's session, and the lectures load the player into
    // the window the players had: the run goes on from the course it was in to the last one.
    QTest::newRow("session kept, players into their own window")
        << false << true << QStringLiteral("StudyPlayer") << false;
    QTest::newRow("one-click login met the platform logged in") << false << false << QString() << true;
}

void TestResumeE2e::killedRunIsTakenUp()
{
    QFETCH(bool, cancel);
    QFETCH(bool, sessionKept);
    QFETCH(QString, playerWindow);
    QFETCH(bool, loggedInFirst);
    SimOptions options;
    options.speed = kSpeed;
    options.courses = 3;
    options.chapters = 1;
    options.chapterMinutes = 10;
    options.playerWindow = playerWindow;
    options.lastChapterWithoutNext = !playerWindow.isEmpty();
    SimPlatform platform(options);
    QVERIFY(platform.start());
    TempAppFolder folder;
    QVERIFY(folder.isValid());
    QTemporaryDir home;
    QVERIFY(home.isValid());
    {
        PasswordVault vault(folder.keyFolder());
        Tdm_Dbase dbase(folder.path(), vault);
        const SimStudentAccount account = SimOptions::demoStudent();
        QVERIFY(dbase.saveMainURL(platform.baseUrl().toString()));
        QVERIFY(dbase.insertStudent({account.name, platform.loginUrl().toString(), account.id, account.password, 600}));
    }
    const auto courses = [&platform] {
        return platform.state()[QStringLiteral("students")]
            .toArray()[0]
            .toObject()[QStringLiteral("courses")]
            .toArray();
    };
    const auto logins = [&platform] {
        return platform.state()[QStringLiteral("counters")].toObject()[QStringLiteral("logins")].toInt();
    };
    const auto kept = [&folder](KeptRun &run) {
        PasswordVault vault(folder.keyFolder());
        Tdm_Dbase dbase(folder.path(), vault);
        return dbase.readKeptRun(run);
    };
    QStringList names;
    for (const QJsonValue &course : courses())
        names << course.toObject()[QStringLiteral("name")].toString();
    QCOMPARE(names.size(), 3);
    const QStringList arguments {QStringLiteral("--folder"), folder.path(), QStringLiteral("--keys"),
        folder.keyFolder(), QStringLiteral("--speed"), QString::number(kSpeed)};

    {
        QStringList start {QStringLiteral("--start-run")};
        if (loggedInFirst)
            start << QStringLiteral("--logged-in-first");
        Program first(home.path(), arguments + start);
        QVERIFY(first.started());
        QVERIFY(!first.waitForLine(QStringLiteral("run started"), 120000).isEmpty());
        QVERIFY(!first.waitForLine(QStringLiteral("finished ") + names[0], 120000).isEmpty());
        QVERIFY(!first.waitForLine(QStringLiteral("opened ") + names[1], 60000).isEmpty());
        // Part way through the second course (ten platform minutes): once a save has credited some of it.
        QVERIFY(
            waitUntil([&] { return courses()[1].toObject()[QStringLiteral("credited")].toDouble() > 0; }, 60000, 200));
        first.kill();
    }
    QVERIFY(!courses()[1].toObject()[QStringLiteral("finished")].toBool());
    KeptRun run;
    QCOMPARE(kept(run), Tdm_Dbase::KeptRunRead::Kept);
    QVERIFY(run.active);
    QCOMPARE(run.student, SimOptions::demoStudent().name);
    QCOMPARE(run.courses,
        (QList<KeptRun::Course> {{names[0], KeptRun::CourseState::Finished}, {names[1], KeptRun::CourseState::Open},
            {names[2], KeptRun::CourseState::Waiting}}));
    // The night goes by: the platform's session has timed out by the next start, unless it is kept.
    if (!sessionKept)
        platform.expireSessions();
    const int loginsBefore = logins();

    Program second(home.path(), cancel ? arguments + QStringList {QStringLiteral("--cancel-notice")} : arguments);
    QVERIFY(second.started());
    QVERIFY(!second.waitForLine(QStringLiteral("notice 15"), 60000).isEmpty());
    if (cancel) {
        QVERIFY(!second.waitForLine(QStringLiteral("cancelled"), 10000).isEmpty());
        // Past the moment the notice would have ended, as the program itself tells it.
        QVERIFY(!second.waitForLine(QStringLiteral("notice time over"), 60000).isEmpty());
        QVERIFY(second.waitForLine(QStringLiteral("journal"), 0).isEmpty());
        QCOMPARE(logins(), loginsBefore);
        QVERIFY(!courses()[1].toObject()[QStringLiteral("finished")].toBool());
        // Ending the session (SIGTERM) is not the person's stop either.
        QVERIFY(second.terminate());
        KeptRun still;
        QCOMPARE(kept(still), Tdm_Dbase::KeptRunRead::Kept);
        QCOMPARE(still, run);
        return;
    }
    const QString resumed
        = second.waitForLine(QStringLiteral("journal 恢复: 上次挂机未正常结束，已自动继续挂机"), 60000);
    QVERIFY(!resumed.isEmpty());
    QVERIFY2(resumed.contains(QStringLiteral("中断了")), qPrintable(resumed));
    QVERIFY(!second.waitForLine(QStringLiteral("finished ") + names[1], 180000).isEmpty());
    QVERIFY(!second.waitForLine(QStringLiteral("finished ") + names[2], 180000).isEmpty());
    // One login at most. The browser writes its cookies to disk a while after they change, so a
    // session kept on the platform may have been lost with the kill; either way the run goes on.
    if (sessionKept)
        QVERIFY(logins() <= loginsBefore + 1);
    else
        QCOMPARE(logins(), loginsBefore + 1);
    // The first course was not opened again, each of the others once, and the run ended once.
    QVERIFY(second.waitForLine(QStringLiteral("opened ") + names[0], 0).isEmpty());
    QVERIFY(!second.waitForLine(QStringLiteral("run ended"), 60000).isEmpty());
    QCOMPARE(second.count(QStringLiteral("opened ") + names[1]), 1);
    QCOMPARE(second.count(QStringLiteral("opened ") + names[2]), 1);
    QCOMPARE(second.count(QStringLiteral("run ended")), 1);
    for (int c = 0; c < 3; ++c) {
        const QJsonObject course = courses()[c].toObject();
        QVERIFY2(
            course[QStringLiteral("finished")].toBool(), qPrintable(course[QStringLiteral("progress")].toString()));
        QCOMPARE(course[QStringLiteral("progress")].toString(), QStringLiteral("已完成"));
    }
    // The last course done, "停止挂机" ends the run: nothing is kept any more.
    QVERIFY(waitUntil([&] { return kept(run) == Tdm_Dbase::KeptRunRead::NoRun; }, 30000, 200));
    QVERIFY(second.terminate());
}

QTEST_MAIN(TestResumeE2e)
#include "tst_resume_e2e.moc"
