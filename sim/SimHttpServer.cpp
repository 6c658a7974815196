#include "SimHttpServer.h"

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
    for (const QByteArray &item : encoded.split('&')) {
        if (item.isEmpty())
            continue;
        const qsizetype eq = item.indexOf('=');
        QByteArray key = eq < 0 ? item : item.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : item.mid(eq + 1);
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

quint16 SimHttpServer::listenLoopback(quint16 port)
{
    auto *v4 = new QTcpServer(this);
    if (!v4->listen(QHostAddress::LocalHost, port)) {
        delete v4;
        return 0;
    }
    bind(v4);
    auto *v6 = new QTcpServer(this);
    if (v6->listen(QHostAddress::LocalHostIPv6, v4->serverPort()))
        bind(v6);
    else
        delete v6; // no IPv6 loopback here, or the port is taken there: IPv4 alone will do
    return v4->serverPort();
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
                if (eq > 0)
                    out.cookies.insert(QString::fromLatin1(part.left(eq).trimmed()),
                                       QString::fromLatin1(part.mid(eq + 1).trimmed()));
            }
        } else if (name == "content-type" && header.second.contains("x-www-form-urlencoded")) {
            out.form = decodePairs(request.body());
        }
    }
    return out;
}

void SimHttpServer::write(QHttpServerResponder &responder, const SimResponse &response)
{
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
