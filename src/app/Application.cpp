/*
 * Catches exceptions around event delivery, so they are counted instead of unwinding into Qt's
 * event loop.
 */
#include "app/Application.h"

#include <exception>

namespace {
int g_discarded = 0;
}

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &) {
        ++g_discarded;
    } catch (...) {
        ++g_discarded;
    }
    // Reached only after a catch; reports the event as unhandled.
    return false;
}

int Application::discardedErrors()
{
    return g_discarded;
}
