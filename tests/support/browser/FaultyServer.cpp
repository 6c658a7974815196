#include "FaultyServer.h"

#include <QTcpSocket>

#include <sys/socket.h>

namespace {

// Closes the connection with a reset instead of an orderly end.
void reset(QTcpSocket *socket)
{
    const struct linger hard {
        1, 0
    };
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    socket->abort();
    socket->deleteLater();
}

} // namespace

FaultyServer::FaultyServer(const QByteArray &body, QObject *parent)
    : QObject(parent)
    , m_body(body)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FaultyServer::accept);
    if (listen())
        m_port = m_server.serverPort();
}

bool FaultyServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, m_port);
}

QUrl FaultyServer::url(const QString &host) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    url.setPort(m_port);
    url.setPath(QStringLiteral("/page.html"));
    return url;
}

void FaultyServer::setMode(Mode mode)
{
    m_mode = mode;
    if (mode == Mode::Refuse) {
        m_server.close();
    } else if (!m_server.isListening()) {
        listen();
    }
    // Whatever the engine keeps open to the port goes with a change of the network.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        reset(socket);
    m_held.clear();
}

void FaultyServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        switch (m_mode) {
        case Mode::Refuse: // not listening: nothing comes
        case Mode::Reset:
            reset(socket);
            break;
        case Mode::Hold:
            m_held.append(socket);
            break;
        case Mode::Serve:
        case Mode::Partial:
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, partial = m_mode == Mode::Partial] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                              "Content-Length: "
                    + QByteArray::number(m_body.size()) + "\r\n\r\n"
                    + (partial ? m_body.left(m_body.size() / 2) : m_body));
                if (partial)
                    m_held.append(socket);
                else
                    socket->disconnectFromHost();
            });
            break;
        }
    }
}
