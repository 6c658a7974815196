#include "SimListener.h"

#include <QTcpSocket>

#include <unistd.h>

SimListener::SimListener(Screen screen, QObject *parent)
    : QTcpServer(parent)
    , m_screen(std::move(screen))
{
}

bool SimListener::listenOn(const QHostAddress &address, quint16 port)
{
    if (!listen(address, port))
        return false;
    m_address = address;
    m_port = serverPort();
    return true;
}

bool SimListener::resume()
{
    // The address may be reused at once: QTcpServer asks for that on this system.
    return isListening() || listen(m_address, m_port);
}

QList<QTcpSocket *> SimListener::openConnections() const
{
    QList<QTcpSocket *> open;
    for (QTcpSocket *socket : findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly)) {
        if (socket->state() == QAbstractSocket::ConnectedState)
            open.append(socket);
    }
    return open;
}

void SimListener::incomingConnection(qintptr descriptor)
{
    if (m_screen && m_screen(descriptor))
        return;
    // As QTcpServer does it: the socket is the listener's child, which is how the open ones are
    // found again.
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(int(descriptor));
        return;
    }
    addPendingConnection(socket);
}
