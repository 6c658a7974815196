#pragma once

#include <QObject>

class QSocketNotifier;

// Reports the end of a process (a page's render process) as the system sees it, through a process
// descriptor that turns readable when the process ends. It needs nothing from the browser engine,
// so it also reports while the engine is held up inside one of its own calls.
class ProcessEndWatch : public QObject
{
    Q_OBJECT
public:
    // A process that has already ended is reported once control is back in the event loop; one
    // that cannot be watched (no process, or a system without process descriptors) never is.
    explicit ProcessEndWatch(qint64 pid, QObject *parent = nullptr);
    ~ProcessEndWatch() override;

Q_SIGNALS:
    void ended();

private:
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
