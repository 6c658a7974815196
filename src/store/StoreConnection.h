#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class QSqlDatabase;
class QSqlQuery;

// The one connection to the program's database file that every part of the store works over:
// opened on first use and kept until the end, with the busy timeout and the write transaction that
// let two running copies of the program share the file.
//
// Writes take the write lock up front (BEGIN IMMEDIATE), waits for a busy file are bounded by the
// busy timeout, and the write-ahead log lets readers go on while another copy writes. A database
// the user can read but not write (a read-only file, a folder the user cannot write, a read-only
// medium) is opened for reading only: every read works, every write fails.
class StoreConnection
{
public:
    // tables: the statements that make the tables this version adds (CREATE TABLE IF NOT EXISTS),
    // run in this order each time the file is opened for writing.
    StoreConnection(QString path, std::chrono::milliseconds busyTimeout, QStringList tables);
    ~StoreConnection();
    StoreConnection(const StoreConnection &) = delete;
    StoreConnection &operator=(const StoreConnection &) = delete;

    QString path() const { return m_path; }
    // The program never creates its database: false for a missing or damaged file, or one that
    // cannot be read just now.
    bool ensureOpen();
    // Open, and opened for writing.
    bool ensureWritable();
    // The open connection; use only after ensureOpen.
    QSqlDatabase database() const;
    // Runs write inside BEGIN IMMEDIATE ... COMMIT; rolls back when it returns false.
    bool inWriteTransaction(const std::function<bool(QSqlQuery &)> &write);
    // Copies the log into the main file, so that old versions of changed rows leave the disk. True
    // also when another copy's read stops it short: the next write finishes the job.
    bool flushLog();

private:
    QString m_path;
    std::chrono::milliseconds m_busyTimeout;
    QStringList m_tables;
    QString m_connectionName;
    bool m_readOnly = false;
};
