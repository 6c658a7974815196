#include "browser/EngineSetup.h"

#include "browser/RenderingPath.h"
#include "browser/ToolkitTranslations.h"

#include <QByteArray>
#include <QCoreApplication>

namespace {
// Whether prepareProcess() put the dispatcher switch into the environment itself, and whether the
// user's environment held it empty before.
bool g_setNoGlib = false;
bool g_noGlibWasEmpty = false;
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
    // The engine's own pages (an address that cannot be reached, say) speak the program's language,
    // whatever the desktop's locale.
    if (!flags.contains("--lang=")) {
        if (!flags.isEmpty())
            flags += ' ';
        flags += "--lang=zh-CN";
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);

    // The page-access layer waits for the engine's answers in nested event loops, also inside
    // handlers that run as posted events (queued signals, invoked methods, zero timers), and the
    // engine's work reaches this thread as posted events too. Under the GLib dispatcher, a loop
    // nested in such a handler does not deliver the posted events queued behind that handler.
    // Its posted-event source counts as ready only if the thread may not sleep or a wake-up came
    // after the source's last dispatch (postEventSourcePrepare, qeventdispatcher_glib.cpp); the
    // dispatch that is running the handler has consumed the wake-up (postEventSourceDispatch
    // stores the serial number before it sends), and QCoreApplicationPrivate::sendPostedEvents
    // (qcoreapplication.cpp) set the thread's canWait on entering its pass, though the rest of
    // that pass still waits behind the handler. Timers go on firing, but only that source sends
    // posted events. The engine asks for its next slice of work with one posted event and asks
    // again only once that slice has run, so no new wake-up comes: every answer stalls until the
    // wait gives up. Qt's own dispatcher sends posted events at the start of every pass of every
    // loop, nested or not (QEventDispatcherUNIX::processEvents).
    //
    // Qt takes an empty value for none, and would then pick the GLib dispatcher.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB")) {
        g_noGlibWasEmpty = qEnvironmentVariableIsSet("QT_NO_GLIB");
        qputenv("QT_NO_GLIB", "1");
        g_setNoGlib = true;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void applicationCreated()
{
    // The dispatcher is chosen when the application object is made; the variable has done its
    // work, and programs started later get the user's own setting back.
    if (g_setNoGlib) {
        if (g_noGlibWasEmpty)
            qputenv("QT_NO_GLIB", QByteArray());
        else
            qunsetenv("QT_NO_GLIB");
        g_setNoGlib = false;
    }
    RenderingPath::choose();

    // The toolkit's and the engine's own words (standard buttons, the folder chooser, the context
    // menus of text fields and pages) in the program's language.
    ToolkitTranslations::install();
}

} // namespace EngineSetup
