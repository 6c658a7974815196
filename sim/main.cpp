/*
 * Turns the command line into options, starts the simulated platform with them and runs the event
 * loop; bad arguments exit with 2, a failed listen with 1.
 */
#include "SimOptions.h"
#include "SimPlatform.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Must exist before QCoreApplication::arguments() is read below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("varnelle-sim"));

    QString error;
    const SimOptions options = SimOptions::fromArguments(QCoreApplication::arguments(), &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "varnelle-sim: %s\nTry 'varnelle-sim --help'.\n", qPrintable(error));
        return 2;
    }
    if (options.showHelp) {
        std::fputs(qPrintable(SimOptions::helpText()), stdout);
        return 0;
    }

    SimPlatform platform(options);
    if (!platform.start(options.port)) {
        // Port 0 after a failed start is taken to mean the main port never opened; otherwise the
        // control port is blamed.
        if (platform.port() == 0)
            std::fprintf(stderr, "varnelle-sim: cannot listen on 127.0.0.1 port %u\n", unsigned(options.port));
        else
            std::fprintf(
                stderr, "varnelle-sim: cannot listen on 127.0.0.1 control port %u\n", unsigned(options.controlPort));
        return 1;
    }
    // Scripts wait for the first line to learn the address; the next tells the control port,
    // which stays reachable whatever network fault is on.
    std::printf("varnelle-sim: serving %s\n", qPrintable(platform.baseUrl().toString()));
    std::printf("varnelle-sim: control %s\n", qPrintable(platform.controlUrl(QStringLiteral("/")).toString()));
    // Piped stdout is block-buffered, so without this flush a waiting script would see nothing
    // while exec() runs.
    std::fflush(stdout);
    // Goes to stderr, keeping stdout to the two address lines.
    for (const SimStudentAccount &student : options.students)
        std::fprintf(stderr, "varnelle-sim: student %s %s\n", qPrintable(student.id), qPrintable(student.name));
    return app.exec();
}
