// The Chromium side of the side-by-side benchmarks: Debian's Chromium (or $VARNELLE_CHROMIUM),
// started headful on the same display with a fresh profile folder, driven through the same pages
// as program_player and bare_player over its remote debugging socket. By --stage:
//   home    Chromium opens the home page; says "home page finished" with the time from its launch
//           to the page's load event;
//   pages   logs in in the first tab, opens the player in a second tab in front, brings the first
//           tab to the course-selection page; says "pages open";
//   player  logs in and opens the player in the same tab; with --window minimised the window is
//           then minimised by the browser's own call (Browser.setWindowBounds), which on X asks the
//           window manager to iconify it. A virtual X server has none: the window stays mapped and
//           the page visible to its scripts, as the bare view's does. Says "player open" with the
//           page's visibility then.
// Chromium runs in a session of its own, which this driver names first ("chromium session PID"):
// that session is what the benchmark measures, without the driver. Once the pages are there the
// driver leaves the debugging socket and only waits to be ended.
//
// Started by bench_startmem and bench_cpustudy; see bench/run.

#include "DevToolsClient.h"
#include "PlayerDriver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

using PlayerDriver::fail;
using PlayerDriver::waitUntil;

bool pageAt(DevToolsClient &devTools, const QString &session, const QString &path, int timeoutMs)
{
    const QString script
        = QStringLiteral("location.pathname.toLowerCase() === %1 && document.readyState === 'complete'")
              .arg(QLatin1Char('\'') + path.toLower() + QLatin1Char('\''));
    return waitUntil([&] { return devTools.evaluate(session, script, 2000).toBool(); }, timeoutMs);
}

bool clockRunning(DevToolsClient &devTools, const QString &session, int timeoutMs)
{
    QString first;
    return waitUntil(
        [&] {
            const QString text = devTools.evaluate(session, PlayerDriver::studyTimeScript(), 2000).toString();
            if (!PlayerDriver::isStudyTime(text))
                return false;
            if (first.isEmpty())
                first = text;
            return text != first;
        },
        timeoutMs);
}

int quit(const QString &why)
{
    fail(QStringLiteral("chromium_player: ") + why);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const PlayerDriver::Arguments arguments = PlayerDriver::parse(app, false);
    if (!arguments.error.isEmpty())
        return quit(arguments.error) + 1;

    // A fresh profile: the benchmark gives every run a home folder of its own.
    const QDir profile(QDir::home().filePath(QStringLiteral("chromium-profile")));
    QStringList switches {QStringLiteral("--user-data-dir=") + profile.path(),
        QStringLiteral("--remote-debugging-port=0"), QStringLiteral("--no-first-run"),
        QStringLiteral("--no-default-browser-check"), QStringLiteral("--password-store=basic"),
        QStringLiteral("--window-position=0,0"), QStringLiteral("--window-size=1366,768")};
    // The program's engine runs without its sandbox where it cannot have one (as root): so does this.
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        switches << QStringLiteral("--no-sandbox");
    switches << arguments.login.toString();

    QProcess chromium;
    chromium.setProgram(qEnvironmentVariable("VARNELLE_CHROMIUM", QStringLiteral("/usr/bin/chromium")));
    chromium.setArguments(switches);
    chromium.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    chromium.setStandardOutputFile(QProcess::nullDevice());
    chromium.setChildProcessModifier([] {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    const qint64 launched = QDateTime::currentMSecsSinceEpoch();
    chromium.start();
    if (!chromium.waitForStarted(30000))
        return quit(QStringLiteral("Chromium did not start"));
    std::printf("chromium session %lld\n", chromium.processId());
    std::fflush(stdout);

    // Chromium writes the port it took and its browser socket's path into the profile folder.
    QUrl socket;
    const bool listening = waitUntil(
        [&] {
            QFile file(profile.filePath(QStringLiteral("DevToolsActivePort")));
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QList<QByteArray> lines = file.readAll().split('\n');
            if (lines.size() < 2 || lines[1].isEmpty())
                return false;
            socket = QUrl(QStringLiteral("ws://127.0.0.1:%1%2")
                              .arg(QString::fromLatin1(lines[0]).trimmed(), QString::fromLatin1(lines[1]).trimmed()));
            return true;
        },
        60000);
    DevToolsClient devTools;
    if (!listening || !devTools.open(socket, 10000))
        return quit(QStringLiteral("no debugging socket"));
    const QString first = devTools.firstPage();
    const QString firstSession = first.isEmpty() ? QString() : devTools.attach(first);
    if (firstSession.isEmpty())
        return quit(QStringLiteral("no page to attach to"));
    if (!pageAt(devTools, firstSession, arguments.login.path(), 60000))
        return quit(QStringLiteral("the home page did not load"));

    if (arguments.stage == QLatin1String("home")) {
        const double loaded
            = devTools.evaluate(firstSession, QStringLiteral("performance.timing.loadEventEnd")).toDouble();
        std::printf("home page finished; since launch %.0f ms\n", loaded - double(launched));
    } else {
        devTools.evaluate(firstSession, PlayerDriver::logInScript(arguments));
        if (!pageAt(devTools, firstSession, QStringLiteral("/Space/Default.aspx"), 60000))
            return quit(QStringLiteral("the login did not lead to the student's space"));
        const QUrl player = PlayerDriver::playerUrl(arguments.login);
        QString playerSession = firstSession;
        if (arguments.stage == QLatin1String("pages"))
            playerSession = devTools.attach(devTools.newPage(player));
        else
            devTools.evaluate(firstSession, QStringLiteral("location.href = '%1'; true").arg(player.toString()));
        if (playerSession.isEmpty() || !clockRunning(devTools, playerSession, 60000))
            return quit(QStringLiteral("the player's clock does not run"));
        if (arguments.stage == QLatin1String("pages")) {
            const QUrl list = PlayerDriver::courseListUrl(arguments.login);
            devTools.evaluate(firstSession, QStringLiteral("location.href = '%1'; true").arg(list.toString()));
            if (!pageAt(devTools, firstSession, list.path(), 60000))
                return quit(QStringLiteral("the course-selection page did not load"));
            std::printf("pages open\n");
        } else {
            if (arguments.minimised) {
                const QString target = devTools.call(QStringLiteral("Target.getTargetInfo"), {}, playerSession)
                                           .value(QLatin1String("targetInfo"))
                                           .toObject()
                                           .value(QLatin1String("targetId"))
                                           .toString();
                const int window
                    = devTools
                          .call(QStringLiteral("Browser.getWindowForTarget"), {{QStringLiteral("targetId"), target}})
                          .value(QLatin1String("windowId"))
                          .toInt();
                devTools.call(QStringLiteral("Browser.setWindowBounds"),
                    {{QStringLiteral("windowId"), window},
                        {QStringLiteral("bounds"),
                            QJsonObject {{QStringLiteral("windowState"), QStringLiteral("minimized")}}}});
                waitUntil([] { return false; }, 1000);
            }
            const QString visibility
                = devTools.evaluate(playerSession, QStringLiteral("document.visibilityState")).toString();
            std::printf("player open; scene graph: chromium, page %s\n", qPrintable(visibility));
        }
    }
    std::fflush(stdout);
    devTools.close();
    QObject::connect(&chromium, &QProcess::finished, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}
