/*
 * Turns the autostart setting into a file: setEnabled writes contents() to filePath() or deletes
 * that file, and exists reads the setting back from disk. Only the folder and the program path are
 * kept in memory, so a change made outside shows up at the next call. The Exec line passes through
 * execValue, which escapes in two layers.
 */
#include "base/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

const QString AutostartEntry::kFileName = QStringLiteral("varnelle-assistant.desktop");

AutostartEntry::AutostartEntry(const QString &folder, const QString &executable)
    : m_folder(folder.isEmpty() ? userFolder() : folder)
    , m_executable(executable)
{
}

QString AutostartEntry::userFolder()
{
    // GenericConfigLocation is $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString AutostartEntry::filePath() const
{
    return QDir(m_folder).filePath(kFileName);
}

bool AutostartEntry::exists() const
{
    // A folder of that name does not count as an entry.
    return QFileInfo(filePath()).isFile();
}

QString AutostartEntry::execValue(const QString &program)
{
    // Inside double quotes the desktop takes '"', '`', '$' and '\' only after a backslash, and
    // reads "%%" as one '%'.
    QString quoted;
    // First layer: /a$b 5% becomes /a\$b 5%%.
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
        if (c == QLatin1Char('%'))
            quoted += c;
    }
    // Added after the loop, so these two quotes stay unescaped.
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // The value is a string first, read before the quotes: its own escapes come on top, so a
    // backslash in the path ends up as four.
    QString value;
    // Second layer: the backslash in \$ is doubled, so the example ends as "/a\\$b 5%%".
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QString AutostartEntry::contents() const
{
    // arg makes a single replacement pass, so percent signs in the inserted value stay as they
    // are.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Varnelle挂机助手\n"
                          "Comment=登录系统后自动启动挂机助手\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execValue(m_executable));
}

bool AutostartEntry::setEnabled(bool enabled, QString *error)
{
    const QString path = filePath();
    if (!enabled) {
        QFile file(path);
        // Disabling an entry that is not there counts as success.
        if (!file.exists() || file.remove())
            return true;
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!QDir().mkpath(m_folder)) {
        if (error)
            *error = QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and only commit puts it in place, so a failure at any
    // of the three steps leaves an existing entry untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents().toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
