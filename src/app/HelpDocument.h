#pragma once

#include <QString>

// The user's guide that ships in sysfiles beside the executable (or, installed, in the program's
// data folder), opened with whatever the desktop opens such documents with.
class HelpDocument
{
public:
    // appFolder ends with a separator. The guide beside the executable when it is there, else the
    // installed one.
    static QString path(const QString &appFolder);
    // Hands the document to the desktop. Whether anything opened is not the program's business:
    // a missing file or a desktop without a word processor shows nothing here.
    static void open(const QString &appFolder);
};
