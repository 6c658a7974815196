#include "browser/EngineSetup.h"

#include "browser/RenderingPath.h"

#include <QByteArray>
#include <QCoreApplication>

namespace {
// Whether prepareProcess() put the dispatcher switch into the environment itself.
bool g_setNoGlib = false;
} // namespace

namespace EngineSetup {

void prepareProcess()
{
    // Chromium throttles timers of hidden and occluded pages and lowers their renderer's priority;
    // the study clock of a player in a hidden tab would then slow down or stop.
    static const QByteArray wanted[] = {
        QByteArrayLiteral("--disable-background-timer-throttling"),
        QByteArrayLiteral("--disable-renderer-backgrounding"),
        QByteArrayLiteral("--disable-backgrounding-occluded-windows"),
        QByteArrayLiteral("--autoplay-policy=no-user-gesture-required"),
    };
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const QByteArray &flag : wanted) {
        if (!flags.contains(flag)) {
            if (!flags.isEmpty())
                flags += ' ';
            flags += flag;
        }
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);

    // The page-access layer waits for the engine's answers in nested event loops, also from
    // handlers that run as posted events (queued signals, zero timers). The GLib event dispatcher
    // does not dispatch posted events again inside such a handler, and the engine delivers its
    // work as posted events: the answer would never come. Qt's own dispatcher has no such limit.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) {
        qputenv("QT_NO_GLIB", "1");
        g_setNoGlib = true;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void applicationCreated()
{
    // The dispatcher is chosen when the application object is made; the variable has done its
    // work and must not reach child processes.
    if (g_setNoGlib) {
        qunsetenv("QT_NO_GLIB");
        g_setNoGlib = false;
    }
    RenderingPath::choose();
}

} // namespace EngineSetup
