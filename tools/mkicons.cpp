// Build step: writes the program's icon, as the program draws it, into a freedesktop icon theme
// folder: OUT/hicolor/NxN/apps/varnelle-assistant.png for each size the desktop looks up.

#include "app/ProgramIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "varnelle-mkicons: usage: varnelle-mkicons OUTPUT-FOLDER\n");
        return 1;
    }
    const QIcon icon = ProgramIcon::icon();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(args.at(1)).arg(size);
        const QPixmap pixmap = icon.pixmap(size, size);
        if (!QDir().mkpath(folder) || pixmap.width() != size
            || !pixmap.save(folder + QStringLiteral("/varnelle-assistant.png"), "PNG")) {
            std::fprintf(
                stderr, "varnelle-mkicons: cannot write the %dx%d icon into %s\n", size, size, qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
