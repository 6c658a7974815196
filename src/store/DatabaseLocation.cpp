#include "store/DatabaseLocation.h"

#include "store/DatabaseMaker.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

DatabaseLocation::DatabaseLocation(const QString &programFolder, const QString &userFolder)
{
    const QString beside = programFolder + QStringLiteral("sysfiles/dbase.kvq");
    // Whether it can be written is the store's business: a database going elsewhere because its
    // folder became read-only would leave every stored student behind.
    m_besideProgram = QFileInfo(beside).isFile();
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
