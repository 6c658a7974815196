/*
 * Keeps the study queue as one JSON text in a single table row, over a connection owned elsewhere.
 * Saving replaces that row, clearing deletes it, and reading hands the text to
 * KeptQueue::fromJson, which decides whether it is a usable queue.
 */
#include "store/KeptQueueStore.h"

#include "store/StoreConnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// Only the reference is stored, so the connection must outlive this object.
KeptQueueStore::KeptQueueStore(StoreConnection &connection)
    : m_connection(connection)
{
}

// The whole queue sits in one text column, so a new field in the JSON needs no change to the
// table.
QString KeptQueueStore::keptQueueSchema()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS keptqueue ("
                          "id INTEGER PRIMARY KEY CHECK (id = 1), "
                          "queue TEXT NOT NULL)");
}

KeptRead KeptQueueStore::readKeptQueue(KeptQueue &queue, QString *problem)
{
    QString ignored;
    // Lets fromJson write its reason whether or not the caller wants it.
    QString &why = problem ? *problem : ignored;
    if (!m_connection.ensureOpen())
        return KeptRead::StoreFailed;
    QSqlQuery query(m_connection.database());
    // Selecting from a table that does not exist would be an SQL error and look like a store
    // failure. Asking sqlite_master first makes it NoRun instead.
    if (!query.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'keptqueue'")))
        return KeptRead::StoreFailed;
    if (!query.next())
        return KeptRead::NoRun;
    if (!query.exec(QStringLiteral("SELECT queue FROM keptqueue WHERE id = 1")))
        return KeptRead::StoreFailed;
    // A missing row and a failed step both make next() false; the error type separates NoRun from
    // StoreFailed.
    if (!query.next())
        return query.lastError().type() == QSqlError::NoError ? KeptRead::NoRun : KeptRead::StoreFailed;
    const std::optional<KeptQueue> read = KeptQueue::fromJson(query.value(0).toString(), why);
    if (!read)
        return KeptRead::Damaged;
    // Assigned last, so queue keeps its old value for every other result.
    queue = *read;
    return KeptRead::Kept;
}

// toJson does not check the queue: one without students is stored, but would be read back as
// Damaged.
bool KeptQueueStore::saveKeptQueue(const KeptQueue &queue)
{
    return m_connection.inWriteTransaction([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO keptqueue (id, queue) VALUES (1, ?)"));
        query.addBindValue(queue.toJson());
        return query.exec();
    });
}

// An already empty table counts as success.
bool KeptQueueStore::clearKeptQueue()
{
    return m_connection.inWriteTransaction(
        [&](QSqlQuery &query) { return query.exec(QStringLiteral("DELETE FROM keptqueue")); });
}
