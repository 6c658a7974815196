#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <optional>

// The collected variants of the platform's pages, read in place from their folder.
namespace PageVariants {

inline QDir folder()
{
    return QDir(QStringLiteral(VARNELLE_PAGE_VARIANTS));
}

inline bool available()
{
    return folder().exists(QStringLiteral("README.md"));
}

// The page at path under the folder (all but one are UTF-8); nullopt when it cannot be read.
inline std::optional<QString> page(const QString &path)
{
    QFile file(folder().filePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

} // namespace PageVariants
