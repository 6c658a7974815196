#include "SimSocketEnd.h"

#include <QTcpSocket>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void lingerNot(qintptr descriptor)
{
    const linger now {1, 0};
    ::setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &now, sizeof now);
}

} // namespace

void SimSocketEnd::reset(qintptr descriptor)
{
    if (descriptor < 0)
        return;
    lingerNot(descriptor);
    ::close(int(descriptor));
}

void SimSocketEnd::reset(QTcpSocket *socket)
{
    if (socket->socketDescriptor() >= 0)
        lingerNot(socket->socketDescriptor());
    socket->abort();
}

int SimSocketEnd::takeOver(QTcpSocket *socket)
{
    const qintptr descriptor = socket->socketDescriptor();
    // A second descriptor of the same connection keeps it open when the object closes its own:
    // the connection ends only with its last descriptor, and closing one sends nothing.
    const int kept = descriptor < 0 ? -1 : ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
    if (kept < 0) {
        reset(socket);
        return -1;
    }
    socket->abort();
    return kept;
}
