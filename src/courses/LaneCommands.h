#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// The commands a study lane reads from the program that started it, one LaneMessage line each, on
// its standard input (or any file descriptor a test gives), read as they come without blocking the
// lane's event loop. Lines it does not know are passed over. The end of the input (the program that
// started the lane is gone) is told once; nothing is read after it.
class LaneCommands : public QObject
{
    Q_OBJECT
public:
    // fd stays open and is not the commands' to close.
    explicit LaneCommands(int fd = 0, QObject *parent = nullptr);

Q_SIGNALS:
    // "show": the lane's window to the front.
    void showRequested();
    // "stop": the study stops and the lane ends.
    void stopRequested();
    // The input has ended, or cannot be read any more.
    void inputEnded();

private:
    void readAvailable();
    void handle(const QByteArray &line);
    void end();

    const int m_fd;
    QSocketNotifier *m_notifier;
    QByteArray m_pending;
};
