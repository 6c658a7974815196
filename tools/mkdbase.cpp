// Build step: makes the program's database file from the checked-in SQL script.
// An existing file is left exactly as it is: it may hold a user's students.

#include "store/DatabaseMaker.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "varnelle-mkdbase: usage: varnelle-mkdbase SCRIPT.sql TARGET.kvq\n");
        return 1;
    }
    QString error;
    if (!DatabaseMaker::make(args.at(1), args.at(2), &error)) {
        std::fprintf(stderr, "varnelle-mkdbase: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
