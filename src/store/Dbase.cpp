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

Tdm_Dbase::Tdm_Dbase(const QString &appFolder, PasswordVault &vault, std::chrono::milliseconds busyTimeout)
    : Tdm_Dbase(File {appFolder + QStringLiteral("sysfiles/dbase.kvq")}, vault, busyTimeout)
{
}

Tdm_Dbase::Tdm_Dbase(File file, PasswordVault &vault, std::chrono::milliseconds busyTimeout)
    : m_path(std::move(file.path))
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
    return m_path;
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
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeout.count()));
    bool busy = false;
    if (openAndRead(db, path, Access::ReadWrite, busy)) {
        m_readOnly = false;
        QSqlQuery pragma(db);
        // Write-ahead logging lets a second copy of the program read while this one writes. A file
        // on a read-only medium keeps its journal mode; reading still works there.
        pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // Freed space is zeroed: a password replaced or deleted leaves no trace in the file.
        pragma.exec(QStringLiteral("PRAGMA secure_delete=ON"));
        // A database made by an older version gets the tables it lacks; nothing it has is
        // touched, and an older version opening it again ignores what is new.
        pragma.exec(keptRunSchema());
        for (const QString &table : pushSchema())
            pragma.exec(table);
        pragma.exec(keptQueueSchema());
        return true;
    }
    if (busy)
        return false;
    // The user may read but not write here. A read-only connection still needs the log's index
    // file, made beside the database or left there by a copy that wrote last.
    if (openAndRead(db, path, Access::ReadOnly, busy)) {
        m_readOnly = true;
        return true;
    }
    // Neither can be had: read the main file as it is, with no index and no locks. That is the
    // whole database only when no log or journal holds changes; reading without them would show
    // an old or half-changed state of the data as the current one.
    if (!busy && !hasPendingChanges(path) && openAndRead(db, path, Access::Immutable, busy)) {
        m_readOnly = true;
        return true;
    }
    return false;
}

bool Tdm_Dbase::ensureWritable()
{
    return ensureOpen() && !m_readOnly;
}

template<typename Write>
bool Tdm_Dbase::inWriteTransaction(Write &&write)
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

bool Tdm_Dbase::readStudent(const QString &name, StudentRecord &student, ReadOutcome *outcome)
{
    ReadOutcome ignored;
    return readStudentRow(name, student, outcome ? *outcome : ignored, false);
}

bool Tdm_Dbase::readStudentForEditing(const QString &name, StudentRecord &student, ReadOutcome &outcome)
{
    return readStudentRow(name, student, outcome, true);
}

bool Tdm_Dbase::readStudentRow(const QString &name, StudentRecord &student, ReadOutcome &result, bool withoutPassword)
{
    result = ReadOutcome::StoreFailed;
    if (!ensureOpen())
        return false;
    QSqlQuery query(database());
    query.prepare(QStringLiteral(
        "SELECT \"学员姓名\", \"学习网址\", \"学员帐号\", \"学员密码\", \"每科学习时间\" FROM xy WHERE \"学员姓名\" = ?"));
    query.addBindValue(name);
    if (!query.exec())
        return false;
    if (!query.next()) {
        if (query.lastError().type() == QSqlError::NoError)
            result = ReadOutcome::NoSuchStudent;
        return false;
    }
    const auto password = m_vault.unprotect(query.value(3).toString());
    if (!password) {
        result = ReadOutcome::PasswordUnreadable;
        if (!withoutPassword)
            return false;
    }
    student.name = query.value(0).toString();
    student.loginUrl = query.value(1).toString();
    student.account = query.value(2).toString();
    student.password = password.value_or(QString());
    student.minutesPerCourse = query.value(4).toInt();
    if (password)
        result = ReadOutcome::Read;
    return true;
}

