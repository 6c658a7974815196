#include "store/Dbase.h"

#include "store/PasswordVault.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

namespace {

QString nextConnectionName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("dbase-%1").arg(counter.fetchAndAddRelaxed(1));
}

// The five columns of a student, in table order, with the password in its stored form.
void bindColumns(QSqlQuery &query, const StudentRecord &student, const QString &storedPassword)
{
    query.addBindValue(student.name);
    query.addBindValue(student.loginUrl);
    query.addBindValue(student.account);
    query.addBindValue(storedPassword);
    query.addBindValue(student.minutesPerCourse);
}

// The seventh settings row in stored order.
const QLatin1String kHomeRow("(SELECT rowid FROM sysset ORDER BY rowid LIMIT 1 OFFSET 6)");

// SQLite takes an empty file for a new database and writes one into it on the first change (the
// switch to the write-ahead log is one). Only a file that already is a database is opened, so a
// damaged copy stays exactly as the user has it.
bool isDatabaseFile(const QString &path)
{
    static const QByteArray kMagic("SQLite format 3", 16); // with its closing zero byte
    QFile file(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) && file.read(kMagic.size()) == kMagic;
}

} // namespace

Tdm_Dbase::Tdm_Dbase(QString appFolder, PasswordVault &vault, std::chrono::milliseconds busyTimeout)
    : m_appFolder(std::move(appFolder))
    , m_vault(vault)
    , m_busyTimeout(busyTimeout)
    , m_connectionName(nextConnectionName())
{
}

Tdm_Dbase::~Tdm_Dbase()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        database().close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QString Tdm_Dbase::databasePath() const
{
    return m_appFolder + QStringLiteral("sysfiles/dbase.kvq");
}

QSqlDatabase Tdm_Dbase::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool Tdm_Dbase::ensureOpen()
{
    if (QSqlDatabase::contains(m_connectionName) && database().isOpen())
        return true;
    // The program never creates its database: a missing file is an error, not an empty store.
    const QString path = databasePath();
    if (!isDatabaseFile(path))
        return false;
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
        ? database()
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    // mode=rw: open an existing file for reading and writing, never create one.
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeout.count()));
    if (!db.open())
        return false;
    QSqlQuery pragma(db);
    // Write-ahead logging lets a second copy of the program read while this one writes. A file
    // on a read-only medium keeps its journal mode; reading still works there.
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // Freed space is zeroed: a password replaced or deleted leaves no trace in the file.
    pragma.exec(QStringLiteral("PRAGMA secure_delete=ON"));
    return true;
}

template<typename Write>
bool Tdm_Dbase::inWriteTransaction(Write &&write)
{
    if (!ensureOpen())
        return false;
    QSqlDatabase db = database();
    QSqlQuery control(db);
    if (!control.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    bool ok = false;
    {
        QSqlQuery query(db);
        ok = write(query);
    }
    if (ok && control.exec(QStringLiteral("COMMIT")))
        return true;
    control.exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool Tdm_Dbase::readSoftFlag()
{
    if (!ensureOpen())
        return false;
    QSqlQuery query(database());
    return query.exec(QStringLiteral("SELECT * FROM sysset ORDER BY rowid LIMIT 1")) && query.next();
}

bool Tdm_Dbase::readMainURL(QString &homeUrl)
{
    if (!ensureOpen())
        return false;
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("SELECT value5 FROM sysset ORDER BY rowid LIMIT 1 OFFSET 6")) || !query.next())
        return false;
    homeUrl = query.value(0).toString();
    return true;
}

bool Tdm_Dbase::saveMainURL(const QString &address)
{
    return inWriteTransaction([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("UPDATE sysset SET value5 = ? WHERE rowid = ") + kHomeRow);
        query.addBindValue(address);
        return query.exec() && query.numRowsAffected() == 1;
    });
}

bool Tdm_Dbase::listNames(QStringList &names)
{
    if (!ensureOpen())
        return false;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT \"学员姓名\" FROM xy ORDER BY rowid")))
        return false;
    while (query.next())
        names << query.value(0).toString();
    return query.lastError().type() == QSqlError::NoError;
}

bool Tdm_Dbase::nameExists(const QString &name, bool &exists)
{
    if (!ensureOpen())
        return false;
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT 1 FROM xy WHERE \"学员姓名\" = ?"));
    query.addBindValue(name);
    if (!query.exec())
        return false;
    exists = query.next();
    return true;
}

bool Tdm_Dbase::readStudent(const QString &name, StudentRecord &student)
{
    if (!ensureOpen())
        return false;
    QSqlQuery query(database());
    query.prepare(QStringLiteral(
        "SELECT \"学员姓名\", \"学习网址\", \"学员帐号\", \"学员密码\", \"每科学习时间\" FROM xy WHERE \"学员姓名\" = ?"));
    query.addBindValue(name);
    if (!query.exec() || !query.next())
        return false;
    const auto password = m_vault.unprotect(query.value(3).toString());
    if (!password)
        return false;
    student.name = query.value(0).toString();
    student.loginUrl = query.value(1).toString();
    student.account = query.value(2).toString();
    student.password = *password;
    student.minutesPerCourse = query.value(4).toInt();
    return true;
}

bool Tdm_Dbase::insertStudent(const StudentRecord &student)
{
    const auto password = m_vault.protect(student.password);
    if (!password)
        return false;
    return inWriteTransaction([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("INSERT INTO xy (\"学员姓名\", \"学习网址\", \"学员帐号\", \"学员密码\", \"每科学习时间\") "
                                     "VALUES (?, ?, ?, ?, ?)"));
        bindColumns(query, student, *password);
        return query.exec();
    });
}

bool Tdm_Dbase::updateStudent(const QString &oldName, const StudentRecord &student)
{
    const auto password = m_vault.protect(student.password);
    if (!password)
        return false;
    return inWriteTransaction([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("UPDATE xy SET \"学员姓名\" = ?, \"学习网址\" = ?, \"学员帐号\" = ?, "
                                     "\"学员密码\" = ?, \"每科学习时间\" = ? WHERE \"学员姓名\" = ?"));
        bindColumns(query, student, *password);
        query.addBindValue(oldName);
        return query.exec() && query.numRowsAffected() == 1;
    }) && flushLog();
}

bool Tdm_Dbase::deleteStudent(const QString &name)
{
    return inWriteTransaction([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("DELETE FROM xy WHERE \"学员姓名\" = ?"));
        query.addBindValue(name);
        return query.exec();
    }) && flushLog();
}

// The old version of a changed row (a password kept in the clear by an earlier version, say)
// lives on in the write-ahead log and the main file until a checkpoint copies the new pages over
// it. Done right after such writes; when another copy of the program is reading just then, the
// checkpoint stops short and the next write finishes the job.
bool Tdm_Dbase::flushLog()
{
    QSqlQuery query(database());
    query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return true;
}
