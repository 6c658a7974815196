#pragma once

class LoginWindowEvents;

// What the one-click login needs of the main window beyond StudyWindow: stopping tab page 0, the
// navigationDone flag with its notice, the current-student detection and whether the program is
// closing. No widget types: the program implements it over its main window (AutomationWindow), and
// so does a fake in the tests.
class LoginWindow
{
public:
    virtual ~LoginWindow() = default;

    // Stops whatever tab page i is loading; nothing happens when there is no such page.
    virtual void stopPage(int i) = 0;

    // Set whenever a document of the active tab has completely loaded; cleared only by the login
    // right before it opens its page.
    virtual bool navigationDone() const = 0;
    virtual void setNavigationDone(bool done) = 0;

    // Shows who is logged in on tab page 0; answers whether a student was found.
    virtual bool getcurruser() = 0;

    // True once the main window has started to close.
    virtual bool isClosing() const = 0;

    // Raises navigationDone() after the flag is set and closing() when the window closes.
    virtual LoginWindowEvents &loginEvents() = 0;
};
