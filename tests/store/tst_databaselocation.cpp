// Where the database lives: beside a program folder that holds it, written or not, else in the
// user's data folder, made there once from the installed script and kept from then on.

#include "TempAppFolder.h"
#include "UnwritableFiles.h"
#include "store/DatabaseLocation.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"
#include "store/StudentRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestDatabaseLocation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void chosenFolder_data();
    void chosenFolder();
    void madeOnceFromTheScriptAndKept();
    void noScriptMakesNothing();
};

void TestDatabaseLocation::chosenFolder_data()
{
    QTest::addColumn<bool>("withSysfiles");
    QTest::addColumn<bool>("withDatabase");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("besideProgram");
    QTest::newRow("built: sysfiles with the database") << true << true << false << true;
    // A folder used once, then made read-only (a shared medium, another user's folder): its
    // students are in that database, not in a new one.
    QTest::newRow("sysfiles with the database, read-only") << true << true << true << true;
    QTest::newRow("sysfiles without the database") << true << false << false << false;
    QTest::newRow("sysfiles without the database, read-only") << true << false << true << false;
    QTest::newRow("installed: no sysfiles beside the program") << false << false << false << false;
}

void TestDatabaseLocation::chosenFolder()
{
    QFETCH(bool, withSysfiles);
    QFETCH(bool, withDatabase);
    QFETCH(bool, readOnly);
    QFETCH(bool, besideProgram);
    QTemporaryDir program;
    QTemporaryDir user;
    QVERIFY(program.isValid() && user.isValid());
    const QString folder = program.path() + QLatin1Char('/');
    if (withSysfiles)
        QVERIFY(QDir().mkpath(folder + QStringLiteral("sysfiles")));
    if (withDatabase)
        QVERIFY(TempAppFolder::makeDatabase(folder + QStringLiteral("sysfiles/dbase.kvq")));
    QStringList unwritable;
    if (readOnly) {
        unwritable << folder + QStringLiteral("sysfiles");
        if (withDatabase)
            unwritable << folder + QStringLiteral("sysfiles/dbase.kvq");
    }
    const UnwritableFiles locked(unwritable);
    if (!locked.isValid())
        QSKIP(qPrintable(locked.problem()));

    const DatabaseLocation location(folder, user.path());
    QCOMPARE(location.besideProgram(), besideProgram);
    QCOMPARE(location.databasePath(),
        besideProgram ? folder + QStringLiteral("sysfiles/dbase.kvq") : user.path() + QStringLiteral("/dbase.kvq"));
    QString error;
    QVERIFY2(location.prepare(QStringLiteral(VARNELLE_DBASE_SQL), &error), qPrintable(error));
    // Beside the program nothing is made; elsewhere the database is there now.
    QCOMPARE(QFileInfo::exists(user.path() + QStringLiteral("/dbase.kvq")), !besideProgram);
    QCOMPARE(QFileInfo::exists(folder + QStringLiteral("sysfiles/dbase.kvq")), withDatabase);
}

void TestDatabaseLocation::madeOnceFromTheScriptAndKept()
{
    QTemporaryDir program;
    QTemporaryDir keys;
    QTemporaryDir home;
    QVERIFY(program.isValid() && keys.isValid() && home.isValid());
    // The user's data folder need not be there yet.
    const QString user = home.path() + QStringLiteral("/share/varnelle-assistant");
    const DatabaseLocation location(program.path() + QLatin1Char('/'), user);
    QString error;
    QVERIFY2(location.prepare(QStringLiteral(VARNELLE_DBASE_SQL), &error), qPrintable(error));
    // Students' names and identity numbers: the user's alone.
    QCOMPARE(
        QFileInfo(location.databasePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    QVERIFY(QDir(user).entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden).isEmpty());

    PasswordVault vault(keys.path());
    StudentRecord student;
    student.name = QStringLiteral("王小明");
    student.loginUrl = QStringLiteral("http://www.varnelle.cn/");
    student.account = QStringLiteral("110101199001011234");
    student.password = QStringLiteral("secret");
    {
        Tdm_Dbase dbase(Tdm_Dbase::File {location.databasePath()}, vault);
        QVERIFY(dbase.readSoftFlag());
        QString homePage;
        QVERIFY(dbase.readMainURL(homePage));
        QCOMPARE(homePage, QStringLiteral("http://www.varnelle.cn/"));
        QVERIFY(dbase.insertStudent(student));
    }
    // The next start finds it and leaves it as it is.
    QVERIFY2(location.prepare(QStringLiteral(VARNELLE_DBASE_SQL), &error), qPrintable(error));
    Tdm_Dbase dbase(Tdm_Dbase::File {location.databasePath()}, vault);
    QStringList names;
    QVERIFY(dbase.listNames(names));
    QCOMPARE(names, QStringList {student.name});
}

void TestDatabaseLocation::noScriptMakesNothing()
{
    QTemporaryDir program;
    QTemporaryDir user;
    QTemporaryDir keys;
    QVERIFY(program.isValid() && user.isValid() && keys.isValid());
    const DatabaseLocation location(program.path() + QLatin1Char('/'), user.path());
    QString error;
    QVERIFY(!location.prepare(program.path() + QStringLiteral("/missing/dbase.sql"), &error));
    QVERIFY(error.contains(QStringLiteral("dbase.sql")));
    QVERIFY(QDir(user.path()).isEmpty());
    // The start-up check then finds no database, as for any database missing where it must be.
    PasswordVault vault(keys.path());
    Tdm_Dbase dbase(Tdm_Dbase::File {location.databasePath()}, vault);
    QVERIFY(!dbase.readSoftFlag());
}

QTEST_GUILESS_MAIN(TestDatabaseLocation)
#include "tst_databaselocation.moc"
