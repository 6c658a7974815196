#pragma once

#include "store/KeptQueue.h"
#include "store/KeptRead.h"

#include <QString>

class StoreConnection;

// The study queue kept while it is on (table keptqueue, one row at most), over the database's
// one connection; read as the kept run is.
class KeptQueueStore
{
public:
    explicit KeptQueueStore(StoreConnection &connection);
    KeptQueueStore(const KeptQueueStore &) = delete;
    KeptQueueStore &operator=(const KeptQueueStore &) = delete;

    KeptRead readKeptQueue(KeptQueue &queue, QString *problem = nullptr);
    // Replaces the kept queue; false when the store cannot be written.
    bool saveKeptQueue(const KeptQueue &queue);
    bool clearKeptQueue();
    // The table as this version makes it, in a database of an older version too.
    static QString keptQueueSchema();

private:
    StoreConnection &m_connection;
};
