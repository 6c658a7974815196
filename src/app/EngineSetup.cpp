#include "app/EngineSetup.h"

#include <QByteArray>
#include <QCoreApplication>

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
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace EngineSetup
