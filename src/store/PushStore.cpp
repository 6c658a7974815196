#include "store/PushStore.h"

#include "store/PasswordVault.h"
#include "store/StoreConnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <optional>
#include <utility>

namespace {

bool hasTable(QSqlQuery &query, const QString &name)
{
    query.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    query.addBindValue(name);
    return query.exec() && query.next();
}

// A null QString binds as SQL NULL, which the NOT NULL columns refuse; unset text fields of
// PushSettings are null.
QString notNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

PushStore::PushStore(StoreConnection &connection, PasswordVault &vault)
    : m_connection(connection)
    , m_vault(vault)
{
}

QStringList PushStore::pushSchema()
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
                       "message TEXT NOT NULL)"),
        // Each way's own address. pushset.address keeps the chosen way's, as it always has, so
        // that the row reads the same in every version; this row adds the one not chosen.
        QStringLiteral("CREATE TABLE IF NOT EXISTS pushaddress ("
                       "id INTEGER PRIMARY KEY CHECK (id = 1), "
                       "web TEXT NOT NULL, "
                       "mail TEXT NOT NULL)")};
}

bool PushStore::readPushSettings(PushSettings &settings, bool *secretUnreadable)
{
    if (secretUnreadable)
        *secretUnreadable = false;
    if (!m_connection.ensureOpen())
        return false;
    QSqlQuery query(m_connection.database());
    // A database this version could not upgrade (read-only) keeps push off.
    if (!hasTable(query, QStringLiteral("pushset"))) {
        settings = PushSettings {};
        return true;
    }
    if (!query.exec(QStringLiteral("SELECT kind, address, mailServer, mailPort, mailSecurity, mailUser, mailFrom, "
                                   "secret, hourly FROM pushset WHERE id = 1")))
        return false;
    PushSettings read;
    QString chosen;
    if (query.next()) {
        read.kind = PushSettings::kindFromName(query.value(0).toString());
        chosen = query.value(1).toString();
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
    if (!readAddresses(query, read, chosen))
        return false;
    settings = read;
    return true;
}

bool PushStore::readAddresses(QSqlQuery &query, PushSettings &settings, const QString &chosen)
{
    std::optional<std::pair<QString, QString>> kept;
    if (hasTable(query, QStringLiteral("pushaddress"))) {
        if (!query.exec(QStringLiteral("SELECT web, mail FROM pushaddress WHERE id = 1")))
            return false;
        if (query.next())
            kept = std::pair {query.value(0).toString(), query.value(1).toString()};
        else if (query.lastError().type() != QSqlError::NoError)
            return false;
    }
    switch (settings.kind) {
    case PushSettings::Kind::Mail:
        settings.mailTo = chosen;
        settings.address = kept ? kept->first : QString();
        break;
    case PushSettings::Kind::Ntfy:
    case PushSettings::Kind::Webhook:
        settings.address = chosen;
        settings.mailTo = kept ? kept->second : QString();
        break;
    case PushSettings::Kind::Off:
        if (kept) {
            settings.address = kept->first;
            settings.mailTo = kept->second;
        } else if (!chosen.contains(QLatin1String("://")) && chosen.contains(QLatin1Char('@'))) {
            // Written before each way had its own: the one address goes where it fits.
            settings.mailTo = chosen;
        } else {
            settings.address = chosen;
        }
        break;
    }
    return true;
}

bool PushStore::savePushSettings(const PushSettings &settings, bool keepSecret)
{
    std::optional<QString> stored = QStringLiteral("");
    if (!keepSecret && !settings.secret.isEmpty()) {
        stored = m_vault.protect(settings.secret);
        if (!stored)
            return false;
    }
    return m_connection.inWriteTransaction([&](QSqlQuery &query) {
        QString kept = *stored;
        if (keepSecret) {
            if (!query.exec(QStringLiteral("SELECT secret FROM pushset WHERE id = 1")))
                return false;
            kept = query.next() ? query.value(0).toString() : QStringLiteral("");
        }
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO pushset (id, kind, address, mailServer, mailPort, "
                                     "mailSecurity, mailUser, mailFrom, secret, hourly) "
                                     "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // The chosen way's address, as an older version reads it; with push off, the one given.
        const QString chosen = settings.kind == PushSettings::Kind::Off && settings.address.isEmpty()
            ? settings.mailTo
            : settings.target();
        query.addBindValue(PushSettings::kindName(settings.kind));
        query.addBindValue(notNull(chosen));
        query.addBindValue(notNull(settings.mailServer));
        query.addBindValue(settings.mailPort);
        query.addBindValue(settings.mailSecurity == PushSettings::MailSecurity::Tls ? QStringLiteral("tls")
                                                                                    : QStringLiteral("starttls"));
        query.addBindValue(notNull(settings.mailUser));
        query.addBindValue(notNull(settings.mailFrom));
        query.addBindValue(kept);
        query.addBindValue(settings.hourlyProgress ? 1 : 0);
        if (!query.exec())
            return false;
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO pushaddress (id, web, mail) VALUES (1, ?, ?)"));
        query.addBindValue(notNull(settings.address));
        query.addBindValue(notNull(settings.mailTo));
        return query.exec();
    });
}

bool PushStore::readPushQueue(QList<QueuedPush> &queue)
{
    if (!m_connection.ensureOpen())
        return false;
    QSqlQuery query(m_connection.database());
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

bool PushStore::queuePush(const QString &message, int capacity, qint64 &id)
{
    return m_connection.inWriteTransaction([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("INSERT INTO pushqueue (message) VALUES (?)"));
        query.addBindValue(notNull(message));
        if (!query.exec())
            return false;
        // Read before the next prepare, which discards the insert's result. The id counts only
        // when the commit succeeds too.
        id = query.lastInsertId().toLongLong();
        // Trims by newest ids: with capacity 3 and ids 4, 5, 6 and 7, the subquery keeps 7, 6 and
        // 5, and 4 goes. A capacity of 0 drops the new message as well.
        query.prepare(QStringLiteral(
            "DELETE FROM pushqueue WHERE id NOT IN (SELECT id FROM pushqueue ORDER BY id DESC LIMIT ?)"));
        query.addBindValue(capacity);
        return query.exec();
    });
}

// An id that is already gone, such as one trimmed by queuePush, deletes nothing and still
// succeeds.
bool PushStore::removePush(qint64 id)
{
    return m_connection.inWriteTransaction([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("DELETE FROM pushqueue WHERE id = ?"));
        query.addBindValue(id);
        return query.exec();
    });
}
