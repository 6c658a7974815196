// Build step: makes the program's database file from the checked-in SQL script.
// An existing file is left exactly as it is: it may hold a user's students.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

namespace {

int fail(const QString &text)
{
    std::fprintf(stderr, "varnelle-mkdbase: %s\n", qPrintable(text));
    return 1;
}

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: varnelle-mkdbase SCRIPT.sql TARGET.kvq"));
    const QString scriptPath = args.at(1);
    const QString target = args.at(2);
    if (QFileInfo::exists(target))
        return 0;

    QFile scriptFile(scriptPath);
    if (!scriptFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(scriptPath));
    const QString script = QString::fromUtf8(scriptFile.readAll());

    QDir().mkpath(QFileInfo(target).absolutePath());
    // Build into a temporary file and move it into place, so an interrupted build never leaves a
    // half-made database that a later build would keep.
    const QString temp = target + QStringLiteral(".part");
    QFile::remove(temp);
    // The file holds students' names and identity numbers: readable by the user only. Made empty
    // here with those rights, which the journal SQLite keeps beside it while building takes over,
    // and so do the log files the program makes beside it later.
    {
        QFile empty(temp);
        if (!empty.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
            return fail(QStringLiteral("cannot create %1").arg(temp));
    }
    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mkdbase"));
        db.setDatabaseName(temp);
        if (!db.open())
            return fail(db.lastError().text());
        QSqlQuery query(db);
        db.transaction();
        for (const QString &statement : statements(script)) {
            if (!query.exec(statement)) {
                rc = fail(QStringLiteral("%1: %2").arg(statement, query.lastError().text()));
                break;
            }
        }
        if (rc == 0)
            db.commit();
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mkdbase"));
    if (rc != 0) {
        QFile::remove(temp);
        return rc;
    }
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        // Another build made it meanwhile; theirs stays.
        if (QFileInfo::exists(target))
            return 0;
        return fail(QStringLiteral("cannot create %1").arg(target));
    }
    return 0;
}
