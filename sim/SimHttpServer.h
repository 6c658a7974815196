#pragma once

#include "SimRequest.h"
#include "SimResponse.h"

#include <QAbstractHttpServer>

#include <functional>

class QHttpServerResponder;

// The platform's HTTP front: listens on loopback only and hands every request to one handler.
// A request may be answered later (the slow-page fault): the wait is a timer, so the server
// keeps answering other requests meanwhile.
class SimHttpServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    using Handler = std::function<SimResponse(const SimRequest &)>;
    using Delay = std::function<int(const SimRequest &)>; // real milliseconds, 0 for none

    explicit SimHttpServer(QObject *parent = nullptr);

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setDelay(Delay delay) { m_delay = std::move(delay); }
    // Listens on 127.0.0.1 and, where the machine has it, on ::1 with the same port (browsers
    // try both for *.localhost). Returns the port, 0 on failure.
    quint16 listenLoopback(quint16 port);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    static SimRequest convert(const QHttpServerRequest &request);
    static void write(QHttpServerResponder &responder, const SimResponse &response);

    Handler m_handler;
    Delay m_delay;
};
