// The database: settings rows, students, password protection and two programs sharing the file.

#include "PipeRelease.h"
#include "TempAppFolder.h"
#include "UnwritableFiles.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Runs Tdm_Dbase against real SQLite files in temporary application folders and checks both what
// its calls report and what is left on disk. Tests build their own folder, key vault and store,
// then often look at the result by a second route: raw SQL, raw bytes, permission bits or a fresh
// store. The same executable also serves as the second program: main reads an environment variable
// and becomes a writer instead of running tests. Some tests change process-wide state such as the
// umask or the effective user, and scope guards put it back even when a check returns early. The
// metatype declaration lets ReadOutcome be a column in a test data table.
Q_DECLARE_METATYPE(Tdm_Dbase::ReadOutcome)
Q_DECLARE_METATYPE(Tdm_Dbase::WriteOutcome)


namespace {

StudentRecord student(const QString &name, const QString &password = QStringLiteral("pw-秘密-123"))
{
    // The braces fill StudentRecord by position and four of the values are strings, so a change in
    // the order of its fields would swap them silently. The 600 minutes are the baseline that
    // later checks look for after a refused change, and the default password mixes ASCII with
    // Chinese so that its encoding is exercised too.
    return {name, QStringLiteral("http://www.varnelle.cn/Space/Login.aspx"), QStringLiteral("110101199001011234"),
            password, 600};
}

// Every settings row as text, to see that an operation changed nothing else.
QStringList settingsDump(const TempAppFolder &folder)
{
    // Selecting rowid ahead of the star puts it at field 0 and the table's own columns from field
    // 1 on. The home page test counts fields that way, and the fixed row order lets two dumps be
    // compared index by index.
    QStringList rows;
    folder.execRaw(QStringLiteral("SELECT rowid, * FROM sysset ORDER BY rowid"), &rows);
    return rows;
}

// A second program writing students: started as a child process of this test.
int runWriter(const QString &appFolder, const QString &keyFolder, const QString &prefix, int count)
{
    PasswordVault vault(keyFolder);
    // Two writers compete for one write lock here, so the store gets a 30 second limit. The lock
    // test uses a store made without that argument and expects a blocked write to fail in under 5
    // seconds, which could turn ordinary waiting into failures here.
    Tdm_Dbase db(appFolder, vault, std::chrono::seconds(30));
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        StudentRecord s = student(QStringLiteral("%1-%2").arg(prefix).arg(i));
        if (!db.insertStudent(s))
            ++failures;
        // Change every other student right away, so inserts and updates of both programs interleave.
        if (i % 2 == 0) {
            // Student 4 ends with 704 minutes and student 3 keeps 600. The parent process
            // recomputes the same formula for its check, so both places must change together.
            s.minutesPerCourse = 700 + i;
            if (!db.updateStudent(s.name, s))
                ++failures;
        }
        // Listing after each round puts reads between the writes of both programs, so a read
        // refused because the other copy is writing counts as a failure as well.
        QStringList names;
        if (!db.listNames(names))
            ++failures;
    }
    // The count is reduced to 0 or 1 because an exit status carries only its low eight bits: 256
    // failures returned as they are would look like success.
    return failures == 0 ? 0 : 1;
}

// Shared by the child process that stores this student and the parent test that looks for it; both
// run the same executable, so the text cannot differ.
const QString kLastWritten = QStringLiteral("日志里的学员");

// The copy of the program that wrote last: stores a home page and a student, then ends normally
// (its log is folded into the database and removed) or is killed (the log and its index stay
// behind, holding the changes).
int runLastWriter(const QString &appFolder, const QString &keyFolder, const QString &home, bool killed)
{
    PasswordVault vault(keyFolder);
    Tdm_Dbase db(appFolder, vault);
    if (!db.saveMainURL(home) || !db.insertStudent(student(kLastWritten)))
        return 1;
    // _exit skips destructors, so the store never closes its connection and SQLite gets no chance
    // to fold in the log. The status is 0 on purpose: the parent accepts only a normal exit with
    // code 0, and a process ended by a signal would be taken for a failed writer.
    if (killed)
        ::_exit(0);
    // On this path the locals are destroyed on return, the store before the vault it was given,
    // and closing the last connection is what lets SQLite clear away the log.
    return 0;
}

// Runs this test program as a second program in the role named by the environment variable.
bool runAsSecondProgram(const QString &role, const QStringList &args)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The arguments travel as one newline-separated value that main splits again by position, so
    // an argument containing a newline would shift those after it. Using the environment keeps
    // them off the command line, which Qt Test parses for its own options.
    env.insert(role, args.join(QLatin1Char('\n')));
    child.setProcessEnvironment(env);
    // Whatever the child prints goes to the output of this test, which is the only hint at why a
    // child failed, since the caller just gets a bool.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    // A child that never started or runs past 60 seconds fails the first condition. The exit code
    // is looked at last because it means something only after a normal exit.
    return child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// The permission bits of a file in octal, "none" when it is not there.
QString modeOf(const QString &path)
{
    // Any failure of stat gives "none", not just a missing file. That is enough for the callers,
    // which compare with an exact mode such as "600".
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("none");
    // st_mode also holds the file type, which the mask 07777 removes. Base 8 without a leading
    // zero turns mode 0644 into "644", the form used in the test data.
    return QString::number(st.st_mode & 07777, 8);
}

// Root may write anything whatever the permission bits say. So that a test running as root sees
// what a user without write access sees, the folder is handed to "nobody" and the test acts as
// that user (effective ids only, so it can come back) until this object goes.
class AsPlainUser
{
public:
    explicit AsPlainUser(const QString &tree)
    {
        // Without root the permission bits already bind this process, so there is nothing to
        // switch and the object is valid at once.
        if (::geteuid() != 0) {
            m_valid = true;
            return;
        }
        // Set before anything can fail, so that the destructor also undoes a half-finished switch,
        // such as a changed group followed by a refused user change.
        m_wasRoot = true;
        const passwd *nobody = ::getpwnam("nobody");
        // Ownership has to move while the process is still root. On failure m_valid stays false
        // and the caller is expected to skip the test.
        if (!nobody || !chownTree(tree, nobody->pw_uid, nobody->pw_gid))
            return;
        // The group goes first: once the effective user is "nobody", the process no longer has the
        // right to change its group.
        m_valid = ::setegid(nobody->pw_gid) == 0 && ::seteuid(nobody->pw_uid) == 0;
    }
    // The way back runs in the opposite order, user before group, because setting the group to 0
    // needs root again. Regaining root works since the real user id was never changed.
    ~AsPlainUser()
    {
        // The rest of the run must not go on as another user.
        if (m_wasRoot && (::seteuid(0) != 0 || ::setegid(0) != 0))
            std::abort();
    }
    // A copy would switch back to root when it goes, while the first object is still meant to be
    // in force.
    AsPlainUser(const AsPlainUser &) = delete;
    AsPlainUser &operator=(const AsPlainUser &) = delete;

