#include "store/Dbase.h"

#include "store/PasswordVault.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

namespace {

// The five columns of a student, in table order, with the password in its stored form.
void bindColumns(QSqlQuery &query, const StudentRecord &student, const QString &storedPassword)
{
    // The placeholders are positional, so this order must match the column order in both the
    // INSERT and the full UPDATE. An UPDATE binds its WHERE value after these five.
    query.addBindValue(student.name);
    query.addBindValue(student.loginUrl);
    query.addBindValue(student.account);
    query.addBindValue(storedPassword);
    query.addBindValue(student.minutesPerCourse);
}

// The seventh settings row in stored order.
const QLatin1String kHomeRow("(SELECT rowid FROM sysset ORDER BY rowid LIMIT 1 OFFSET 6)");

} // namespace

// Appends the file's relative path directly, so appFolder must already end with a separator:
// "/opt/app/" gives "/opt/app/sysfiles/dbase.kvq", while "/opt/app" would give
// "/opt/appsysfiles/dbase.kvq".
Tdm_Dbase::Tdm_Dbase(const QString &appFolder, PasswordVault &vault, std::chrono::milliseconds busyTimeout)
    : Tdm_Dbase(File {appFolder + QStringLiteral("sysfiles/dbase.kvq")}, vault, busyTimeout)
{
}

// The vault is kept by reference and must outlive this object. m_push and m_keptQueue are built
// over m_connection, so it has to stay declared before them in the class: members are constructed
// in that order and destroyed in reverse.
Tdm_Dbase::Tdm_Dbase(File file, PasswordVault &vault, std::chrono::milliseconds busyTimeout)
    : m_vault(vault)
    // Each opening for writing makes the tables a database of an older version lacks.
    , m_connection(std::move(file.path), busyTimeout,
          QStringList {keptRunSchema()} + PushStore::pushSchema() + QStringList {KeptQueueStore::keptQueueSchema()})
    , m_push(m_connection, vault)
    , m_keptQueue(m_connection)
{
}

Tdm_Dbase::~Tdm_Dbase() = default;

QString Tdm_Dbase::databasePath() const
{
    return m_connection.path();
}

// The row's values are not looked at. One row is enough for true, and an empty table gives false
// because next() finds nothing.
bool Tdm_Dbase::readSoftFlag()
{
    if (!m_connection.ensureOpen())
        return false;
    QSqlQuery query(m_connection.database());
    return query.exec(QStringLiteral("SELECT * FROM sysset ORDER BY rowid LIMIT 1")) && query.next();
}

// The row is found by its position in rowid order and not by a key: OFFSET 6 skips six rows and
// lands on the seventh. With six rows or fewer next() fails, and homeUrl is not touched.
bool Tdm_Dbase::readMainURL(QString &homeUrl)
{
    if (!m_connection.ensureOpen())
        return false;
    QSqlQuery query(m_connection.database());
    if (!query.exec(QStringLiteral("SELECT value5 FROM sysset ORDER BY rowid LIMIT 1 OFFSET 6")) || !query.next())
        return false;
    homeUrl = query.value(0).toString();
    return true;
}

bool Tdm_Dbase::saveMainURL(const QString &address)
{
    return m_connection.inWriteTransaction([&](QSqlQuery &query) {
        // With fewer than seven rows the subquery gives NULL, and "rowid = NULL" matches nothing.
        // The statement then still runs without an error, so the count of changed rows is what
        // turns this case into false.
        query.prepare(QStringLiteral("UPDATE sysset SET value5 = ? WHERE rowid = ") + kHomeRow);
        query.addBindValue(address);
        return query.exec() && query.numRowsAffected() == 1;
    });
}

// Names are appended to what the list already holds, so a caller that wants only the stored names
// passes an empty list.
bool Tdm_Dbase::listNames(QStringList &names)
{
    if (!m_connection.ensureOpen())
        return false;
    QSqlQuery query(m_connection.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT \"学员姓名\" FROM xy ORDER BY rowid")))
        return false;
    while (query.next())
        names << query.value(0).toString();
    // next() returns false both at the end of the rows and on an error while stepping; only
    // lastError tells a complete list from one cut short.
    return query.lastError().type() == QSqlError::NoError;
}

// The return value says whether the question could be asked, and exists carries the answer. A name
// that is not stored gives true with exists false.
bool Tdm_Dbase::nameExists(const QString &name, bool &exists)
{
    if (!m_connection.ensureOpen())
        return false;
    QSqlQuery query(m_connection.database());
    query.prepare(QStringLiteral("SELECT 1 FROM xy WHERE \"学员姓名\" = ?"));
    query.addBindValue(name);
    if (!query.exec())
        return false;
    exists = query.next();
    return true;
}

