#include "SimHttpServer.h"

#include "SimHeldConnections.h"
#include "SimListener.h"
#include "SimSocketEnd.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Url-encoded pairs as forms and addresses carry them; '+' is a blank there.
QHash<QString, QString> decodePairs(const QByteArray &encoded)
{
    QHash<QString, QString> pairs;
    // Splitting comes before decoding, so an encoded %26 or %3D stays part of its key or value. An
    // item without '=' becomes a key with an empty value, and a repeated key keeps its last value.
    for (const QByteArray &item : encoded.split('&')) {
        if (item.isEmpty())
            continue;
        const qsizetype eq = item.indexOf('=');
        QByteArray key = eq < 0 ? item : item.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : item.mid(eq + 1);
        // Blanks are restored before percent-decoding, or a real plus sent as %2B would be lost:
        // "1%2B2+3" becomes "1+2 3".
        key.replace('+', ' ');
        value.replace('+', ' ');
        pairs.insert(QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value));
    }
    return pairs;
}

} // namespace

SimHttpServer::SimHttpServer(QObject *parent)
    : QAbstractHttpServer(parent)
{
}

SimHttpServer::~SimHttpServer() = default;

void SimHttpServer::setNetworkFault(SimNetworkFault *fault)
{
    m_fault = fault;
    if (!m_fault)
        return;
    if (!m_held)
        m_held = new SimHeldConnections(this);
    connect(m_fault, &SimNetworkFault::changed, this, &SimHttpServer::faultChanged, Qt::UniqueConnection);
}

quint16 SimHttpServer::listenLoopback(quint16 port)
{
    auto screen = [this](qintptr descriptor) { return this->screen(descriptor); };
    auto *v4 = new SimListener(screen, this);
    if (!v4->listenOn(QHostAddress::LocalHost, port)) {
        delete v4;
        return 0;
    }
    bind(v4);
    m_listeners.append(v4);
    auto *v6 = new SimListener(screen, this);
    if (v6->listenOn(QHostAddress::LocalHostIPv6, v4->serverPort())) {
        bind(v6);
        m_listeners.append(v6);
    } else {
        delete v6; // no IPv6 loopback here, or the port is taken there: IPv4 alone will do
    }
    syncListening();
    return v4->port();
}

int SimHttpServer::heldConnections() const
{
    return m_held ? m_held->count() : 0;
}

bool SimHttpServer::screen(qintptr descriptor)
{
    if (!m_fault)
        return false;
    switch (m_fault->forConnection()) {
    case SimNetworkFault::Action::Serve:
        return false;
    case SimNetworkFault::Action::Reset:
        SimSocketEnd::reset(descriptor);
        break;
    case SimNetworkFault::Action::Hold:
        m_held->hold(int(descriptor));
        break;
    }
    m_fault->tally();
    return true;
}

void SimHttpServer::strike(QTcpSocket *socket, SimNetworkFault::Action action)
{
    if (action == SimNetworkFault::Action::Hold)
        m_held->hold(SimSocketEnd::takeOver(socket));
    else
        SimSocketEnd::reset(socket);
    m_fault->tally();
}

void SimHttpServer::faultChanged()
{
    syncListening();
    // A fault for every connection takes the open ones at once; one for a host waits for their
    // next request, whose host it cannot know before.
    const SimNetworkFault::Action action = m_fault->forConnection();
    if (action == SimNetworkFault::Action::Serve)
        return;
    for (SimListener *listener : std::as_const(m_listeners)) {
        for (QTcpSocket *socket : listener->openConnections())
            strike(socket, action);
    }
}

void SimHttpServer::syncListening()
{
    const bool listening = !m_fault || m_fault->listening();
    bool resumed = true;
    for (SimListener *listener : std::as_const(m_listeners)) {
        if (!listening)
            listener->close();
        else
            resumed = listener->resume() && resumed;
    }
    if (!resumed) {
        // Somebody took the port while it was closed: try again shortly, until it is ours again.
        qWarning("varnelle-sim: cannot listen again on port %u yet", unsigned(m_listeners.value(0)->port()));
        QTimer::singleShot(1000, this, &SimHttpServer::syncListening);
    }
}

SimRequest SimHttpServer::convert(const QHttpServerRequest &request)
{
    SimRequest out;
    out.post = request.method() == QHttpServerRequest::Method::Post;
    const QUrl url = request.url();
    out.path = url.path();
    out.query = decodePairs(url.query(QUrl::FullyEncoded).toLatin1());
    for (const auto &header : request.headers()) {
        const QByteArray name = header.first.toLower();
        if (name == "host") {
            const QByteArray value = header.second.trimmed();
            const qsizetype colon = value.lastIndexOf(':');
            out.host = QString::fromLatin1(colon > 0 && !value.endsWith(']') ? value.left(colon) : value).toLower();
        } else if (name == "cookie") {
            for (const QByteArray &part : header.second.split(';')) {
                const qsizetype eq = part.indexOf('=');
                if (eq <= 0)
                    continue;
                const QString cookieName = QString::fromLatin1(part.left(eq).trimmed());
                const QString value = QString::fromLatin1(part.mid(eq + 1).trimmed());
                out.cookies.insert(cookieName, value);
                out.cookieValues[cookieName].append(value);
            }
        } else if (name == "content-type" && header.second.contains("x-www-form-urlencoded")) {
            out.form = decodePairs(request.body());
        }
    }
    return out;
}

void SimHttpServer::write(QHttpServerResponder &responder, const SimResponse &response)
{
    // The order is fixed by HTTP: status line, headers, then body.
    responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
    if (!response.contentType.isEmpty())
        responder.writeHeader(QByteArrayLiteral("Content-Type"), response.contentType);
    for (const auto &header : response.headers)
        responder.writeHeader(header.first, header.second);
    responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(response.body.size()));
    responder.writeBody(response.body);
}

bool SimHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    SimRequest simRequest = convert(request);
    // A fault limited to one host can act only here, once the request has told the host: the
    // connection is reset (for refuse and reset alike: it was accepted already) or held.
    if (m_fault) {
        const SimNetworkFault::Action action = m_fault->forRequest(simRequest.host);
        if (action != SimNetworkFault::Action::Serve) {
            strike(socket, action);
            return true;
        }
    }
    const int delay = m_delay ? m_delay(simRequest) : 0;
    if (delay <= 0) {
        QHttpServerResponder responder = makeResponder(request, socket);
        write(responder, m_handler ? m_handler(simRequest) : SimResponse::notFound());
        return true;
    }
    // The responder only needs the socket from here on; the socket may go away while we wait.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(delay, this, [this, responder, guard, simRequest]() {
        const SimResponse response = m_handler ? m_handler(simRequest) : SimResponse::notFound();
        if (guard && guard->state() == QAbstractSocket::ConnectedState)
            write(*responder, response);
    });
    return true;
}

void SimHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    write(responder, SimResponse::notFound());
}
