#include "store/StoreConnection.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

QString nextConnectionName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("dbase-%1").arg(counter.fetchAndAddRelaxed(1));
}

// SQLite takes an empty file for a new database and writes one into it on the first change (the
// switch to the write-ahead log is one). Only a file that already is a database is opened, so a
// damaged copy stays exactly as the user has it.
bool isDatabaseFile(const QString &path)
{
    static const QByteArray kMagic("SQLite format 3", 16); // with its closing zero byte
    QFile file(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) && file.read(kMagic.size()) == kMagic;
}

// Asked by opening it, not of its permission bits: root may write a file whatever they say, but
// not one on a read-only medium or marked immutable.
bool opensForWriting(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
}

// A busy or locked file says another copy is at work, not that this user may not write: the
// next operation tries a writable connection again.
bool isBusy(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff; // primary code of an extended one
    return ok && (code == 5 /* SQLITE_BUSY */ || code == 6 /* SQLITE_LOCKED */);
}

enum class Access { ReadWrite, ReadOnly, Immutable };

QString uriParameters(Access access)
{
    switch (access) {
    case Access::ReadWrite:
        return QStringLiteral("?mode=rw"); // an existing file for reading and writing, never a new one
    case Access::ReadOnly:
        return QStringLiteral("?mode=ro");
    case Access::Immutable:
        return QStringLiteral("?mode=ro&immutable=1");
    }
    return {};
}

// Opens db and reads the schema: in write-ahead-log mode the first read is what needs the log's
// index file, and fails when that can be neither made nor found. db is closed again on failure.
bool openAndRead(QSqlDatabase &db, const QString &path, Access access, bool &busy)
{
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + uriParameters(access));
    if (!db.open()) {
        busy = isBusy(db.lastError());
        return false;
    }
    bool read = false;
    {
        QSqlQuery probe(db);
        read = probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && probe.next();
        busy = !read && isBusy(probe.lastError());
    }
    if (!read)
        db.close();
    return read;
}

// A log with content holds committed changes the main file does not have yet; a rollback journal
// with content, the old pages of a change that a crash left half done.
bool hasPendingChanges(const QString &path)
{
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-journal")}) {
        const QFileInfo file(path + suffix);
        if (file.exists() && file.size() > 0)
            return true;
    }
    return false;
}

} // namespace

StoreConnection::StoreConnection(QString path, std::chrono::milliseconds busyTimeout, QStringList tables)
    : m_path(std::move(path))
    , m_busyTimeout(busyTimeout)
    , m_tables(std::move(tables))
    , m_connectionName(nextConnectionName())
{
}

StoreConnection::~StoreConnection()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        database().close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QSqlDatabase StoreConnection::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool StoreConnection::ensureOpen()
{
    if (QSqlDatabase::contains(m_connectionName) && database().isOpen())
        return true;
    // The program never creates its database: a missing file is an error, not an empty store.
    if (!isDatabaseFile(m_path))
        return false;
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
        ? database()
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeout.count()));
    bool busy = false;
    // SQLite falls back to reading a file it cannot open for writing, and the connection would then
    // pass for a writable one: a write would make the user's key for a password it cannot store.
    // Such a file is opened for reading outright.
    if (opensForWriting(m_path) && openAndRead(db, m_path, Access::ReadWrite, busy)) {
        m_readOnly = false;
        QSqlQuery pragma(db);
        // Write-ahead logging lets a second copy of the program read while this one writes. A file
        // on a read-only medium keeps its journal mode; reading still works there.
        pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // Freed space is zeroed: a password replaced or deleted leaves no trace in the file.
        pragma.exec(QStringLiteral("PRAGMA secure_delete=ON"));
        // A database made by an older version gets the tables it lacks; nothing it has is
        // touched, and an older version opening it again ignores what is new. One transaction,
        // so that they reach the disk in one commit, not one each.
        // Should the transaction not start, each table is still made on its own.
        const bool inOne = !m_tables.isEmpty() && pragma.exec(QStringLiteral("BEGIN"));
        for (const QString &table : std::as_const(m_tables))
            pragma.exec(table);
        if (inOne && !pragma.exec(QStringLiteral("COMMIT")))
            pragma.exec(QStringLiteral("ROLLBACK"));
        return true;
    }
    if (busy)
        return false;
    // The user may read but not write here. A read-only connection still needs the log's index
    // file, made beside the database or left there by a copy that wrote last.
    if (openAndRead(db, m_path, Access::ReadOnly, busy)) {
        m_readOnly = true;
        return true;
    }
    // Neither can be had: read the main file as it is, with no index and no locks. That is the
    // whole database only when no log or journal holds changes; reading without them would show
    // an old or half-changed state of the data as the current one.
    if (!busy && !hasPendingChanges(m_path) && openAndRead(db, m_path, Access::Immutable, busy)) {
        m_readOnly = true;
        return true;
    }
    return false;
}

bool StoreConnection::ensureWritable()
{
    return ensureOpen() && !m_readOnly;
}

bool StoreConnection::inWriteTransaction(const std::function<bool(QSqlQuery &)> &write)
{
    if (!ensureWritable())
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

// The old version of a changed row (a password kept in the clear by an earlier version, say)
// lives on in the write-ahead log and the main file until a checkpoint copies the new pages over
// it. Done right after such writes; when another copy of the program is reading just then, the
// checkpoint stops short and the next write finishes the job.
bool StoreConnection::flushLog()
{
    QSqlQuery query(database());
    query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return true;
}