bool Tdm_Dbase::insertStudent(const StudentRecord &student)
{
    // Checked before the password is protected: that may make the user's key, and a key is made
    // only for a password that is really stored.
    if (!ensureWritable())
        return false;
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
    // Checked before the password is protected: that may make the user's key, and a key is made
    // only for a password that is really stored.
    if (!ensureWritable())
        return false;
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

bool Tdm_Dbase::updateStudentKeepingPassword(const QString &oldName, const StudentRecord &student)
{
    return inWriteTransaction([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("UPDATE xy SET \"学员姓名\" = ?, \"学习网址\" = ?, \"学员帐号\" = ?, "
                                     "\"每科学习时间\" = ? WHERE \"学员姓名\" = ?"));
        query.addBindValue(student.name);
        query.addBindValue(student.loginUrl);
        query.addBindValue(student.account);
        query.addBindValue(student.minutesPerCourse);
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

QString Tdm_Dbase::keptRunSchema()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS keptrun ("
                          "id INTEGER PRIMARY KEY CHECK (id = 1), "
                          "student TEXT NOT NULL, "
                          "courseListUrl TEXT NOT NULL, "
                          "finishAction INTEGER NOT NULL, "
                          "courses TEXT NOT NULL, "
                          "active INTEGER NOT NULL, "
                          "updatedAt INTEGER NOT NULL)");
}

Tdm_Dbase::KeptRunRead Tdm_Dbase::readKeptRun(KeptRun &run, QString *problem)
{
    QString ignored;
    QString &why = problem ? *problem : ignored;
    if (!ensureOpen())
        return KeptRunRead::StoreFailed;
    QSqlQuery query(database());
    // A database this version could not upgrade (read-only) has no such table: it keeps no run.
    if (!query.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'keptrun'")))
        return KeptRunRead::StoreFailed;
    if (!query.next())
        return KeptRunRead::NoRun;
    if (!query.exec(QStringLiteral(
            "SELECT student, courseListUrl, finishAction, courses, active, updatedAt FROM keptrun WHERE id = 1")))
        return KeptRunRead::StoreFailed;
    if (!query.next())
        return query.lastError().type() == QSqlError::NoError ? KeptRunRead::NoRun : KeptRunRead::StoreFailed;

    // Columns are read as text first: SQLite keeps whatever type was written, and a value that is
    // not a whole number must not turn into 0 quietly.
    bool finishOk = false;
    bool activeOk = false;
    bool timeOk = false;
    KeptRun read;
    read.student = query.value(0).toString();
    read.courseListUrl = query.value(1).toString();
    read.finishAction = query.value(2).toString().toInt(&finishOk);
    const QString courses = query.value(3).toString();
    const int active = query.value(4).toString().toInt(&activeOk);
    const qint64 updated = query.value(5).toString().toLongLong(&timeOk);
    if (!QUrl(read.courseListUrl, QUrl::StrictMode).isValid() || read.courseListUrl.isEmpty()) {
        why = QStringLiteral("课程列表网址无效");
        return KeptRunRead::Damaged;
    }
    if (!finishOk || read.finishAction < 0 || read.finishAction > 2) {
        why = QStringLiteral("最后一门课程学完时的动作无效");
        return KeptRunRead::Damaged;
    }
    if (!activeOk || (active != 0 && active != 1)) {
        why = QStringLiteral("挂机状态无效");
        return KeptRunRead::Damaged;
    }
    if (!timeOk || updated <= 0) {
        why = QStringLiteral("更新时间无效");
        return KeptRunRead::Damaged;
    }
    const auto list = KeptRun::coursesFromJson(courses, why);
    if (!list)
        return KeptRunRead::Damaged;
    read.courses = *list;
    read.active = active == 1;
    read.updatedAt = QDateTime::fromMSecsSinceEpoch(updated, Qt::UTC);
    run = read;
    return KeptRunRead::Kept;
}

bool Tdm_Dbase::saveKeptRun(const KeptRun &run)
{
    return inWriteTransaction([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO keptrun "
                                     "(id, student, courseListUrl, finishAction, courses, active, updatedAt) "
                                     "VALUES (1, ?, ?, ?, ?, ?, ?)"));
        // A null text would be bound as NULL; an empty one is what is meant.
        query.addBindValue(run.student.isNull() ? QStringLiteral("") : run.student);
        query.addBindValue(run.courseListUrl.isNull() ? QStringLiteral("") : run.courseListUrl);
        query.addBindValue(run.finishAction);
        query.addBindValue(run.coursesJson());
        query.addBindValue(run.active ? 1 : 0);
        query.addBindValue(run.updatedAt.toMSecsSinceEpoch());
        return query.exec();
    });
}

bool Tdm_Dbase::clearKeptRun()
{
    return inWriteTransaction([&](QSqlQuery &query) { return query.exec(QStringLiteral("DELETE FROM keptrun")); });
}

QStringList Tdm_Dbase::pushSchema()
{
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS pushset ("
                           "id INTEGER PRIMARY KEY CHECK (id = 1), "
                           "kind TEXT NOT NULL, "
                           "address TEXT NOT NULL, "
                           "mailServer TEXT NOT NULL, "
                           "mailPort INTEGER NOT NULL, "
                           "mailSecurity TEXT NOT NULL, "
                           "mailUser TEXT NOT NULL, "
                           "mailFrom TEXT NOT NULL, "
                           "secret TEXT NOT NULL, "
                           "hourly INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS pushqueue ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "message TEXT NOT NULL)")};
}

namespace {

bool hasTable(QSqlQuery &query, const QString &name)
{
    query.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    query.addBindValue(name);
    return query.exec() && query.next();
}

QString notNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

bool Tdm_Dbase::readPushSettings(PushSettings &settings, bool *secretUnreadable)
{
    if (secretUnreadable)
        *secretUnreadable = false;
    if (!ensureOpen())
        return false;
    QSqlQuery query(database());
    // A database this version could not upgrade (read-only) keeps push off.
    if (!hasTable(query, QStringLiteral("pushset"))) {
        settings = PushSettings {};
        return true;
    }
    if (!query.exec(QStringLiteral("SELECT kind, address, mailServer, mailPort, mailSecurity, mailUser, mailFrom, "
                                   "secret, hourly FROM pushset WHERE id = 1")))
        return false;
    PushSettings read;
    if (query.next()) {
        read.kind = PushSettings::kindFromName(query.value(0).toString());
        read.address = query.value(1).toString();
        read.mailServer = query.value(2).toString();
        read.mailPort = query.value(3).toInt();
        read.mailSecurity = query.value(4).toString() == QLatin1String("tls") ? PushSettings::MailSecurity::Tls
                                                                              : PushSettings::MailSecurity::StartTls;
        read.mailUser = query.value(5).toString();
        read.mailFrom = query.value(6).toString();
        const QString stored = query.value(7).toString();
        read.hourlyProgress = query.value(8).toInt() != 0;
        if (!stored.isEmpty()) {
            const std::optional<QString> secret = m_vault.unprotect(stored);
            if (secret)
                read.secret = *secret;
            else if (secretUnreadable)
                *secretUnreadable = true;
        }
    } else if (query.lastError().type() != QSqlError::NoError) {
        return false;
    }
    settings = read;
    return true;
}

bool Tdm_Dbase::savePushSettings(const PushSettings &settings, bool keepSecret)
{
    std::optional<QString> stored = QStringLiteral("");
    if (!keepSecret && !settings.secret.isEmpty()) {
        stored = m_vault.protect(settings.secret);
        if (!stored)
            return false;
    }
    return inWriteTransaction([&](QSqlQuery &query) {
        QString kept = *stored;
        if (keepSecret) {
            if (!query.exec(QStringLiteral("SELECT secret FROM pushset WHERE id = 1")))
                return false;
            kept = query.next() ? query.value(0).toString() : QStringLiteral("");
        }
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO pushset (id, kind, address, mailServer, mailPort, "
                                     "mailSecurity, mailUser, mailFrom, secret, hourly) "
                                     "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        query.addBindValue(PushSettings::kindName(settings.kind));
        query.addBindValue(notNull(settings.address));
        query.addBindValue(notNull(settings.mailServer));
        query.addBindValue(settings.mailPort);
        query.addBindValue(settings.mailSecurity == PushSettings::MailSecurity::Tls ? QStringLiteral("tls")
                                                                                    : QStringLiteral("starttls"));
        query.addBindValue(notNull(settings.mailUser));
        query.addBindValue(notNull(settings.mailFrom));
        query.addBindValue(kept);
        query.addBindValue(settings.hourlyProgress ? 1 : 0);
        return query.exec();
    });
}

QString Tdm_Dbase::keptQueueSchema()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS keptqueue ("
                          "id INTEGER PRIMARY KEY CHECK (id = 1), "
                          "queue TEXT NOT NULL)");
}

Tdm_Dbase::KeptRunRead Tdm_Dbase::readKeptQueue(KeptQueue &queue, QString *problem)
{
    QString ignored;
    QString &why = problem ? *problem : ignored;
    if (!ensureOpen())
        return KeptRunRead::StoreFailed;
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'keptqueue'")))
        return KeptRunRead::StoreFailed;
    if (!query.next())
        return KeptRunRead::NoRun;
    if (!query.exec(QStringLiteral("SELECT queue FROM keptqueue WHERE id = 1")))
        return KeptRunRead::StoreFailed;
    if (!query.next())
        return query.lastError().type() == QSqlError::NoError ? KeptRunRead::NoRun : KeptRunRead::StoreFailed;
    const std::optional<KeptQueue> read = KeptQueue::fromJson(query.value(0).toString(), why);
    if (!read)
        return KeptRunRead::Damaged;
    queue = *read;
    return KeptRunRead::Kept;
}

bool Tdm_Dbase::saveKeptQueue(const KeptQueue &queue)
{
    return inWriteTransaction([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO keptqueue (id, queue) VALUES (1, ?)"));
        query.addBindValue(queue.toJson());
        return query.exec();
    });
}

bool Tdm_Dbase::readPushQueue(QList<QueuedPush> &queue)
{
    if (!ensureOpen())
        return false;
    QSqlQuery query(database());
    QList<QueuedPush> read;
    if (hasTable(query, QStringLiteral("pushqueue"))) {
        if (!query.exec(QStringLiteral("SELECT id, message FROM pushqueue ORDER BY id")))
            return false;
        while (query.next())
            read.append(QueuedPush {query.value(0).toLongLong(), query.value(1).toString()});
        if (query.lastError().type() != QSqlError::NoError)
            return false;
    }
    queue = read;
    return true;
}

bool Tdm_Dbase::queuePush(const QString &message, int capacity, qint64 &id)
{
    return inWriteTransaction([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("INSERT INTO pushqueue (message) VALUES (?)"));
        query.addBindValue(notNull(message));
        if (!query.exec())
            return false;
        id = query.lastInsertId().toLongLong();
        query.prepare(QStringLiteral(
            "DELETE FROM pushqueue WHERE id NOT IN (SELECT id FROM pushqueue ORDER BY id DESC LIMIT ?)"));
        query.addBindValue(capacity);
        return query.exec();
    });
}

bool Tdm_Dbase::removePush(qint64 id)
{
    return inWriteTransaction([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("DELETE FROM pushqueue WHERE id = ?"));
        query.addBindValue(id);
        return query.exec();
    });
}

bool Tdm_Dbase::clearKeptQueue()
{
    return inWriteTransaction([&](QSqlQuery &query) { return query.exec(QStringLiteral("DELETE FROM keptqueue")); });
}
