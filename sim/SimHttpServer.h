#pragma once

#include "SimNetworkFault.h"
#include "SimRequest.h"
#include "SimResponse.h"

#include <QAbstractHttpServer>
#include <QList>

#include <functional>

class QHttpServerResponder;
class SimHeldConnections;
class SimListener;

// The platform's HTTP front: listens on loopback only and hands every request to one handler.
// A request may be answered later (the slow-page fault): the wait is a timer, so the server
// keeps answering other requests meanwhile. A front given a network fault suffers it: its
// listening sockets close while every connection is refused, and the connections and requests
// the fault strikes are reset or held before the handler sees them.
class SimHttpServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    using Handler = std::function<SimResponse(const SimRequest &)>;
    using Delay = std::function<int(const SimRequest &)>; // real milliseconds, 0 for none

    explicit SimHttpServer(QObject *parent = nullptr);
    ~SimHttpServer() override;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setDelay(Delay delay) { m_delay = std::move(delay); }
    // The fault this front suffers; it outlives the front. Without one (the control front)
    // nothing but the handler decides.
    void setNetworkFault(SimNetworkFault *fault);
    // Listens on 127.0.0.1 and, where the machine has it, on ::1 with the same port (browsers
    // try both for *.localhost). Returns the port, 0 on failure.
    quint16 listenLoopback(quint16 port);
    int heldConnections() const; // held by the fault and not given up by their clients yet

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    static SimRequest convert(const QHttpServerRequest &request);
    static void write(QHttpServerResponder &responder, const SimResponse &response);

    bool screen(qintptr descriptor); // a connection just accepted
    void faultChanged();
    void syncListening();
    void strike(QTcpSocket *socket, SimNetworkFault::Action action);

    Handler m_handler;
    Delay m_delay;
    SimNetworkFault *m_fault = nullptr;
    SimHeldConnections *m_held = nullptr;
    QList<SimListener *> m_listeners;
};
