#pragma once

#include "store/KeptQueue.h"
#include "store/KeptRun.h"
#include "store/PushSettings.h"
#include "store/StudentRecord.h"

#include <QString>
#include <QStringList>

#include <chrono>

class PasswordVault;
class QSqlDatabase;

// The program's database: sysfiles/dbase.kvq under a program folder, or a file named outright
// (where DatabaseLocation puts it), tables xy (students) and sysset (settings). One connection,
// opened on first use and kept until the end. Every operation reports success as a boolean and
// shows nothing itself.
//
// Two running copies of the program may share the file: writes take the write lock up front
// (BEGIN IMMEDIATE), waits for a busy file are bounded by the busy timeout, and the write-ahead
// log lets readers go on while another copy writes.
//
// A database the user can read but not write (a read-only file, a folder the user cannot write,
// a read-only medium) is opened for reading only: every read works, every write fails.
class Tdm_Dbase
{
public:
    // busyTimeout: how long an operation waits while another copy of the program holds the write
    // lock. Operations run on the window's thread, so the window stands still that long; a write
    // that cannot have the lock by then fails. Reads hardly ever wait: the log lets them past a
    // writer.
    Tdm_Dbase(const QString &appFolder, PasswordVault &vault,
              std::chrono::milliseconds busyTimeout = std::chrono::seconds(1));
    // The database in a file of its own name and folder.
    struct File {
        QString path;
    };
    Tdm_Dbase(File file, PasswordVault &vault, std::chrono::milliseconds busyTimeout = std::chrono::seconds(1));
    ~Tdm_Dbase();
    Tdm_Dbase(const Tdm_Dbase &) = delete;
    Tdm_Dbase &operator=(const Tdm_Dbase &) = delete;

    QString databasePath() const;

    // Proves that the settings table can be read: false when the file is missing, damaged or has
    // no settings.
    bool readSoftFlag();
    // The home page address (value5 of the seventh settings row). homeUrl is left as it was on failure.
    bool readMainURL(QString &homeUrl);
    // Stores a new home page address; it takes effect at the next start.
    bool saveMainURL(const QString &address);

    // Students, in the order the store keeps them (the order they were added).
    bool listNames(QStringList &names);
    bool nameExists(const QString &name, bool &exists);
    // How a read of one student ended; callers tell the user different things for each.
    enum class ReadOutcome {
        Read,
        StoreFailed,        // the database could not be read
        NoSuchStudent,
        PasswordUnreadable, // the row is there, but this user's key is missing or cannot open it
    };
    // False also when no such student exists or the stored password cannot be opened; outcome,
    // when given, says which. student is left as it was on failure.
    bool readStudent(const QString &name, StudentRecord &student, ReadOutcome *outcome = nullptr);
    // For editing a student: as readStudent, but a row whose password this user's key cannot open
    // still gives its other columns, with an empty password (the stored form is never handed out);
    // outcome is then PasswordUnreadable. True when student was filled, either way.
    bool readStudentForEditing(const QString &name, StudentRecord &student, ReadOutcome &outcome);
    // False when the name is taken.
    bool insertStudent(const StudentRecord &student);
    // Sets all five columns of the row with oldName; false when the new name is taken by another
    // row or no row has oldName.
    bool updateStudent(const QString &oldName, const StudentRecord &student);
    // As updateStudent, but the stored password stays as it is and student.password is not used:
    // for a student whose password this user's key cannot open and nobody typed again. Needs no key.
    bool updateStudentKeepingPassword(const QString &oldName, const StudentRecord &student);
    bool deleteStudent(const QString &name);

    // The automatic run kept while it is on (table keptrun, one row at most).
    enum class KeptRunRead {
        Kept,
        NoRun, // no row, or a database from before the table
        Damaged, // a row whose values cannot be a run; problem says what is wrong
        StoreFailed, // the database could not be read
    };
    KeptRunRead readKeptRun(KeptRun &run, QString *problem = nullptr);
    // Replaces the kept run; false when the store cannot be written.
    bool saveKeptRun(const KeptRun &run);
    bool clearKeptRun();
    // The table as this version makes it, in a database of an older version too.
    static QString keptRunSchema();

    // The push settings of "设置" (table pushset). Defaults (push off) when none are stored; a
    // secret this user's key cannot open reads as empty with secretUnreadable set.
    bool readPushSettings(PushSettings &settings, bool *secretUnreadable = nullptr);
    // keepSecret: the stored secret stays as it is and settings.secret is not used.
    bool savePushSettings(const PushSettings &settings, bool keepSecret = false);
    // Messages waiting to be pushed (table pushqueue), oldest first; a message is kept until it
    // is sent. queuePush drops the oldest beyond capacity and gives the new one's id.
    struct QueuedPush {
        qint64 id = 0;
        QString message;
    };
    bool readPushQueue(QList<QueuedPush> &queue);
    bool queuePush(const QString &message, int capacity, qint64 &id);
    bool removePush(qint64 id);
    static QStringList pushSchema();
    // The study queue kept while it is on (table keptqueue, one row at most); read as the kept
    // run is.
    KeptRunRead readKeptQueue(KeptQueue &queue, QString *problem = nullptr);
    bool saveKeptQueue(const KeptQueue &queue);
    bool clearKeptQueue();
    static QString keptQueueSchema();

private:
    bool readStudentRow(const QString &name, StudentRecord &student, ReadOutcome &outcome, bool withoutPassword);
    bool ensureOpen();
    // Open, and opened for writing.
    bool ensureWritable();
    QSqlDatabase database() const;
    bool flushLog();
    // Runs write inside BEGIN IMMEDIATE ... COMMIT; rolls back when it returns false.
    template<typename Write>
    bool inWriteTransaction(Write &&write);

    QString m_path;
    PasswordVault &m_vault;
    std::chrono::milliseconds m_busyTimeout;
    QString m_connectionName;
    bool m_readOnly = false;
};
