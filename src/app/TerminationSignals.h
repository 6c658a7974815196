#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the requests to end that the session sends a program (SIGTERM at logout or shutdown,
// SIGINT, SIGHUP) into a signal on the event loop, so that the program closes its window and ends
// as if the user had closed it, instead of being cut off in the middle of a write.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void terminationRequested();

private:
    static void handle(int signal);
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