    bool isValid() const { return m_valid; }

private:
    static bool chownTree(const QString &root, uid_t uid, gid_t gid)
    {
        // lchown changes a symbolic link itself and not its target, so a link inside the tree
        // cannot hand over something outside it.
        const auto hand = [&](const QString &path) {
            return ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0;
        };
        bool ok = hand(root);
        // Hidden and System bring in dot files and broken links, which would otherwise stay with
        // root. NoDotAndDotDot matters more: with ".." in the listing, the folder above the tree
        // would change owner too.
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        // The call stands to the left of && so that it runs for every entry even after one has
        // failed; the other way round, the first failure would stop the handover.
        while (it.hasNext())
            ok = hand(it.next()) && ok;
        return ok;
    }

    bool m_wasRoot = false;
    bool m_valid = false;
};

// Another copy of the program in the middle of a write: holds the write lock until it goes.
class WriteLockHolder
{
public:
    explicit WriteLockHolder(const QString &databasePath)
        : m_name(QUuid::createUuid().toString())
    {
        // The random name keeps this connection apart from the store's own, since Qt's connection
        // names are shared by the whole process and adding a name twice replaces the earlier
        // connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(databasePath);
        // BEGIN IMMEDIATE takes SQLite's write lock at once, without having to change anything. In
        // write-ahead-log mode others can still read meanwhile, which the test using this class
        // relies on.
        m_locked = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~WriteLockHolder()
    {
        {
            // The handle lives in an inner block because removeDatabase expects that no
            // QSqlDatabase object for the name is still around. Passing false stops the lookup
            // from opening a connection that failed to open before.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            // Only a transaction that was really begun is rolled back; if the lock was refused
            // there is none.
            if (m_locked)
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    WriteLockHolder(const WriteLockHolder &) = delete;
    WriteLockHolder &operator=(const WriteLockHolder &) = delete;

    bool isLocked() const { return m_locked; }

private:
    QString m_name;
    // Stays false when the file could not be opened or the lock was not granted. Callers check it
    // first, as without the lock their writes would simply succeed and prove nothing.
    bool m_locked = false;
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared
// here. A slot ending in _data is no test itself: it fills the table for the slot of the same
// name, which then runs once per row.
class TestDbase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void settingsCheck_data();
    void settingsCheck();
    void missingFileIsNeverCreated();
    void homePageReadAndSave();
    void homePageWithFewRowsFails();
    void namesAreDataNeverSql();
    void keyOnNameRefusesDuplicates();
    void listKeepsInsertionOrder();
    void passwordNeverInTheClear();
    void legacyPlainPasswordIsProtectedOnNextWrite();
    void passwordOfAnotherKeyIsAnError();
    void twoProgramsWriteAtOnce();
    void notADatabaseIsLeftAsItIs_data();
    void notADatabaseIsLeftAsItIs();
    void readOnlyDatabaseIsRead_data();
    void readOnlyDatabaseIsRead();
    void fileThatCannotBeWrittenIsOnlyRead();
    void busyAtFirstUseStaysWritable();
    void readOutcomeSaysWhy_data();
    void readOutcomeSaysWhy();
    void keyThatIsNoFileIsUnreadable_data();
    void keyThatIsNoFileIsUnreadable();
    void writeGivesUpSoonWhileAnotherCopyWrites_data();
    void writeGivesUpSoonWhileAnotherCopyWrites();
    void databaseFilesArePrivate_data();
    void databaseFilesArePrivate();
    void everyPartWorksOverTheOneConnection_data();
    void everyPartWorksOverTheOneConnection();
};

void TestDbase::settingsCheck_data()
{
    // This holds SQL to run on a fresh database, with two exceptions: an empty string leaves the
    // database alone, and "#garbage" is a marker that makes the test overwrite the file.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("readable");
    QTest::newRow("as shipped") << QString() << true;
    QTest::newRow("settings table gone") << QStringLiteral("DROP TABLE sysset") << false;
    QTest::newRow("settings table empty") << QStringLiteral("DELETE FROM sysset") << false;
    QTest::newRow("not a database") << QStringLiteral("#garbage") << false;
}

void TestDbase::settingsCheck()
{
    QFETCH(QString, damage);
    QFETCH(bool, readable);
    TempAppFolder folder;
    QVERIFY(folder.isValid());
    if (damage == QLatin1String("#garbage")) {
        // The file object belongs to this branch, so it is flushed and closed before the store
        // opens the database. The content has no SQLite header, so no part of it can pass for a
        // database.
        QFile file(folder.databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(8192, 'x'));
    } else if (!damage.isEmpty()) {
        QVERIFY(folder.execRaw(damage));
    }
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    // The check needs more than a file that opens: a missing table and a table without rows both
    // have to give false.
    QCOMPARE(db.readSoftFlag(), readable);
}

void TestDbase::missingFileIsNeverCreated()
{
    TempAppFolder folder(false);
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    QVERIFY(!db.readSoftFlag());
    QStringList names;
    QVERIFY(!db.listNames(names));
    QVERIFY(!db.insertStudent(student(QStringLiteral("张三"))));
    // SQLite creates a missing file when it opens one by default, so each of the three failed
    // calls above could have left an empty database behind.
    QVERIFY(!QFile::exists(folder.databasePath()));
    // A write that cannot happen makes no key either.
    QVERIFY(!QFile::exists(vault.keyFilePath()));
    // Once the file is there (unpacked late), the same store object finds it.
    QVERIFY(TempAppFolder::makeDatabase(folder.databasePath()));
    // The earlier failures must not be remembered: the store has to try opening the file again on
    // a later call.
    QVERIFY(db.readSoftFlag());
}

void TestDbase::homePageReadAndSave()
{
    TempAppFolder folder;
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    QString home;
    QVERIFY(db.readMainURL(home));
    QCOMPARE(home, QStringLiteral("http://www.varnelle.cn/"));

    const QStringList before = settingsDump(folder);
    QCOMPARE(before.size(), 7);
    // Quotes, a semicolon and comment dashes would break a statement put together from text. The
    // address has no "|", because the dumped rows are split at that character below.
    const QString address = QStringLiteral("http://www.varnelle.cn.localhost:8080/index.aspx?a='1';--");
    QVERIFY(db.saveMainURL(address));
    QCOMPARE(home, QStringLiteral("http://www.varnelle.cn/")); // memory untouched
    const QStringList after = settingsDump(folder);
    QCOMPARE(after.size(), before.size());
    for (int row = 0; row < before.size(); ++row) {
        // Index 6 is the seventh row, the one holding the home page. The other rows must come back
        // identical, which catches an update with too wide a condition.
        if (row != 6) {
            QCOMPARE(after.at(row), before.at(row));
            continue;
        }
        // Field 0 is the rowid added by the dump, so field 7 is the seventh column of the table,
        // value5. Replacing just that field in the old row and comparing the whole line shows that
        // its neighbours kept their values.
        QStringList expected = before.at(row).split(QLatin1Char('|'));
        expected[7] = address;
        QCOMPARE(after.at(row), expected.join(QLatin1Char('|')));
    }
    QVERIFY(db.readMainURL(home));
    QCOMPARE(home, address);

    // An empty address reads back as an empty home page, successfully.
    QVERIFY(folder.execRaw(QStringLiteral("UPDATE sysset SET value5 = '' WHERE id = 7")));
    QVERIFY(db.readMainURL(home));
    QVERIFY(home.isEmpty());
}

void TestDbase::homePageWithFewRowsFails()
{
    TempAppFolder folder;
    // This removes the row with id 7 that holds the home page, but leaves others, so the settings
    // table is incomplete without being empty.
    QVERIFY(folder.execRaw(QStringLiteral("DELETE FROM sysset WHERE id > 5")));
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    // A value set beforehand shows whether a failed read leaves the caller's string alone.
    QString home = QStringLiteral("kept");
    QVERIFY(!db.readMainURL(home));
    QCOMPARE(home, QStringLiteral("kept"));
    // An UPDATE that matches no row is no error in SQL, so the store has to notice by itself that
    // nothing was changed.
    QVERIFY(!db.saveMainURL(QStringLiteral("http://x/")));
    // The general check still passes: it does not ask for the home page row, so a true result is
    // no promise that the home page can be read.
    QVERIFY(db.readSoftFlag());
}

void TestDbase::namesAreDataNeverSql()
{
    TempAppFolder folder;
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    const QStringList names = {
        QStringLiteral("O'Brien \"Bobby\""),
        QStringLiteral("x'; DROP TABLE xy; --"),
        QStringLiteral("SELECT * FROM sysset WHERE 1=1 OR '1'='1'"),
        QStringLiteral("李四;DELETE FROM xy"),
    };
    // The same text is also the password, so it takes the path through protection and back as well
    // as the one through the name column.
    for (const QString &name : names)
        QVERIFY2(db.insertStudent(student(name, name)), qPrintable(name));
    QStringList listed;
    QVERIFY(db.listNames(listed));
    QCOMPARE(listed, names);
    for (const QString &name : names) {
        // Starts as the opposite of what is expected, so that only the call can make the next
        // check pass. The lookup of an absent name below starts with true for the same reason.
        bool exists = false;
        QVERIFY(db.nameExists(name, exists));
        QVERIFY(exists);
        StudentRecord read;
        QVERIFY(db.readStudent(name, read));
        QCOMPARE(read.name, name);
        QCOMPARE(read.password, name);
    }
    bool exists = true;
    // Pasted between quotes, this would turn the condition into name = 'x' OR '1'='1', which holds
    // for every row. Bound as a value it is just a name nobody has.
    QVERIFY(db.nameExists(QStringLiteral("x' OR '1'='1"), exists));
    QVERIFY(!exists);
    // Deletes the name containing DROP TABLE. Four students were added and three must remain, so a
    // delete that reached more rows, or lost the table, would show.
    QVERIFY(db.deleteStudent(names.at(1)));
    listed.clear();
    QVERIFY(db.listNames(listed));
    QCOMPARE(listed.size(), 3);
    QVERIFY(!listed.contains(names.at(1)));
    QVERIFY(db.readSoftFlag());
}

void TestDbase::keyOnNameRefusesDuplicates()
{
    TempAppFolder folder;
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    QVERIFY(db.insertStudent(student(QStringLiteral("张三"))));
    QVERIFY(db.insertStudent(student(QStringLiteral("李四"))));
    QVERIFY(!db.insertStudent(student(QStringLiteral("张三"))));

    // Renaming onto a taken name is refused and changes nothing.
    StudentRecord renamed = student(QStringLiteral("张三"), QStringLiteral("new"));
    // Both the minutes and the password differ from what is stored, so even a partly applied
    // update would be seen in one of the two reads below.
    renamed.minutesPerCourse = 42;
    QVERIFY(!db.updateStudent(QStringLiteral("李四"), renamed));
    StudentRecord read;
    QVERIFY(db.readStudent(QStringLiteral("李四"), read));
    QCOMPARE(read.minutesPerCourse, 600);
    QVERIFY(db.readStudent(QStringLiteral("张三"), read));
    QCOMPARE(read.password, QStringLiteral("pw-秘密-123"));

    // An update of a student who is not there is a failure, not a silent success.
    QVERIFY(!db.updateStudent(QStringLiteral("王五"), student(QStringLiteral("王五"))));
    // The refused update must not have added the student either, as an insert-or-replace statement
    // would.
    QVERIFY(!db.readStudent(QStringLiteral("王五"), read));
}

void TestDbase::listKeepsInsertionOrder()
{
    TempAppFolder folder;
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    // The order is deliberately not sorted: by code point it would be Anna, Bob, 赵, 钱, so a list
    // ordered by name cannot pass.
    const QStringList names = {QStringLiteral("赵"), QStringLiteral("Anna"), QStringLiteral("钱"), QStringLiteral("Bob")};
    for (const QString &n : names)
        QVERIFY(db.insertStudent(student(n)));
    // A renamed student keeps its place.
    StudentRecord s = student(QStringLiteral("Zed"));
    // Changing the row in place keeps its position. A delete followed by an insert would move Zed
    // to the end and give 赵, 钱, Bob, Zed.
    QVERIFY(db.updateStudent(QStringLiteral("Anna"), s));
    QStringList listed;
    QVERIFY(db.listNames(listed));
    QCOMPARE(listed, (QStringList{QStringLiteral("赵"), QStringLiteral("Zed"), QStringLiteral("钱"), QStringLiteral("Bob")}));
}

void TestDbase::passwordNeverInTheClear()
{
    TempAppFolder folder;
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    const QString password = QStringLiteral("Zq7-unique-pass-密码");
    QVERIFY(db.insertStudent(student(QStringLiteral("张三"), password)));
    // The new password is the old one with "2" appended, so one search for the old text finds
    // either of them in the file.
    StudentRecord changed = student(QStringLiteral("张三"), password + QStringLiteral("2"));
    QVERIFY(db.updateStudent(QStringLiteral("张三"), changed));
    const QByteArray bytes = folder.rawBytes();
    // Searching an empty array finds nothing, so without this check a failed read of the file
    // would let the next ones pass.
    QVERIFY(!bytes.isEmpty());
    QVERIFY(!bytes.contains(password.toUtf8()));
    // Nor in the UTF-16 form an old store might have used.
    QVERIFY(!bytes.contains(QByteArray(reinterpret_cast<const char *>(password.utf16()), password.size() * 2)));
    StudentRecord read;
    QVERIFY(db.readStudent(QStringLiteral("张三"), read));
    QCOMPARE(read.password, password + QStringLiteral("2"));

    // The key file is private to the user.
    QFile key(vault.keyFilePath());
    QVERIFY(key.exists());
    QCOMPARE(key.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    QCOMPARE(key.size(), 32);
}

void TestDbase::legacyPlainPasswordIsProtectedOnNextWrite()
{
    TempAppFolder folder;
    // The row goes in by raw SQL, past the store, so the password column holds bare text. It lacks
    // the "vkp1:" start that protected values carry in the damaged-value tests.
    QVERIFY(folder.execRaw(QStringLiteral(
        "INSERT INTO xy VALUES ('老学员', 'http://www.varnelle.cn/Space/Login.aspx', '123', 'plain-old-pw', 900)")));
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    StudentRecord read;
    QVERIFY(db.readStudent(QStringLiteral("老学员"), read));
    QCOMPARE(read.password, QStringLiteral("plain-old-pw"));
    QCOMPARE(read.minutesPerCourse, 900);
    // Writing the record back unchanged is enough; protection does not depend on the password
    // being a new one.
    QVERIFY(db.updateStudent(read.name, read));
    // The raw file is searched because SQLite can leave replaced content in the unused space of a
    // page, where a query would no longer show it.
    QVERIFY(!folder.rawBytes().contains("plain-old-pw"));
    StudentRecord again;
    QVERIFY(db.readStudent(QStringLiteral("老学员"), again));
    QCOMPARE(again.password, QStringLiteral("plain-old-pw"));
}

void TestDbase::passwordOfAnotherKeyIsAnError()
{
    TempAppFolder folder;
    {
        // The inner block ends the first store and vault before the second pair opens the same
        // file, so nothing held in memory can help the stranger.
        PasswordVault vault(folder.keyFolder());
        Tdm_Dbase db(folder.path(), vault);
        QVERIFY(db.insertStudent(student(QStringLiteral("张三"))));
    }
    // Another user account (another key) cannot open it; the read fails instead of yielding ciphertext.
    PasswordVault stranger(folder.path() + QStringLiteral("other-keys"));
    Tdm_Dbase db(folder.path(), stranger);
    StudentRecord read;
    QVERIFY(!db.readStudent(QStringLiteral("张三"), read));
    // The record was new before the call, so an empty password here means that the stored form was
    // not handed out.
    QVERIFY(read.password.isEmpty());
    // A damaged protected value fails the same way.
    QVERIFY(folder.execRaw(QStringLiteral("UPDATE xy SET \"学员密码\" = 'vkp1:AAAA' ")));
    // This vault has the right key, so the failure that follows can come only from the damaged
    // value.
    PasswordVault owner(folder.keyFolder());
    Tdm_Dbase ownDb(folder.path(), owner);
    QVERIFY(!ownDb.readStudent(QStringLiteral("张三"), read));
    // Names are still listed: only the unreadable password fails.
    QStringList names;
    QVERIFY(ownDb.listNames(names));
    QCOMPARE(names, QStringList{QStringLiteral("张三")});
}

void TestDbase::twoProgramsWriteAtOnce()
{
    TempAppFolder folder;
    const int perWriter = 150;
    QList<QProcess *> writers;
    // Different prefixes keep the two sets of names apart, so neither child runs into the refusal
    // of duplicates and 2 * 150 = 300 students must exist in the end.
    for (const char *prefix : {"甲", "乙"}) {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The order is the one main passes on to runWriter: application folder, key folder,
        // prefix, count.
        env.insert(QStringLiteral("VARNELLE_STORE_WRITER"),
                   QStringList{folder.path(), folder.keyFolder(), QString::fromUtf8(prefix), QString::number(perWriter)}
                       .join(QLatin1Char('\n')));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(), {});
        writers << p;
    }
    // Waiting starts only after both children are running. Waiting inside the first loop would run
    // them one after the other, and nothing would overlap.
    for (QProcess *p : writers) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    QStringList names;
    QVERIFY(db.listNames(names));
    QCOMPARE(names.size(), 2 * perWriter);
    for (const char *prefix : {"甲", "乙"}) {
        for (int i = 0; i < perWriter; ++i) {
            StudentRecord read;
            const QString name = QStringLiteral("%1-%2").arg(QString::fromUtf8(prefix)).arg(i);
            QVERIFY2(db.readStudent(name, read), qPrintable(name));
            // Checks that no update was lost: for i = 4 the child wrote 600 first and then 704,
            // while i = 5 was never changed and stays at 600.
            QCOMPARE(read.minutesPerCourse, i % 2 == 0 ? 700 + i : 600);
            // Both children write with the same key folder. Had they ended up with different keys,
            // the passwords of one of them could not be read here.
            QCOMPARE(read.password, QStringLiteral("pw-秘密-123"));
        }
    }
}

void TestDbase::notADatabaseIsLeftAsItIs_data()
{
    QTest::addColumn<QByteArray>("content");
    // SQLite takes a file of zero length for a valid empty database and would write into it, so
    // the store has to turn it down by itself.
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("a line of text") << QByteArray("dbase\n");
    // The text has 15 characters; the length 16 takes in the terminating zero, which completes the
    // mark at the start of an SQLite file. The rest of the header is missing, so a check of that
    // mark alone would be fooled.
    QTest::newRow("header only") << QByteArray("SQLite format 3", 16);
}

void TestDbase::notADatabaseIsLeftAsItIs()
{
    QFETCH(QByteArray, content);
    TempAppFolder folder(false);
    QVERIFY(folder.isValid());
    {
        QFile file(folder.databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    // The name is appended without a separator, which works only because the folder path ends in a
    // slash.
    const QDir sysfiles(folder.path() + QStringLiteral("sysfiles"));
    // The listing includes hidden files and must match exactly, so a log, index or journal beside
    // the database would be noticed.
    const QStringList onlyTheFile{QStringLiteral("dbase.kvq")};
    PasswordVault vault(folder.keyFolder());
    {
        // Reads and writes are both tried, since either kind might be the one that creates or
        // converts something.
        Tdm_Dbase db(folder.path(), vault);
        QVERIFY(!db.readSoftFlag());
        QString home;
        QVERIFY(!db.readMainURL(home));
        QStringList names;
        QVERIFY(!db.listNames(names));
        QVERIFY(!db.saveMainURL(QStringLiteral("http://x/")));
        QVERIFY(!db.insertStudent(student(QStringLiteral("张三"))));
        // Nothing beside it either, not even while the store is still there.
        QCOMPARE(sysfiles.entryList(QDir::Files | QDir::Hidden), onlyTheFile);
    }
    QCOMPARE(sysfiles.entryList(QDir::Files | QDir::Hidden), onlyTheFile);
    QFile file(folder.databasePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void TestDbase::readOnlyDatabaseIsRead_data()
{
    // The columns combine freely because SQLite needs more than the database to read in
    // write-ahead-log mode. A log with content is read through its index, and where that index is
    // gone it has to be rebuilt, which a user without write access cannot do.
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<bool>("filesWritable");
    QTest::addColumn<bool>("writerKilled");
    QTest::addColumn<bool>("indexRemoved");
    QTest::addColumn<bool>("readable");
    QTest::newRow("folder read-only") << false << true << false << false << true;
    QTest::newRow("file read-only") << true << false << false << false << true;
    QTest::newRow("folder and file read-only") << false << false << false << false << true;
    QTest::newRow("read-only, log of a killed copy") << false << false << true << false << true;
    // Reading past the log would show the data as it was before the killed copy's changes.
    QTest::newRow("read-only, log of a killed copy without its index") << false << false << true << true << false;
}

void TestDbase::readOnlyDatabaseIsRead()
{
    QFETCH(bool, folderWritable);
    QFETCH(bool, filesWritable);
    QFETCH(bool, writerKilled);
    QFETCH(bool, indexRemoved);
    QFETCH(bool, readable);
    TempAppFolder folder;
    QVERIFY(folder.isValid());
    const QString home = QStringLiteral("http://www.varnelle.cn.localhost/written-last");
    // A real second process is needed, because a connection abandoned inside this one could not
    // leave the files as a killed program does.
    QVERIFY(runAsSecondProgram(QStringLiteral("VARNELLE_STORE_LAST_WRITER"),
                               {folder.path(), folder.keyFolder(), home,
                                writerKilled ? QStringLiteral("killed") : QStringLiteral("ended")}));
    // QFileInfo reports size 0 for a file that is not there, so the comparison below covers both a
    // removed log and an empty one.
    const QString log = folder.databasePath() + QStringLiteral("-wal");
    const QString index = folder.databasePath() + QStringLiteral("-shm");
    // Only a killed copy leaves its changes in the log.
    QCOMPARE(QFileInfo(log).size() > 0, writerKilled);
    if (indexRemoved)
        QVERIFY(QFile::remove(index));

    const QString sysfiles = folder.path() + QStringLiteral("sysfiles");
    // Without write permission on the folder its files could not be deleted afterwards. The guard
    // is declared before the user switch and therefore runs after it has been undone, and it also
    // runs when a check fails or the test is skipped.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(sysfiles, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (!filesWritable) {
        // The log and index exist only in some rows, so each file is looked for first. Only the
        // owner's read bit remains, so whoever reads must own the file.
        for (const QString &file : {folder.databasePath(), log, index}) {
            if (QFile::exists(file))
                QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
        }
    }
    // The execute bit stays on because without it no file inside the folder could be reached at
    // all.
    if (!folderWritable)
        QVERIFY(QFile::setPermissions(sysfiles, QFile::ReadOwner | QFile::ExeOwner));
    // Comes after the permission changes and before the store is made. Changing the owner keeps
    // these mode bits, so "nobody" then owns files it may read but not write.
    AsPlainUser user(folder.path());
    if (!user.isValid())
        QSKIP("Running as root, and cannot act as a user without write access here.");

    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    QCOMPARE(db.readSoftFlag(), readable);
    QString readHome;
    QCOMPARE(db.readMainURL(readHome), readable);
    QStringList names;
    QCOMPARE(db.listNames(names), readable);
    // In this row the three failed reads are the whole result; there is no data to compare and the
    // write checks need a readable student.
    if (!readable)
        return;
    QCOMPARE(readHome, home);
    QCOMPARE(names, QStringList{kLastWritten});
    bool exists = false;
    QVERIFY(db.nameExists(kLastWritten, exists));
    QVERIFY(exists);
    StudentRecord read;
    QVERIFY(db.readStudent(kLastWritten, read));
    QCOMPARE(read.password, student(kLastWritten).password);

    // Writes fail, and change nothing.
    QVERIFY(!db.saveMainURL(QStringLiteral("http://x/")));
    QVERIFY(!db.insertStudent(student(QStringLiteral("新学员"))));
    // Starting from the stored record makes the minutes the only difference, so the value 600 at
    // the end proves that the update had no effect.
    StudentRecord changed = read;
    changed.minutesPerCourse = 42;
    QVERIFY(!db.updateStudent(kLastWritten, changed));
    QVERIFY(!db.deleteStudent(kLastWritten));
    QVERIFY(db.readMainURL(readHome));
    QCOMPARE(readHome, home);
    names.clear();
    QVERIFY(db.listNames(names));
    QCOMPARE(names, QStringList{kLastWritten});
    QVERIFY(db.readStudent(kLastWritten, read));
    QCOMPARE(read.minutesPerCourse, 600);
}

// Whoever runs the test, root included: the file itself refuses to be written (SQLite would
// otherwise fall back to reading it on its own, and the store take it for a writable one).
void TestDbase::fileThatCannotBeWrittenIsOnlyRead()
{
    TempAppFolder folder;
    QVERIFY(folder.isValid());
    const QString name = QStringLiteral("李四");
    {
        PasswordVault vault(folder.keyFolder());
        Tdm_Dbase db(folder.path(), vault);
        QVERIFY(db.insertStudent(student(name)));
    }
    QFile file(folder.databasePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Taken after the first store has gone, since closing the last connection folds the log into
    // the file and changes its bytes.
    const QByteArray before = file.readAll();
    file.close();
    const UnwritableFiles locked({folder.databasePath()});
    if (!locked.isValid())
        QSKIP(qPrintable(locked.problem()));

    // Another user's key folder, empty: a write that cannot happen makes no key in it.
    QTemporaryDir otherKeys;
    QVERIFY(otherKeys.isValid());
    PasswordVault vault(otherKeys.path());
    Tdm_Dbase db(folder.path(), vault);
    // Reading the settings and the names must work although the key folder is empty: no password
    // is involved.
    QVERIFY(db.readSoftFlag());
    QStringList names;
    QVERIFY(db.listNames(names));
    QCOMPARE(names, QStringList {name});
    QVERIFY(!db.insertStudent(student(QStringLiteral("新学员"))));
    QVERIFY(!QFile::exists(vault.keyFilePath()));
    QVERIFY(!db.saveMainURL(QStringLiteral("http://x/")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Comparing every byte also catches changes that leave the data alone, such as a rewritten
    // header.
    QCOMPARE(file.readAll(), before);
}

void TestDbase::busyAtFirstUseStaysWritable()
{
    TempAppFolder folder;
    QVERIFY(folder.isValid());
    PasswordVault vault(folder.keyFolder());
    {
        Tdm_Dbase first(folder.path(), vault); // leaves the file in write-ahead-log mode
        QVERIFY(first.readSoftFlag());
    }
    // This store has not touched the file yet, so its very first use falls into the time when the
    // other copy holds the lock.
    Tdm_Dbase db(folder.path(), vault);
    {
        // Another copy holding the whole file: no one else may even read until it lets go.
        const QString name = QUuid::createUuid().toString();
        // Declared before the connection handle and so run after that handle is gone, as
        // removeDatabase requires.
        const auto remove = qScopeGuard([&] { QSqlDatabase::removeDatabase(name); });
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(folder.databasePath());
        QVERIFY(other.open());
        {
            // The query has its own block so that its statement is finished before the connection
            // is closed.
            QSqlQuery query(other);
            QVERIFY(query.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
            QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM sysset")));
        }
        QVERIFY(!db.readSoftFlag());
        other.close();
    }
    // The busy file was not taken for one this user may only read.
    QVERIFY(db.readSoftFlag());
    // The write is the real proof. A store that had settled for read-only access would still pass
    // the read just above.
    QVERIFY(db.saveMainURL(QStringLiteral("http://www.varnelle.cn.localhost/")));
}

void TestDbase::readOutcomeSaysWhy_data()
{
    QTest::addColumn<QString>("stored");   // how 张三's password is stored: protected, plain, damaged
    QTest::addColumn<QString>("readerKey"); // the key the reading program has: own, missing, other
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("databaseGone");
    QTest::addColumn<Tdm_Dbase::ReadOutcome>("outcome");
    using R = Tdm_Dbase::ReadOutcome;
    const auto text = [](const char *latin1) { return QString::fromLatin1(latin1); };
    const QString present = QStringLiteral("张三");
    const QString absent = QStringLiteral("王五");
    QTest::newRow("read") << text("protected") << text("own") << present << false << R::Read;
    QTest::newRow("no such student") << text("protected") << text("own") << absent << false << R::NoSuchStudent;
    // The row is looked up before the key matters, so an absent name gives the same answer with or
    // without a key.
    QTest::newRow("no such student, no key") << text("protected") << text("missing") << absent << false
                                             << R::NoSuchStudent;
    QTest::newRow("key file missing") << text("protected") << text("missing") << present << false
                                      << R::PasswordUnreadable;
    QTest::newRow("key of another user") << text("protected") << text("other") << present << false
                                         << R::PasswordUnreadable;
    QTest::newRow("damaged password") << text("damaged") << text("own") << present << false << R::PasswordUnreadable;
    // A password stored as bare text needs no key, so a missing key file is no reason to fail.
    QTest::newRow("plain password, no key") << text("plain") << text("missing") << present << false << R::Read;
    QTest::newRow("database gone") << text("protected") << text("own") << present << true << R::StoreFailed;
}

void TestDbase::readOutcomeSaysWhy()
{
    QFETCH(QString, stored);
    QFETCH(QString, readerKey);
    QFETCH(QString, name);
    QFETCH(bool, databaseGone);
    QFETCH(Tdm_Dbase::ReadOutcome, outcome);
    TempAppFolder folder;
    QVERIFY(folder.isValid());
    const QString password = QStringLiteral("pw-秘密-123");
    if (stored == QLatin1String("plain")) {
        QVERIFY(folder.execRaw(QStringLiteral(
            "INSERT INTO xy VALUES ('张三', 'http://www.varnelle.cn/Space/Login.aspx', '123', '%1', 600)").arg(password)));
    } else {
        // Both "protected" and "damaged" start from a student written by the store, which also
        // makes the key. The damaged case then overwrites the stored value.
        PasswordVault writer(folder.keyFolder());
        Tdm_Dbase db(folder.path(), writer);
        QVERIFY(db.insertStudent(student(QStringLiteral("张三"), password)));
    }
    if (stored == QLatin1String("damaged"))
        QVERIFY(folder.execRaw(QStringLiteral("UPDATE xy SET \"学员密码\" = 'vkp1:AAAA'")));
    // Done after the writer has stored its student, so the password stays protected by a key that
    // no longer exists anywhere.
    if (readerKey == QLatin1String("missing") && QFile::exists(folder.keyFolder()))
        QVERIFY(QDir(folder.keyFolder()).removeRecursively());
    if (databaseGone)
        QVERIFY(QFile::remove(folder.databasePath()));

    const QString keyFolder = readerKey == QLatin1String("other") ? folder.path() + QStringLiteral("other-keys")
                                                                   : folder.keyFolder();
    PasswordVault vault(keyFolder);
    // The state is noted instead of assumed, because it differs by row: with "own" the key is
    // there after a protected write, with "missing" or "other" it is not. The last checks compare
    // against these two values.
    const bool keyFolderWasThere = QFile::exists(keyFolder);
    const bool keyWasThere = QFile::exists(vault.keyFilePath());
    Tdm_Dbase db(folder.path(), vault);
    StudentRecord read;
    read.password = QStringLiteral("untouched");
    // Anything but the expected outcome, so that only the read can make it right.
    Tdm_Dbase::ReadOutcome got = outcome == Tdm_Dbase::ReadOutcome::Read ? Tdm_Dbase::ReadOutcome::StoreFailed
                                                                         : Tdm_Dbase::ReadOutcome::Read;
    QCOMPARE(db.readStudent(name, read, &got), outcome == Tdm_Dbase::ReadOutcome::Read);
    QCOMPARE(got, outcome);
    QCOMPARE(read.password, outcome == Tdm_Dbase::ReadOutcome::Read ? password : QStringLiteral("untouched"));

    // For editing, a row whose password cannot be opened still gives its other columns, and an
    // empty password in place of the stored form.
    StudentRecord edited;
    edited.account = QStringLiteral("untouched");
    edited.password = QStringLiteral("untouched");
    Tdm_Dbase::ReadOutcome editOutcome = Tdm_Dbase::ReadOutcome::Read;
    // Two outcomes fill the record for editing, while readStudent fills it for Read alone. With no
    // such student or a failed store the record stays as the caller had it.
    const bool filled = outcome == Tdm_Dbase::ReadOutcome::Read || outcome == Tdm_Dbase::ReadOutcome::PasswordUnreadable;
    QCOMPARE(db.readStudentForEditing(name, edited, editOutcome), filled);
    QCOMPARE(editOutcome, outcome);
    // The row inserted by raw SQL has the account 123, while the students written through the
    // store have the one from the helper.
    const QString account = stored == QLatin1String("plain") ? QStringLiteral("123") : student(name).account;
    QCOMPARE(edited.account, filled ? account : QStringLiteral("untouched"));
    // Three cases: the real password after a full read, an empty one when only the password
    // failed, and the caller's own value when no row was delivered.
    QCOMPARE(edited.password, outcome == Tdm_Dbase::ReadOutcome::Read ? password
                              : filled                                 ? QString()
                                                                       : QStringLiteral("untouched"));
    // A read never makes a key.
    QCOMPARE(QFile::exists(keyFolder), keyFolderWasThere);
    QCOMPARE(QFile::exists(vault.keyFilePath()), keyWasThere);
}

void TestDbase::keyThatIsNoFileIsUnreadable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << QStringLiteral("pipe");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("device") << QStringLiteral("device");
}

// Something that is not a regular file in the key's place (a pipe nobody writes to, a folder, a
// device) is a key that cannot be read: reading and writing a password end with that outcome and
// nothing waits on it; the database and the thing in the key's place stay as they are.
void TestDbase::keyThatIsNoFileIsUnreadable()
{
    QFETCH(QString, kind);
    TempAppFolder folder;
    QVERIFY(folder.isValid());
    {
        // The student is stored with a working key first. That gives the later read a protected
        // password to fail on, and creates the key file that is then replaced.
        PasswordVault vault(folder.keyFolder());
        Tdm_Dbase db(folder.path(), vault);
        QVERIFY(db.insertStudent(student(QStringLiteral("张三"))));
    }
    // A vault made just to learn the path of the key file; the path depends only on the key folder
    // given to it.
    const QString keyFile = PasswordVault(folder.keyFolder()).keyFilePath();
    QVERIFY(QFile::remove(keyFile));
    // Each kind goes wrong in its own way when opened like a file. Opening a pipe for reading
    // blocks until someone writes, a folder opens but cannot be read, and /dev/zero delivers as
    // many zero bytes as asked for, so counting the bytes read would not expose it.
    if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(keyFile).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(keyFile));
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), keyFile));
    QStringList before;
    QVERIFY(folder.execRaw(QStringLiteral("SELECT * FROM xy ORDER BY rowid"), &before));

    PipeRelease release(keyFile);
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    StudentRecord read;
    // The outcomes start at their success value, so a call that fails without setting them is
    // caught.
    Tdm_Dbase::ReadOutcome outcome = Tdm_Dbase::ReadOutcome::Read;
    QVERIFY(!db.readStudent(QStringLiteral("张三"), read, &outcome));
    QCOMPARE(outcome, Tdm_Dbase::ReadOutcome::PasswordUnreadable);
    Tdm_Dbase::WriteOutcome written = Tdm_Dbase::WriteOutcome::Written;
    QVERIFY(!db.updateStudent(QStringLiteral("张三"), student(QStringLiteral("张三"), QStringLiteral("new")), &written));
    QCOMPARE(written, Tdm_Dbase::WriteOutcome::PasswordKeyUnreadable);
    // Reset between the two writes; otherwise the value left by the update would satisfy the check
    // after the insert.
    written = Tdm_Dbase::WriteOutcome::Written;
    QVERIFY(!db.insertStudent(student(QStringLiteral("李四")), &written));
    QCOMPARE(written, Tdm_Dbase::WriteOutcome::PasswordKeyUnreadable);
    // Stopped only after all three password operations, so one check covers waiting in any of
    // them.
    QVERIFY2(!release.stop(), "a password operation waited on the key's place");

    QStringList after;
    QVERIFY(folder.execRaw(QStringLiteral("SELECT * FROM xy ORDER BY rowid"), &after));
    QCOMPARE(after, before);
    const QFileInfo place(keyFile);
    // QFileInfo follows the link, so the device case is judged by /dev/zero itself, which exists
    // and is not a regular file. A store that had replaced the thing with a new key would fail
    // here.
    QVERIFY(place.exists() && !place.isFile());
    QCOMPARE(place.isDir(), kind == QLatin1String("folder"));
}

void TestDbase::writeGivesUpSoonWhileAnotherCopyWrites_data()
{
    // The text picks the branch in the test below and must match it exactly, because any unknown
    // name ends in the delete at the bottom.
    QTest::addColumn<QString>("write");
    QTest::newRow("home page") << QStringLiteral("home page");
    QTest::newRow("add student") << QStringLiteral("add student");
    QTest::newRow("change student") << QStringLiteral("change student");
    QTest::newRow("delete student") << QStringLiteral("delete student");
    QTest::newRow("push settings") << QStringLiteral("push settings");
    QTest::newRow("push message") << QStringLiteral("push message");
    QTest::newRow("kept queue") << QStringLiteral("kept queue");
}

void TestDbase::writeGivesUpSoonWhileAnotherCopyWrites()
{
    QFETCH(QString, write);
    TempAppFolder folder;
    QVERIFY(folder.isValid());
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault); // as the program makes it
    const QString name = QStringLiteral("张三");
    // Adds the student that the change and delete cases work on, and lets the store open the
    // database before the lock is taken.
    QVERIFY(db.insertStudent(student(name)));
    // Wrapped in a lambda because the same write is run twice: once against the lock, where it
    // must fail, and once after the lock has gone, where it must succeed.
    const auto doWrite = [&] {
        if (write == QLatin1String("home page"))
            return db.saveMainURL(QStringLiteral("http://www.varnelle.cn.localhost/"));
        if (write == QLatin1String("add student"))
            return db.insertStudent(student(QStringLiteral("李四")));
        if (write == QLatin1String("change student")) {
            StudentRecord changed = student(name);
            changed.minutesPerCourse = 42;
            return db.updateStudent(name, changed);
        }
        if (write == QLatin1String("push settings"))
            return db.push().savePushSettings(PushSettings {});
        if (write == QLatin1String("push message")) {
            qint64 id = 0;
            return db.push().queuePush(QStringLiteral("消息"), 10, id);
        }
        if (write == QLatin1String("kept queue"))
            return db.keptQueue().saveKeptQueue(KeptQueue {});
        return db.deleteStudent(name);
    };
    {
        // The holder exists only within this block; its destructor rolls back and frees the lock
        // before the second attempt.
        WriteLockHolder other(folder.databasePath());
        QVERIFY(other.isLocked());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!doWrite());
        const qint64 waited = clock.elapsed();
        // The window stands still while the write waits; a loaded machine may add a little.
        QVERIFY2(waited < 5000, qPrintable(QStringLiteral("waited %1 ms").arg(waited)));
        // Reads go on meanwhile.
        QVERIFY(db.readSoftFlag());
        QStringList names;
        QVERIFY(db.listNames(names));
        QCOMPARE(names, QStringList{name});
        StudentRecord read;
        QVERIFY(db.readStudent(name, read));
        // The reader sees the last committed state, so in the "change student" case the minutes
        // must still be 600 and not 42.
        QCOMPARE(read.minutesPerCourse, 600);
    }
    // Once the other copy is done, the same write goes through: the failed one left nothing open.
    QVERIFY(doWrite());
}

void TestDbase::databaseFilesArePrivate_data()
{
    QTest::addColumn<int>("existingMode"); // of a database file already there; 0: the build makes it
    QTest::addColumn<QString>("mode");
    QTest::newRow("made by the build") << 0 << QStringLiteral("600");
    // The user's own file keeps what the user gave it.
    QTest::newRow("already there, readable by all") << 0644 << QStringLiteral("644");
}

void TestDbase::databaseFilesArePrivate()
{
    QFETCH(int, existingMode);
    QFETCH(QString, mode);
    // The usual mask, which leaves files readable by all unless made otherwise.
    const mode_t oldMask = ::umask(022);
    // With mask 022 a file created with mode 0666 ends up as 0644, so 600 in the first row can
    // come only from code that asks for it. The mask belongs to the whole process, which is why
    // the guard puts it back even after a failed check.
    const auto restoreMask = qScopeGuard([&] { ::umask(oldMask); });
    TempAppFolder folder(false);
    QVERIFY(folder.isValid());
    const QString path = folder.databasePath();
    QByteArray before;
    if (existingMode != 0) {
        // The file is made under another name and then moved into place. Renaming keeps its mode
        // and content, so the database path is already taken when makeDatabase is called for it.
        const QString made = folder.path() + QStringLiteral("made.kvq");
        QVERIFY(TempAppFolder::makeDatabase(made));
        // chmod is not affected by the umask, so the file gets exactly the mode of the data row.
        QVERIFY(::chmod(QFile::encodeName(made).constData(), static_cast<mode_t>(existingMode)) == 0);
        QVERIFY(QFile::rename(made, path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        before = file.readAll();
    }
    QVERIFY(TempAppFolder::makeDatabase(path));
    QCOMPARE(modeOf(path), mode);
    // Empty only in the row where no file existed before. In the other, makeDatabase must have
    // left the existing file alone, content included.
    if (!before.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // The log and its index, made by the program beside the database, hold the same data.
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    QVERIFY(db.insertStudent(student(QStringLiteral("张三"))));
    // SQLite gives the log and index the permissions of the database file. They have to be checked
    // while the store is open, since closing the last connection removes them.
    QCOMPARE(modeOf(path + QStringLiteral("-wal")), mode);
    QCOMPARE(modeOf(path + QStringLiteral("-shm")), mode);
    QCOMPARE(modeOf(path), mode);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The writer roles are decided before Qt Test starts. A child returns from its role and never
    // reaches the tests, so it cannot start children of its own.
    const QByteArray writer = qgetenv("VARNELLE_STORE_WRITER");
    if (!writer.isEmpty()) {
        const QStringList parts = QString::fromUtf8(writer).split(QLatin1Char('\n'));
        return runWriter(parts.at(0), parts.at(1), parts.at(2), parts.at(3).toInt());
    }
    const QByteArray lastWriter = qgetenv("VARNELLE_STORE_LAST_WRITER");
    if (!lastWriter.isEmpty()) {
        const QStringList parts = QString::fromUtf8(lastWriter).split(QLatin1Char('\n'));
        // Only the exact word "killed" selects the abrupt end; with anything else the writer ends
        // normally.
        return runLastWriter(parts.at(0), parts.at(1), parts.at(2), parts.at(3) == QLatin1String("killed"));
    }
    TestDbase tc;
    return QTest::qExec(&tc, argc, argv);
}

void TestDbase::everyPartWorksOverTheOneConnection_data()
{
    // Each row gives another part the first access, because that is the one that opens the file
    // and has to add the missing tables.
    QTest::addColumn<QString>("first"); // the part of the store used first
    QTest::newRow("students") << QStringLiteral("students");
    QTest::newRow("push settings") << QStringLiteral("push settings");
    QTest::newRow("push queue") << QStringLiteral("push queue");
    QTest::newRow("kept queue") << QStringLiteral("kept queue");
}

void TestDbase::everyPartWorksOverTheOneConnection()
{
    QFETCH(QString, first);
    // These names appear again in the query below. A table added to just one of the two places
    // would make the comparison fail or go unchecked.
    const QStringList added {
        QStringLiteral("keptrun"), QStringLiteral("pushset"), QStringLiteral("pushqueue"), QStringLiteral("keptqueue"),
        QStringLiteral("pushaddress")};
    TempAppFolder folder;
    QVERIFY(folder.isValid());
    // A database of a version before the tables this one adds.
    for (const QString &table : added)
        QVERIFY(folder.execRaw(QStringLiteral("DROP TABLE IF EXISTS ") + table));
    const auto tables = [&] {
        QStringList names;
        folder.execRaw(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name IN "
                                      "('keptrun', 'pushset', 'pushqueue', 'keptqueue', 'pushaddress') ORDER BY name"),
            &names);
        return names;
    };
    // Makes sure the old state was really reached; with a table left over, the later check would
    // prove nothing about its creation.
    QVERIFY(tables().isEmpty());
    // The query returns names in order, so the expected list is sorted too. For lower-case ASCII
    // names Qt's order and SQLite's agree.
    QStringList sorted = added;
    sorted.sort();

    // Connection names are shared across the process, so the checks count from what was there
    // before and not from zero.
    const QStringList connectionsBefore = QSqlDatabase::connectionNames();
    {
        PasswordVault vault(folder.keyFolder());
        Tdm_Dbase db(folder.path(), vault);
        PushSettings settings;
        settings.address = QStringLiteral("untouched");
        // A queue that already holds an entry shows that reading replaces the caller's list;
        // appending to it would leave the entry with id 7 in place.
        QList<PushStore::QueuedPush> queue {{7, QStringLiteral("untouched")}};
        KeptQueue kept;
        QStringList names;
        // Turns every part's read into a plain yes or no. For the kept queue, NoRun is the good
        // answer, since its table has just been made and is empty.
        const auto use = [&](const QString &part) {
            if (part == QLatin1String("students"))
                return db.listNames(names);
            if (part == QLatin1String("push settings"))
                return db.push().readPushSettings(settings);
            if (part == QLatin1String("push queue"))
                return db.push().readPushQueue(queue);
            return db.keptQueue().readKeptQueue(kept) == KeptRead::NoRun;
        };
        // Whichever part opens the file makes every table the older version lacks.
        QVERIFY(use(first));
        QCOMPARE(tables(), sorted);
        QCOMPARE(QSqlDatabase::connectionNames().size(), connectionsBefore.size() + 1);
        // The part used first is read again here, which shows that opening the others did not
        // disturb it.
        for (const QString &part : {QStringLiteral("students"), QStringLiteral("push settings"),
                 QStringLiteral("push queue"), QStringLiteral("kept queue")})
            QVERIFY2(use(part), qPrintable(part));
        // With no row stored, reading has to give default settings, so the "untouched" address set
        // above must be gone.
        QCOMPARE(settings, PushSettings {});
        QVERIFY(queue.isEmpty());

        // Each part's write goes through the same connection into the one file.
        QVERIFY(db.push().savePushSettings(settings));
        QVERIFY(db.keptQueue().saveKeptQueue(kept));
        QVERIFY(db.insertStudent(student(QStringLiteral("张三"))));
        QCOMPARE(QSqlDatabase::connectionNames().size(), connectionsBefore.size() + 1);
        QStringList rows;
        // The three counts are joined as text: one row in each table gives "111", and a missing
        // write would show as a 0 in its place. The raw query checks that all three reached the
        // same file.
        QVERIFY(folder.execRaw(QStringLiteral("SELECT (SELECT count(*) FROM pushset) || (SELECT count(*) FROM "
                                              "keptqueue) || (SELECT count(*) FROM xy)"),
            &rows));
        QCOMPARE(rows, QStringList {QStringLiteral("111")});
    }
    // The store lets its connection go when it ends.
    QCOMPARE(QSqlDatabase::connectionNames(), connectionsBefore);
}

#include "tst_dbase.moc"
