#pragma once

#include "SimNetFaultKind.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

class SimClock;

// The platform's network going away for a while: connections refused, reset (RST) or held
// unanswered, for every connection or only for the requests for one host name. This class decides
// and keeps the books; the HTTP front (SimHttpServer) carries its decisions out on the sockets.
//
// Its seconds are real ones, read from the steady clock the platform is given. A timer on the
// event loop wakes it when they are up, and it looks at the clock again whenever it is asked (a
// connection, a request, the state view), so it ends at the first look after the clock has passed
// its end: with a manual clock moved on in a test, at the next request or when its timer fires.
class SimNetworkFault : public QObject
{
    Q_OBJECT

public:
    // What becomes of a connection or of a request.
    enum class Action { Serve, Reset, Hold };

    explicit SimNetworkFault(const SimClock &clock, QObject *parent = nullptr);

    // A fault of this kind for realSeconds from now, in place of the one on (one at a time);
    // realSeconds 0 ends a fault of this kind now and leaves another kind alone.
    void set(SimNetFaultKind kind, double realSeconds);
    // The host name whose requests the fault strikes, lower case; empty: every connection.
    void setHost(const QString &host);

    SimNetFaultKind kind();
    const QString &host() const { return m_host; }
    bool allHosts() const { return m_host.isEmpty(); }
    qint64 msLeft(); // real milliseconds until the fault on ends; 0 with none on
    // Whether the platform's port is to listen now: not while every connection is refused.
    bool listening();
    // What becomes of a connection just accepted, before anything is read from it: only a fault
    // for every connection acts there.
    Action forConnection();
    // What becomes of the connection a request for this host (lower case, without the port) came on.
    Action forRequest(const QString &host);
    // Books one connection the fault on has acted on (refused, reset or held).
    void tally();

    // The fault on, its host, what is left of it and the connections acted on since the start;
    // heldOpen: how many held connections the clients have not given up yet.
    QJsonObject toJson(int heldOpen);

Q_SIGNALS:
    // The fault's reach has changed: it began, was replaced, got another host or ended. The front
    // brings its listening in line and deals with the connections open.
    void changed();
    void ended();

private:
    void look(); // ends the fault on once the clock has passed its end
    void arm();
    qint64 left() const;
    Action action() const;

    const SimClock &m_clock;
    QTimer m_timer;
    SimNetFaultKind m_kind = SimNetFaultKind::None;
    QString m_host;
    qint64 m_endRealMs = 0;
    int m_refused = 0;
    int m_reset = 0;
    int m_held = 0;
};
