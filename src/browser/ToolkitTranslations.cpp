#include "browser/ToolkitTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ToolkitTranslations {

int install()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China));
    // Made once for the whole process: a translator must live as long as it is installed.
    static QTranslator toolkit;
    static QTranslator engine;
    static int installed = -1;
    if (installed >= 0)
        return installed;
    installed = 0;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (auto [translator, catalogue] : {std::pair {&toolkit, "qtbase"}, std::pair {&engine, "qtwebengine"}}) {
        if (translator->load(QLocale(), QLatin1String(catalogue), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            ++installed;
        }
    }
    return installed;
}

} // namespace ToolkitTranslations
