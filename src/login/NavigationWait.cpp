#include "login/NavigationWait.h"

#include "login/LoginWindow.h"
#include "login/LoginWindowEvents.h"

#include <QEventLoop>
#include <QTimer>

NavigationWait::Outcome NavigationWait::wait(LoginWindow &window, std::chrono::milliseconds limit)
{
    if (window.isClosing())
        return Outcome::Closing;
    if (window.navigationDone())
        return Outcome::Done;

    QEventLoop loop;
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    // A coarse timer may fire a little early; the limit is a promise to the page.
    limitTimer.setTimerType(Qt::PreciseTimer);
    // A loop that ends for no reason of its own was ended by the application quitting; a loop
    // started while it quits returns at once, also with this outcome.
    Outcome outcome = Outcome::Closing;
    LoginWindowEvents &events = window.loginEvents();
    QObject::connect(&events, &LoginWindowEvents::navigationDone, &loop, [&] {
        if (!window.navigationDone())
            return;
        outcome = Outcome::Done;
        loop.quit();
    });
    QObject::connect(&events, &LoginWindowEvents::closing, &loop, [&] {
        outcome = Outcome::Closing;
        loop.quit();
    });
    QObject::connect(&limitTimer, &QTimer::timeout, &loop, [&] {
        outcome = Outcome::TimedOut;
        loop.quit();
    });
    limitTimer.start(limit);
    loop.exec();
    return window.isClosing() ? Outcome::Closing : outcome;
}
