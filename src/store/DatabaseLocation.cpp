/*
 * Settles the database path once, in the constructor; prepare then creates the file only for the
 * user's folder.
 */
#include "store/DatabaseLocation.h"

#include "store/DatabaseMaker.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

DatabaseLocation::DatabaseLocation(const QString &programFolder, const QString &userFolder)
{
    const QFileInfo sysfiles(programFolder + QStringLiteral("sysfiles"));
    // Plain joining relies on the trailing separator: "/opt/app/" gives
    // "/opt/app/sysfiles/dbase.kvq".
    const QString beside = programFolder + QStringLiteral("sysfiles/dbase.kvq");
    m_besideProgram = sysfiles.isDir() && sysfiles.isWritable() && QFileInfo(beside).isFile();
    m_path = m_besideProgram ? beside : QDir(userFolder).filePath(QStringLiteral("dbase.kvq"));
}

QString DatabaseLocation::userDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("varnelle-assistant"));
}

bool DatabaseLocation::prepare(const QString &script, QString *error) const
{
    if (m_besideProgram)
        return true;
    // DatabaseMaker::make returns true at once when the file exists, so calling this at each start
    // keeps the stored data.
    return DatabaseMaker::make(script, m_path, error);
}
