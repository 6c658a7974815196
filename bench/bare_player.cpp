// The bare side of the CPU study: one engine view, nothing else, showing the same player as the
// program. Same engine settings as the program (its switches and its profile); the Qt Quick
// backend that draws the view is chosen on the command line (--scene-graph software|opengl), so
// that the floor can be measured either way. Logs in, loads the player, says so on stdout and
// shows it until it is ended.
//
// Started by bench_cpustudy; see bench/cpu-study.

#include "PlayerDriver.h"
#include "browser/BrowserProfile.h"
#include "browser/EngineSetup.h"

#include <QApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    EngineSetup::prepareProcess();
    QApplication app(argc, argv);
    const PlayerDriver::Arguments arguments = PlayerDriver::parse(app, false);
    if (!arguments.error.isEmpty()) {
        PlayerDriver::fail(QStringLiteral("bare_player: ") + arguments.error);
        return 2;
    }
    if (arguments.sceneGraph == QLatin1String("software"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    BrowserProfile profile;
    QWebEngineView view;
    view.setPage(new QWebEnginePage(profile.profile(), &view));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        view.setGeometry(screen->availableGeometry());
    view.show();
    view.load(arguments.login);

    QTimer::singleShot(0, &view, [&] {
        using namespace PlayerDriver;
        QWebEnginePage *page = view.page();
        if (!logIn(page, arguments)) {
            fail(QStringLiteral("bare_player: the login did not lead to the student's space"));
            QCoreApplication::exit(1);
            return;
        }
        QUrl player = arguments.login;
        player.setPath(QStringLiteral("/Study/Player.aspx"));
        player.setQuery(QStringLiteral("course=1&ware=1"));
        view.load(player);
        if (!clockRunning(page, 60000)) {
            fail(QStringLiteral("bare_player: the player's clock does not run"));
            QCoreApplication::exit(1);
            return;
        }
        announceReady(arguments);
    });
    return app.exec();
}
