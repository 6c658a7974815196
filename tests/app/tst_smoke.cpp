// The program itself: it starts, shows its window on its home page, and ends cleanly when the
// session asks it to.

#include "LocalPages.h"
#include "TempAppFolder.h"
#include "WindowTestMain.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class TestSmoke : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsShowsHomePageAndEndsCleanly();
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    QProcess app;
    app.setProcessEnvironment(env);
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

VARNELLE_WINDOW_TEST_MAIN(TestSmoke)
#include "tst_smoke.moc"
