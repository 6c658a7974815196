#pragma once

#include <QString>

// The files an installed program ships outside its executable's folder: sysfiles (the database
// script, the user's guide) under the data folder of its installation prefix, found from where the
// executable is, so that a program installed under any prefix finds its own.
class InstalledFiles
{
public:
    // programFolder ends with a separator; so does the result.
    static QString sysfilesFolder(const QString &programFolder);
};
