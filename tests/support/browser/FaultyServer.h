#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// One page on a loopback port whose network can fail the way a real one does: connections
// refused (nothing listens), reset as they come, or taken and never answered. Counts the
// connections it has seen, so a test can tell that a page was tried again.
class FaultyServer : public QObject
{
public:
    // Partial: the answer's head and the first half of the page come, the rest never does.
    // Unavailable: the server answers 503 with a page of its own, as one that is being restarted.
    enum class Mode { Serve, Refuse, Reset, Hold, Partial, Unavailable };

    explicit FaultyServer(const QByteArray &body, QObject *parent = nullptr);

    bool isListening() const { return m_port != 0; }
    QUrl url(const QString &host = QStringLiteral("127.0.0.1")) const;
    void setMode(Mode mode);
    void setBody(const QByteArray &body) { m_body = body; }
    // Connections made to the port so far (a refused one reaches nobody and is not counted).
    int connections() const { return m_connections; }

private:
    void accept();
    bool listen();

    QTcpServer m_server;
    quint16 m_port = 0;
    Mode m_mode = Mode::Serve;
    QByteArray m_body;
    int m_connections = 0;
    QList<QPointer<QTcpSocket>> m_held;
};
