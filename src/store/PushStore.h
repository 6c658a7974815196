#pragma once

#include "store/PushSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

class PasswordVault;
class QSqlQuery;
class StoreConnection;

// The push settings of "设置" (table pushset, one row) and the messages waiting to be pushed
// (table pushqueue), over the database's one connection. Every operation reports success as a
// boolean and shows nothing itself.
class PushStore
{
public:
    PushStore(StoreConnection &connection, PasswordVault &vault);
    PushStore(const PushStore &) = delete;
    PushStore &operator=(const PushStore &) = delete;

    // Defaults (push off) when none are stored; a secret this user's key cannot open reads as
    // empty with secretUnreadable set.
    bool readPushSettings(PushSettings &settings, bool *secretUnreadable = nullptr);
    // keepSecret: the stored secret stays as it is and settings.secret is not used.
    bool savePushSettings(const PushSettings &settings, bool keepSecret = false);
    // Messages waiting to be pushed, oldest first; a message is kept until it is sent. queuePush
    // drops the oldest beyond capacity and gives the new one's id.
    struct QueuedPush {
        qint64 id = 0;
        QString message;
    };
    bool readPushQueue(QList<QueuedPush> &queue);
    bool queuePush(const QString &message, int capacity, qint64 &id);
    bool removePush(qint64 id);
    // The tables as this version makes them, in a database of an older version too.
    static QStringList pushSchema();

private:
    // Each way's address into settings, whose kind is read; chosen is the row's address column.
    static bool readAddresses(QSqlQuery &query, PushSettings &settings, const QString &chosen);

    StoreConnection &m_connection;
    PasswordVault &m_vault;
};
