/*
 * Takes loopback connections and treats each by the mode in force when it is accepted: reset, held
 * open, or answered over HTTP once the blank line ending the request's head has come. setMode()
 * switches listening off or on and resets the sockets that remain, so a change also reaches
 * connections made earlier.
 */
#include "FaultyServer.h"

#include <QTcpSocket>

#include <sys/socket.h>

namespace {

// Closes the connection with a reset instead of an orderly end.
void reset(QTcpSocket *socket)
{
    // Lingering on with a time of zero makes the close send a reset and drop unsent data.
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
    // m_port is 0 on the first call, so the system picks a free port. Later calls ask for that
    // same number, which keeps addresses from url() usable after Refuse.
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
        // Counted before the mode is looked at, so connections that are reset or held count too.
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
        case Mode::Unavailable:
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, mode = m_mode] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                const bool unavailable = mode == Mode::Unavailable;
                const QByteArray body = unavailable
                    ? QByteArrayLiteral("<!DOCTYPE html><title>503</title><p>Service Unavailable</p>")
                    : m_body;
                QByteArray answer = unavailable ? "HTTP/1.1 503 Service Unavailable\r\n" : "HTTP/1.1 200 OK\r\n";
                answer += "Content-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: "
                    + QByteArray::number(body.size()) + "\r\n\r\n";
                // The head has already promised the full length: for a body of 1000 bytes, Partial
                // sends 500 and keeps the socket open, leaving the client waiting for the rest.
                answer += mode == Mode::Partial ? body.left(body.size() / 2) : body;
                socket->write(answer);
                if (mode == Mode::Partial)
                    m_held.append(socket);
                else
                    socket->disconnectFromHost();
            });
            break;
        }
    }
}
