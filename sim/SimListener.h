#pragma once

#include <QHostAddress>
#include <QList>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// One listening socket of a platform's port, bound to an HTTP server. Each connection is shown
// to a screen as it comes, before anything is read from it: the screen may take it over (a fault
// resets or holds it there), or leave it to the HTTP server. It can also stop listening for a
// while and start again on the same address and port.
class SimListener : public QTcpServer
{
public:
    // True: the screen has taken the connection's descriptor over.
    using Screen = std::function<bool(qintptr descriptor)>;

    explicit SimListener(Screen screen, QObject *parent = nullptr);

    bool listenOn(const QHostAddress &address, quint16 port);
    bool resume(); // listens again where it listened before close()
    quint16 port() const { return m_port; } // also while it does not listen
    QList<QTcpSocket *> openConnections() const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    Screen m_screen;
    QHostAddress m_address;
    quint16 m_port = 0;
};
