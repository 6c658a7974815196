#include "app/HelpDocument.h"

#include <QDesktopServices>
#include <QUrl>

QString HelpDocument::path(const QString &appFolder)
{
    return appFolder + QStringLiteral("sysfiles/使用教程.doc");
}

void HelpDocument::open(const QString &appFolder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path(appFolder)));
}
