#include "app/InstalledFiles.h"

#include <QDir>

QString InstalledFiles::sysfilesFolder(const QString &programFolder)
{
    // VARNELLE_DATA_FROM_BIN: the program's data folder as seen from the executables' folder, as
    // the build's install rules lay them out (../share/varnelle-assistant).
    return QDir::cleanPath(programFolder + QStringLiteral(VARNELLE_DATA_FROM_BIN "/sysfiles")) + QLatin1Char('/');
}
