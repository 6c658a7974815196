#include "SimHeldConnections.h"

#include <QSocketNotifier>
#include <QtDebug>

#include <sys/epoll.h>
#include <unistd.h>

#include <array>

SimHeldConnections::SimHeldConnections(QObject *parent)
    : QObject(parent)
    , m_epoll(::epoll_create1(EPOLL_CLOEXEC))
{
    if (m_epoll < 0) {
        qWarning("varnelle-sim: no epoll set for held connections; they are held until the platform ends");
        return;
    }
    m_notifier = new QSocketNotifier(m_epoll, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SimHeldConnections::release);
}

SimHeldConnections::~SimHeldConnections()
{
    for (const int descriptor : std::as_const(m_descriptors))
        ::close(descriptor);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

void SimHeldConnections::hold(int descriptor)
{
    if (descriptor < 0)
        return;
    m_descriptors.insert(descriptor);
    if (m_epoll < 0)
        return;
    // Hang-ups and errors only: data the client sends is left where it is.
    epoll_event event {};
    event.events = EPOLLRDHUP;
    event.data.fd = descriptor;
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, descriptor, &event) != 0)
        qWarning("varnelle-sim: a held connection cannot be watched; it is held until the platform ends");
}

void SimHeldConnections::release()
{
    std::array<epoll_event, 32> events {};
    for (;;) {
        const int ready = ::epoll_wait(m_epoll, events.data(), int(events.size()), 0);
        if (ready <= 0)
            return;
        for (int i = 0; i < ready; ++i) {
            const int descriptor = events[size_t(i)].data.fd;
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, descriptor, nullptr);
            ::close(descriptor);
            m_descriptors.remove(descriptor);
        }
    }
}
