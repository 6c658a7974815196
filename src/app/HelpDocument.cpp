#include "app/HelpDocument.h"

#include "app/GuideWindow.h"
#include "app/InstalledFiles.h"
#include "browser/MessageBoxes.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace {

// The file beside the executable when it is there, else the installed one when that is there,
// else the one beside (where a message then says it should be).
QString shippedFile(const QString &appFolder, const QString &name)
{
    const QString beside = appFolder + QStringLiteral("sysfiles/") + name;
    const QString installed = InstalledFiles::sysfilesFolder(appFolder) + name;
    return !QFileInfo::exists(beside) && QFileInfo::exists(installed) ? installed : beside;
}

} // namespace

QString HelpDocument::path(const QString &appFolder)
{
    return shippedFile(appFolder, QStringLiteral("使用教程.doc"));
}

QString HelpDocument::htmlPath(const QString &appFolder)
{
    return shippedFile(appFolder, QStringLiteral("使用教程.html"));
}

HelpDocument::Shown HelpDocument::open(const QString &appFolder, QWidget *parent, const Desktop &desktop)
{
    const QString html = htmlPath(appFolder);
    if (QFileInfo::exists(html)) {
        // One guide window for the program: asked again, the same comes to the front.
        static QPointer<GuideWindow> window;
        if (!window || window->parent() != parent)
            window = new GuideWindow(parent);
        if (window->showGuide(html))
            return Shown::InWindow;
    }
    const QString document = path(appFolder);
    const QUrl documentUrl = QUrl::fromLocalFile(document);
    if (QFileInfo::exists(document) && (desktop ? desktop(documentUrl) : QDesktopServices::openUrl(documentUrl)))
        return Shown::ByDesktop;
    const QString where = QDir::toNativeSeparators(QFileInfo::exists(document) ? document : html);
    MessageBoxes::plain(parent,
        QFileInfo::exists(document) ? QStringLiteral("这台电脑上没有能打开使用教程的程序。使用教程在：\r%1").arg(where)
                                    : QStringLiteral("找不到使用教程，它应在：\r%1").arg(where));
    return Shown::NotShown;
}
