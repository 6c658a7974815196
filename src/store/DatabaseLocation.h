#pragma once

#include <QString>

// Where the program's database lives. A program folder whose sysfiles folder holds dbase.kvq keeps
// it there, whether the user may write it or not: the program run from its build folder, copied
// together with its database, or such a folder later made read-only (a shared or read-only medium,
// another user's folder), where the store opens it for reading only. Only a program without one
// beside it (an installed one) keeps it in the user's data folder, made there from the installed
// script when the program first starts.
class DatabaseLocation
{
public:
    // programFolder ends with a separator; userFolder is the folder the database goes to when it
    // is not beside the program.
    DatabaseLocation(const QString &programFolder, const QString &userFolder);

    // $XDG_DATA_HOME/varnelle-assistant (~/.local/share without the variable).
    static QString userDataFolder();

    bool besideProgram() const { return m_besideProgram; }
    QString databasePath() const { return m_path; }

    // Makes the database in the user's folder from script when it is not there yet. True when
    // there is nothing to make or it was made; false, with what went wrong in error, when it
    // could not be made (the program's start-up check then finds no database). Beside the program
    // nothing is made: the build made that one.
    bool prepare(const QString &script, QString *error) const;

private:
    bool m_besideProgram = false;
    QString m_path;
};
