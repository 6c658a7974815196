/*
 * Serves HTML held in memory over HTTP on the local machine, counting requests by path.
 */
#include "LocalPages.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

LocalPages::LocalPages()
{
    m_server.route(QStringLiteral("/<arg>"), [this](const QUrl &rest, const QHttpServerRequest &) {
        const QString path = QLatin1Char('/') + rest.path();
        // Counted before the lookup, so requests answered with 404 are included.
        ++m_requests[path];
        if (!m_pages.contains(path))
            return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
        return QHttpServerResponse(QByteArrayLiteral("text/html; charset=utf-8"), m_pages.value(path).toUtf8());
    });
    // Port 0 lets the system pick a free one, which url() then puts into its addresses.
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
}

void LocalPages::set(const QString &path, const QString &html)
{
    m_pages.insert(path, html);
}

QUrl LocalPages::url(const QString &path, const QString &host) const
{
    QUrl u;
    u.setScheme(QStringLiteral("http"));
    u.setHost(host);
    u.setPort(m_port);
    u.setPath(path);
    return u;
}
