/*
 * Sets up a temporary program folder, has a separate tool fill its database, and gives tests
 * direct access to that file through SQL or as bytes.
 */
#include "TempAppFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

TempAppFolder::TempAppFolder(bool withDatabase)
{
    m_valid = m_dir.isValid() && QDir().mkpath(path() + QStringLiteral("sysfiles"));
    if (m_valid && withDatabase)
        m_valid = makeDatabase(databasePath());
}

bool TempAppFolder::makeDatabase(const QString &target)
{
    QProcess tool;
    tool.start(QStringLiteral(VARNELLE_TOOLS_DIR "/varnelle-mkdbase"),
               {QStringLiteral(VARNELLE_DBASE_SQL), target});
    // A tool that cannot start, crashes, reports an error or takes over 30 seconds makes the
    // folder invalid.
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool TempAppFolder::execRaw(const QString &sql, QStringList *rows) const
{
    // A fresh name keeps this connection apart from others open in the process.
    const QString name = QUuid::createUuid().toString();
    bool ok = false;
    {
        // The inner block destroys the query and the handle before removeDatabase, which needs the
        // connection to be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databasePath());
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.exec(sql);
            while (ok && rows && query.next()) {
                QStringList cells;
                for (int c = 0; c < query.record().count(); ++c)
                    cells << query.value(c).toString();
                rows->append(cells.join(QLatin1Char('|')));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QByteArray TempAppFolder::rawBytes() const
{
    QByteArray bytes;
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-journal")}) {
        QFile file(databasePath() + suffix);
        // Side files that do not exist are skipped.
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    return bytes;
}
