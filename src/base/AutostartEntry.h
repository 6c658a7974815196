#pragma once

#include <QString>

// The desktop's autostart entry that starts the program when the user logs in to the desktop:
// varnelle-assistant.desktop in the user's autostart folder, its Exec naming the program where it
// is. Its presence is the setting: there is no other record of it.
class AutostartEntry
{
public:
    static const QString kFileName;

    // folder: where the desktop reads autostart entries from; the user's own
    // ($XDG_CONFIG_HOME/autostart, ~/.config/autostart without it) when empty. executable: the
    // program the entry starts, an absolute path.
    AutostartEntry(const QString &folder, const QString &executable);

    static QString userFolder();

    QString filePath() const;
    bool exists() const;
    // The entry as it is written.
    QString contents() const;

    // Writes or removes the entry. False, with what went wrong in error, when it could not; an
    // entry written again replaces the old one whole or not at all.
    bool setEnabled(bool enabled, QString *error);

    // The Exec value that runs this program with no arguments, quoted and escaped so that the
    // desktop gives it back exactly, whatever characters its path holds.
    static QString execValue(const QString &program);

private:
    QString m_folder;
    QString m_executable;
};