bool Tdm_Dbase::readStudent(const QString &name, StudentRecord &student, ReadOutcome *outcome)
{
    // Gives readStudentRow something to write to when the caller did not ask for the outcome.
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
    if (!m_connection.ensureOpen())
        return false;
    QSqlQuery query(m_connection.database());
    query.prepare(QStringLiteral("SELECT \"学员姓名\", \"学习网址\", \"学员帐号\", \"学员密码\", \"每科学习时间\" FROM "
                                 "xy WHERE \"学员姓名\" = ?"));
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

bool Tdm_Dbase::writeStudent(const StudentRecord &student, WriteOutcome *outcome,
    const std::function<bool(QSqlQuery &, const QString &storedPassword)> &write, bool flushLog)
{
    WriteOutcome ignored;
    WriteOutcome &result = outcome ? *outcome : ignored;
    result = WriteOutcome::StoreRefused;
    // Checked before the password is protected: that may make the user's key, and a key is made
    // only for a password that is really stored.
    if (!m_connection.ensureWritable())
        return false;
    const auto password = m_vault.protect(student.password);
    if (!password) {
        result = WriteOutcome::PasswordKeyUnreadable;
        return false;
    }
    const bool written = m_connection.inWriteTransaction([&](QSqlQuery &query) { return write(query, *password); })
        && (!flushLog || m_connection.flushLog());
    if (written)
        result = WriteOutcome::Written;
    return written;
}

bool Tdm_Dbase::insertStudent(const StudentRecord &student, WriteOutcome *outcome)
{
    return writeStudent(student, outcome, [&](QSqlQuery &query, const QString &password) {
        query.prepare(
            QStringLiteral("INSERT INTO xy (\"学员姓名\", \"学习网址\", \"学员帐号\", \"学员密码\", \"每科学习时间\") "
                           "VALUES (?, ?, ?, ?, ?)"));
        bindColumns(query, student, password);
        return query.exec();
    });
}

bool Tdm_Dbase::updateStudent(const QString &oldName, const StudentRecord &student, WriteOutcome *outcome)
{
    return writeStudent(
        student, outcome,
        [&](QSqlQuery &query, const QString &password) {
            query.prepare(QStringLiteral("UPDATE xy SET \"学员姓名\" = ?, \"学习网址\" = ?, \"学员帐号\" = ?, "
                                         "\"学员密码\" = ?, \"每科学习时间\" = ? WHERE \"学员姓名\" = ?"));
            bindColumns(query, student, password);
            query.addBindValue(oldName);
            return query.exec() && query.numRowsAffected() == 1;
        },
        true);
}

// The password column is left out of the SET list, so its stored text is neither read nor sealed
// again, and the vault is not called. bindColumns cannot be used because it would bind five values
// for four columns.
bool Tdm_Dbase::updateStudentKeepingPassword(const QString &oldName, const StudentRecord &student)
{
    return m_connection.inWriteTransaction([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("UPDATE xy SET \"学员姓名\" = ?, \"学习网址\" = ?, \"学员帐号\" = ?, "
                                     "\"每科学习时间\" = ? WHERE \"学员姓名\" = ?"));
        query.addBindValue(student.name);
        query.addBindValue(student.loginUrl);
        query.addBindValue(student.account);
        query.addBindValue(student.minutesPerCourse);
        query.addBindValue(oldName);
        return query.exec() && query.numRowsAffected() == 1;
    }) && m_connection.flushLog();
}

// The number of deleted rows is not checked, so a name that is not stored is no failure here,
// unlike in the updates.
bool Tdm_Dbase::deleteStudent(const QString &name)
{
    return m_connection.inWriteTransaction([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("DELETE FROM xy WHERE \"学员姓名\" = ?"));
        query.addBindValue(name);
        return query.exec();
    }) && m_connection.flushLog();
}

// The CHECK lets only id 1 in, which together with the primary key limits the table to one row. IF
// NOT EXISTS lets the statement run again on a database that already has the table.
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
    if (!m_connection.ensureOpen())
        return KeptRunRead::StoreFailed;
    QSqlQuery query(m_connection.database());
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
    const int finishNumber = query.value(2).toString().toInt(&finishOk);
    const QString courses = query.value(3).toString();
    const int active = query.value(4).toString().toInt(&activeOk);
    const qint64 updated = query.value(5).toString().toLongLong(&timeOk);
    if (!QUrl(read.courseListUrl, QUrl::StrictMode).isValid() || read.courseListUrl.isEmpty()) {
        why = QStringLiteral("课程列表网址无效");
        return KeptRunRead::Damaged;
    }
    const std::optional<FinishAction> finish = finishOk ? finishActionFromNumber(finishNumber) : std::nullopt;
    if (!finish) {
        why = QStringLiteral("最后一门课程学完时的动作无效");
        return KeptRunRead::Damaged;
    }
    read.finishAction = *finish;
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
    return m_connection.inWriteTransaction([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO keptrun "
                                     "(id, student, courseListUrl, finishAction, courses, active, updatedAt) "
                                     "VALUES (1, ?, ?, ?, ?, ?, ?)"));
        // A null text would be bound as NULL; an empty one is what is meant.
        query.addBindValue(run.student.isNull() ? QStringLiteral("") : run.student);
        query.addBindValue(run.courseListUrl.isNull() ? QStringLiteral("") : run.courseListUrl);
        query.addBindValue(finishActionNumber(run.finishAction));
        query.addBindValue(run.coursesJson());
        query.addBindValue(run.active ? 1 : 0);
        query.addBindValue(run.updatedAt.toMSecsSinceEpoch());
        return query.exec();
    });
}

// Also succeeds when no run is kept, since deleting from an empty table is no error.
bool Tdm_Dbase::clearKeptRun()
{
    return m_connection.inWriteTransaction(
        [&](QSqlQuery &query) { return query.exec(QStringLiteral("DELETE FROM keptrun")); });
}
