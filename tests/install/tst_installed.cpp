// The program as installed: `cmake --install` into a prefix of its own puts the executable, its
// sysfiles, the desktop entry, the icon and the AppStream description in their places, and the
// installed program, started with nothing beside it, makes the user's database in the user's
// data folder, shows its window and loads the platform's home page.

#include "SimPlatform.h"
#include "WindowTestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

class TestInstalled : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void installedFilesAreInTheirPlaces();
    void desktopFilesValidate_data();
    void desktopFilesValidate();
    void installedProgramMakesItsDatabaseAndLoadsTheHomePage();

private:
    QString installed(const QString &relative) const { return m_prefix.path() + QLatin1Char('/') + relative; }
    // Runs a program to its end; its output, when it fails, goes into the test's message.
    static bool run(const QString &program, const QStringList &arguments, QString *output);

    QTemporaryDir m_prefix;
};

bool TestInstalled::run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(120000);
    *output = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QLatin1Char('\n')
        + QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void TestInstalled::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    QString output;
    QVERIFY2(run(QStringLiteral(VARNELLE_CMAKE_COMMAND),
                 {QStringLiteral("--install"), QStringLiteral(VARNELLE_BUILD_DIR), QStringLiteral("--prefix"),
                     m_prefix.path()},
                 &output),
        qPrintable(output));
}

void TestInstalled::installedFilesAreInTheirPlaces()
{
    const QStringList expected {
        QStringLiteral("bin/varnelle-assistant"),
        QStringLiteral("share/varnelle-assistant/sysfiles/dbase.sql"),
        QStringLiteral("share/varnelle-assistant/sysfiles/使用教程.doc"),
        QStringLiteral("share/varnelle-assistant/sysfiles/使用教程.html"),
        QStringLiteral("share/applications/varnelle-assistant.desktop"),
        QStringLiteral("share/metainfo/cn.varnelle.assistant.metainfo.xml"),
        QStringLiteral("share/doc/varnelle-assistant/copyright"),
        QStringLiteral("share/doc/varnelle-assistant/changelog.gz"),
        QStringLiteral("share/man/man1/varnelle-assistant.1.gz"),
    };
    for (const QString &file : expected)
        QVERIFY2(QFileInfo(installed(file)).isFile(), qPrintable(file));
    QVERIFY(QFileInfo(installed(QStringLiteral("bin/varnelle-assistant"))).isExecutable());
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString icon = QStringLiteral("share/icons/hicolor/%1x%1/apps/varnelle-assistant.png").arg(size);
        QVERIFY2(QImage(installed(icon)).size() == QSize(size, size), qPrintable(icon));
    }
    // A database is never installed: the build's own may hold the developer's students.
    QDirIterator all(
        m_prefix.path(), {QStringLiteral("*.kvq*")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY2(!all.hasNext(), qPrintable(all.hasNext() ? all.next() : QString()));
}

void TestInstalled::desktopFilesValidate_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("desktop entry") << QStringLiteral("desktop-file-validate")
                                   << QStringList {
                                          installed(QStringLiteral("share/applications/varnelle-assistant.desktop"))};
    QTest::newRow("AppStream") << QStringLiteral("appstreamcli")
                               << QStringList {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                      installed(QStringLiteral("share/metainfo/cn.varnelle.assistant.metainfo.xml"))};
}

void TestInstalled::desktopFilesValidate()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QString output;
    QVERIFY2(run(program, arguments, &output), qPrintable(output));
    // desktop-file-validate passes with hints and warnings printed; none is wanted.
    if (program == QStringLiteral("desktop-file-validate"))
        QVERIFY2(!output.contains(QStringLiteral("warning:")) && !output.contains(QStringLiteral("error:")),
            qPrintable(output));
}

void TestInstalled::installedProgramMakesItsDatabaseAndLoadsTheHomePage()
{
    SimPlatform platform;
    QVERIFY(platform.start());
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString dataHome = home.path() + QStringLiteral("/.local/share");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    // The new database holds the platform's own home page address; the engine's resolver takes the
    // platform's host to the simulated one (quoted: the engine splits its switches at spaces
    // outside quotes), so the program runs as installed, with nothing set up.
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
        env.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"))
            + QStringLiteral(" \"--host-resolver-rules=MAP www.varnelle.cn 127.0.0.1:%1\"").arg(platform.port()));
    app.setProcessEnvironment(env);
    app.start(installed(QStringLiteral("bin/varnelle-assistant")), {});
    QVERIFY(app.waitForStarted(10000));
    const auto homePages = [&] {
        return platform.state().value(QStringLiteral("counters")).toObject().value(QStringLiteral("homePages")).toInt();
    };
    // The first show reads the database and loads the home page: the platform serves it.
    QTRY_VERIFY_WITH_TIMEOUT(homePages() > 0 || app.state() != QProcess::Running, 60000);
    QCOMPARE(app.state(), QProcess::Running);
    QVERIFY(QFileInfo(dataHome + QStringLiteral("/varnelle-assistant/dbase.kvq")).isFile());
    // Nothing was written beside the installed program.
    QVERIFY(!QFileInfo::exists(installed(QStringLiteral("bin/sysfiles"))));

    app.terminate();
    QVERIFY(app.waitForFinished(30000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
}

VARNELLE_WINDOW_TEST_MAIN(TestInstalled)
#include "tst_installed.moc"
