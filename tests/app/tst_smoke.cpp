// The program itself: it starts, shows its window on its home page, and ends cleanly when the
// session asks it to, also while one of its own boxes waits for the person.

#include "LocalPages.h"
#include "TempAppFolder.h"
#include "WindowTestMain.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace {

// The folders of a user of its own, so that nothing of the person running the tests is touched.
QProcessEnvironment freshUser(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    return env;
}

} // namespace

class TestSmoke : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsShowsHomePageAndEndsCleanly();
    void endsOnRequestWhileItsBoxIsOpen_data();
    void endsOnRequestWhileItsBoxIsOpen();
};

void TestSmoke::startsShowsHomePageAndEndsCleanly()
{
    LocalPages pages;
    pages.set(QStringLiteral("/home.html"), QStringLiteral("<title>首页</title><p>欢迎</p>"));
    // A program folder of its own: the executable with its database beside it.
    TempAppFolder folder;
    QVERIFY(folder.isValid());
    {
        PasswordVault vault(folder.keyFolder());
        Tdm_Dbase dbase(folder.path(), vault);
        QVERIFY(dbase.saveMainURL(pages.url(QStringLiteral("/home.html")).toString()));
    }
    const QString program = folder.path() + QStringLiteral("varnelle-assistant");
    QVERIFY(QFile::copy(QStringLiteral(VARNELLE_APP_DIR "/varnelle-assistant"), program));

    QTemporaryDir home;
    QProcess app;
    app.setProcessEnvironment(freshUser(home));
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(program, {});
    QVERIFY(app.waitForStarted(10000));

    // The first show reads the database and loads the home page: the request arrives here.
    QTRY_VERIFY_WITH_TIMEOUT(pages.requests(QStringLiteral("/home.html")) > 0, 60000);
    QCOMPARE(app.state(), QProcess::Running);

    app.terminate();
    QVERIFY(app.waitForFinished(30000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
}

void TestSmoke::endsOnRequestWhileItsBoxIsOpen_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestSmoke::endsOnRequestWhileItsBoxIsOpen()
{
    QFETCH(int, signalNumber);
    // A program folder without its database, and none to be made in the user's folder: the first
    // show tells "读取数据库出错" in a box and waits for the person.
    TempAppFolder folder(false);
    QVERIFY(folder.isValid());
    const QString program = folder.path() + QStringLiteral("varnelle-assistant");
    QVERIFY(QFile::copy(QStringLiteral(VARNELLE_APP_DIR "/varnelle-assistant"), program));

    QTemporaryDir home;
    QProcessEnvironment env = freshUser(home);
    // The start-up's marks tell when the first show is handled: its box opens right after.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("varnelle.startup.debug=true"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(program, {});
    QVERIFY(app.waitForStarted(10000));
    QByteArray told;
    QTRY_VERIFY_WITH_TIMEOUT(
        (told += app.readAllStandardError()).contains("first show handled") || app.state() != QProcess::Running,
        60000);
    QCOMPARE(app.state(), QProcess::Running);
    // The box is open before the signal is seen: the program does nothing between the mark and
    // the box that would read it.
    QVERIFY(!told.contains("started up"));

    ::kill(pid_t(app.processId()), signalNumber);
    QVERIFY2(app.waitForFinished(5000), "the program was still running 5 s after the signal");
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
}

VARNELLE_WINDOW_TEST_MAIN(TestSmoke)
#include "tst_smoke.moc"
