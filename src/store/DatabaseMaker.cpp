#include "store/DatabaseMaker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Splits the script at semicolons that end a line; the script has no semicolons inside strings
// except at statement ends, and comments are whole lines.
QStringList statements(const QString &script)
{
    QStringList result;
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("--")) || trimmed.isEmpty())
            continue;
        current += line + QLatin1Char('\n');
        if (trimmed.endsWith(QLatin1Char(';'))) {
            result << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        result << current.trimmed();
    return result;
}

bool failed(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Runs the script into the empty file at path.
bool runScript(const QString &script, const QString &path, QString *error)
{
    const QString connection = QStringLiteral("databasemaker-%1").arg(QCoreApplication::applicationPid());
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            ok = failed(error, db.lastError().text());
        } else {
            QSqlQuery query(db);
            db.transaction();
            const QStringList all = statements(script);
            for (const QString &statement : all) {
                if (!query.exec(statement)) {
                    ok = failed(error, QStringLiteral("%1: %2").arg(statement, query.lastError().text()));
                    break;
                }
            }
            if (ok)
                ok = db.commit() || failed(error, db.lastError().text());
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

} // namespace

bool DatabaseMaker::make(const QString &scriptPath, const QString &target, QString *error)
{
    if (QFileInfo::exists(target))
        return true;

    QFile scriptFile(scriptPath);
    if (!scriptFile.open(QIODevice::ReadOnly))
        return failed(error, QStringLiteral("cannot read %1").arg(scriptPath));
    const QString script = QString::fromUtf8(scriptFile.readAll());

    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return failed(error, QStringLiteral("cannot create the folder of %1").arg(target));
    // Made under a name of its own and moved into place, so that an interrupted start or build
    // never leaves a half-made database that would be kept, and two programs making it at once
    // do not write into the same file.
    const QString temp = QStringLiteral("%1.part-%2").arg(target).arg(QCoreApplication::applicationPid());
    QFile::remove(temp);
    // The file holds students' names and identity numbers: readable by the user only. Made empty
    // here with those rights, which the journal SQLite keeps beside it while building takes over,
    // and so do the log files the program makes beside it later.
    {
        QFile empty(temp);
        if (!empty.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
            return failed(error, QStringLiteral("cannot create %1").arg(temp));
    }
    if (!runScript(script, temp, error)) {
        QFile::remove(temp);
        return false;
    }
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        // Another program made it meanwhile; theirs stays.
        if (QFileInfo::exists(target))
            return true;
        return failed(error, QStringLiteral("cannot create %1").arg(target));
    }
    return true;
}
