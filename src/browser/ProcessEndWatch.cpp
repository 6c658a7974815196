#include "browser/ProcessEndWatch.h"

#include <QSocketNotifier>

#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

ProcessEndWatch::ProcessEndWatch(qint64 pid, QObject *parent)
    : QObject(parent)
{
    if (pid <= 0)
        return;
    // The C library's wrapper is not usable from C++ on every system this builds on; the call is.
    m_fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0U));
    if (m_fd < 0) {
        if (errno == ESRCH)
            QMetaObject::invokeMethod(this, &ProcessEndWatch::ended, Qt::QueuedConnection);
        return;
    }
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        // The descriptor stays readable: one report is enough.
        m_notifier->setEnabled(false);
        Q_EMIT ended();
    });
}

ProcessEndWatch::~ProcessEndWatch()
{
    // The notifier lets go of the descriptor before it is closed.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}
