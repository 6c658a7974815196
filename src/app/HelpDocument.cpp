/*
 * Looks for the guide in two folders and lets the desktop open the one chosen.
 */
#include "app/HelpDocument.h"

#include "app/InstalledFiles.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

QString HelpDocument::path(const QString &appFolder)
{
    const QString guide = QStringLiteral("使用教程.doc");
    const QString beside = appFolder + QStringLiteral("sysfiles/") + guide;
    const QString installed = InstalledFiles::sysfilesFolder(appFolder) + guide;
    // When neither copy exists, the path beside the executable is returned all the same.
    return !QFileInfo::exists(beside) && QFileInfo::exists(installed) ? installed : beside;
}

void HelpDocument::open(const QString &appFolder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path(appFolder)));
}
