// Prepares the database of a demonstration copy of the program: the simulated platform's address
// as home page and one student who can log in there. Goes through the program's own store, so
// the password is protected exactly as the program protects it.

#include "store/Dbase.h"
#include "store/PasswordVault.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Exits with 2 when a required option is missing, 1 when the store refuses a write, and 0 once
// both the home page and the student are stored.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prepares a demonstration program folder."));
    parser.addHelpOption();
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("Program folder holding sysfiles/dbase.kvq."), QStringLiteral("path"));
    const QCommandLineOption keys(QStringLiteral("keys"), QStringLiteral("Folder of the password key."), QStringLiteral("path"));
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Home page address."), QStringLiteral("url"));
    const QCommandLineOption login(QStringLiteral("login"), QStringLiteral("The student's login address."), QStringLiteral("url"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Student name."), QStringLiteral("text"));
    const QCommandLineOption account(QStringLiteral("account"), QStringLiteral("Identity number."), QStringLiteral("text"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password."), QStringLiteral("text"));
    const QCommandLineOption minutes(QStringLiteral("minutes"), QStringLiteral("Minutes per course."), QStringLiteral("n"), QStringLiteral("600"));
    parser.addOptions({folder, keys, home, login, name, account, password, minutes});
    // Ends the process itself on --help or an unknown option, so nothing below runs and no
    // database is opened in those cases.
    parser.process(app);
    // minutes is not in this list because it has a default of 600. isSet only tells whether the
    // option was given, so an empty value passes.
    for (const QCommandLineOption &required : {folder, keys, home, login, name, account, password}) {
        if (!parser.isSet(required)) {
            std::fprintf(stderr, "demosetup: --%s is required\n", qPrintable(required.names().first()));
            return 2;
        }
    }
    QString appFolder = parser.value(folder);
    // Makes both spellings of the folder equal: /srv/demo becomes /srv/demo/, and /srv/demo/ stays
    // as it is.
    if (!appFolder.endsWith(QLatin1Char('/')))
        appFolder += QLatin1Char('/');
    PasswordVault vault(parser.value(keys));
    Tdm_Dbase db(appFolder, vault);
    // Stored ahead of the student and not undone if the student fails, so an exit with 1 can still
    // leave a new home page behind.
    if (!db.saveMainURL(parser.value(home))) {
        std::fprintf(stderr, "demosetup: cannot store the home page in %s\n", qPrintable(db.databasePath()));
        return 1;
    }
    // The values are matched to the fields by position, so this order must follow the declaration
    // of StudentRecord.
    const StudentRecord student{parser.value(name), parser.value(login), parser.value(account),
                                parser.value(password), parser.value(minutes).toInt()};
    bool exists = false;
    // Looking the name up first lets the tool run again on the same folder: a known name is
    // updated, a new one inserted. If the lookup itself fails, the || stops there and neither
    // write is tried.
    if (!db.nameExists(student.name, exists)
        || !(exists ? db.updateStudent(student.name, student) : db.insertStudent(student))) {
        std::fprintf(stderr, "demosetup: cannot store the student\n");
        return 1;
    }
    return 0;
}
