#pragma once

#include <QObject>

// What the login listens for while it waits for its page: the main window raises these.
class LoginWindowEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // A document of the active tab has completed and navigationDone has been set.
    void navigationDone();
    // The main window is closing: the program is about to end.
    void closing();
};
