#pragma once

#include "store/KeptQueueStore.h"
#include "store/KeptRead.h"
#include "store/KeptRun.h"
#include "store/PushStore.h"
#include "store/StoreConnection.h"
#include "store/StudentRecord.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class PasswordVault;
class QSqlQuery;

// The program's database: sysfiles/dbase.kvq under a program folder, or a file named outright
// (where DatabaseLocation puts it), tables xy (students) and sysset (settings) and the kept run.
// One connection (StoreConnection), opened on first use and kept until the end; the push settings
// and outbox (push()) and the kept study queue (keptQueue()) work over it. Every operation reports
// success as a boolean and shows nothing itself.
//
// Two running copies of the program may share the file, and a database the user can read but not
// write is opened for reading only: StoreConnection says how.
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
        StoreFailed, // the database could not be read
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
    // How a write of one student ended, when it did not: the dialog tells a key it cannot use
    // apart from a refusal of the store.
    enum class WriteOutcome {
        Written,
        StoreRefused, // the name is taken, no row has the old name, or the store failed
        PasswordKeyUnreadable, // this user's key file is there but cannot be read: nothing stored
    };
    // False when the name is taken.
    bool insertStudent(const StudentRecord &student, WriteOutcome *outcome = nullptr);
    // Sets all five columns of the row with oldName; false when the new name is taken by another
    // row or no row has oldName.
    bool updateStudent(const QString &oldName, const StudentRecord &student, WriteOutcome *outcome = nullptr);
    // As updateStudent, but the stored password stays as it is and student.password is not used:
    // for a student whose password this user's key cannot open and nobody typed again. Needs no key.
    bool updateStudentKeepingPassword(const QString &oldName, const StudentRecord &student);
    bool deleteStudent(const QString &name);

    // The automatic run kept while it is on (table keptrun, one row at most).
    using KeptRunRead = KeptRead;
    KeptRunRead readKeptRun(KeptRun &run, QString *problem = nullptr);
    // Replaces the kept run; false when the store cannot be written.
    bool saveKeptRun(const KeptRun &run);
    bool clearKeptRun();
    // The table as this version makes it, in a database of an older version too.
    static QString keptRunSchema();

    // The push settings and the messages waiting to be pushed (tables pushset and pushqueue).
    PushStore &push() { return m_push; }
    // The study queue kept while it is on (table keptqueue).
    KeptQueueStore &keptQueue() { return m_keptQueue; }

private:
    // The common part of storing a student: the store writable, the password protected, then write
    // in one transaction (and the log flushed after it when flushLog), the outcome told.
    bool writeStudent(const StudentRecord &student, WriteOutcome *outcome,
        const std::function<bool(QSqlQuery &, const QString &storedPassword)> &write, bool flushLog = false);
    bool readStudentRow(const QString &name, StudentRecord &student, ReadOutcome &outcome, bool withoutPassword);

    PasswordVault &m_vault;
    StoreConnection m_connection;
    PushStore m_push;
    KeptQueueStore m_keptQueue;
};
