// The bare side of the side-by-side benchmarks: engine views and nothing else. Same engine settings
// as the program (its switches, its profile, pages that stay visible to their scripts in a hidden
// view); the Qt Quick backend that draws the views is
// chosen on the command line (--scene-graph software|opengl), so that the floor can be measured
// either way. By --stage:
//   home    one view that loads the home page and says "home page finished" once it has;
//   pages   two views in a tab set, as the program has them: the course-selection page in the first,
//           the player in the second (shown); says "pages open";
//   player  one view with the player; says "player open" (the CPU study), minimised first with
//           --window minimised.
// Then it shows them until it is ended.
//
// Started by bench_startmem and bench_cpustudy; see bench/run.

#include "PlayerDriver.h"
#include "base/StartupTrace.h"
#include "browser/BrowserProfile.h"
#include "browser/EngineSetup.h"

#include <QApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// A view whose page stays visible to its scripts while the view is hidden (a tab behind another, a
// minimised window), as the program keeps its pages: otherwise the player's clock would stop.
class View : public QWebEngineView
{
public:
    using QWebEngineView::QWebEngineView;

protected:
    void hideEvent(QHideEvent *event) override
    {
        QWebEngineView::hideEvent(event);
        page()->setVisible(true);
    }
};

QWebEngineView *newView(BrowserProfile &profile, QWidget *parent)
{
    auto *view = new View(parent);
    view->setPage(new QWebEnginePage(profile.profile(), view));
    view->page()->setVisible(true);
    return view;
}

} // namespace

int main(int argc, char *argv[])
{
    StartupTrace::mark("main");
    EngineSetup::prepareProcess();
    QApplication app(argc, argv);
    StartupTrace::mark("application made");
    const PlayerDriver::Arguments arguments = PlayerDriver::parse(app, false);
    if (!arguments.error.isEmpty()) {
        PlayerDriver::fail(QStringLiteral("bare_player: ") + arguments.error);
        return 2;
    }
    if (arguments.sceneGraph == QLatin1String("software"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    BrowserProfile profile;
    StartupTrace::mark("browser profile made");
    QTabWidget tabs;
    QWebEngineView *first = newView(profile, &tabs);
    tabs.addTab(first, QStringLiteral("0"));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        tabs.setGeometry(screen->availableGeometry());
    tabs.show();
    StartupTrace::mark("window shown");

    if (arguments.stage == QLatin1String("home")) {
        QObject::connect(
            first, &QWebEngineView::loadFinished, first,
            [] {
                StartupTrace::mark("home page finished");
                PlayerDriver::announceHomeFinished();
            },
            Qt::SingleShotConnection);
        first->load(arguments.login);
        StartupTrace::mark("home page asked for");
        return app.exec();
    }

    first->load(arguments.login);
    QTimer::singleShot(0, first, [&] {
        using namespace PlayerDriver;
        if (!logIn(first->page(), arguments)) {
            fail(QStringLiteral("bare_player: the login did not lead to the student's space"));
            QCoreApplication::exit(1);
            return;
        }
        QWebEngineView *player = first;
        if (arguments.stage == QLatin1String("pages")) {
            player = newView(profile, &tabs);
            tabs.addTab(player, QStringLiteral("1"));
            tabs.setCurrentIndex(1);
        }
        player->load(PlayerDriver::playerUrl(arguments.login));
        if (!clockRunning(player->page(), 60000)) {
            fail(QStringLiteral("bare_player: the player's clock does not run"));
            QCoreApplication::exit(1);
            return;
        }
        if (arguments.stage == QLatin1String("pages")) {
            const QUrl list = courseListUrl(arguments.login);
            first->load(list);
            if (!waitForPath(first->page(), list.path(), 60000)) {
                fail(QStringLiteral("bare_player: the course-selection page did not load"));
                QCoreApplication::exit(1);
                return;
            }
            announcePagesOpen();
        } else {
            minimiseIfAsked(&tabs, arguments);
            announceReady(arguments);
        }
    });
    return app.exec();
}
