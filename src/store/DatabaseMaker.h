#pragma once

#include <QString>

// Makes the program's database file from its SQL script: at build time beside the executable, and
// at the first start of an installed program in the user's data folder. An existing file is left
// exactly as it is: it may hold a user's students.
class DatabaseMaker
{
public:
    // True when target exists afterwards (made here, or already there); otherwise false, with what
    // went wrong in error. The file is readable by the user only and appears whole or not at all.
    static bool make(const QString &scriptPath, const QString &target, QString *error);
};
