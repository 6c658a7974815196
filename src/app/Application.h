#pragma once

#include <QApplication>

// The application object. An error that escapes an event handler is discarded here: no box, no
// log, no change of state; the program goes on with the next event.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // How many escaped errors were discarded (for tests).
    static int discardedErrors();
};
