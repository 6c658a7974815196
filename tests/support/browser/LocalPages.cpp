/*
 * Serves pages and redirects from memory to a browser view over local HTTP. One table holds both
 * kinds, and the request handler tells them apart. Other helpers build a page whose link opens a
 * new window and click that link by script.
 */
#include "LocalPages.h"

#include "browser/WebView.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

LocalPages::LocalPages()
{
    m_server.route(QStringLiteral("/<arg>"), [this](const QUrl &rest, const QHttpServerRequest &) {
        const QString path = QLatin1Char('/') + rest.path();
        ++m_requests[path];
        if (!m_pages.contains(path))
            return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
        const Page page = m_pages.value(path);
        // An empty content type marks a redirect, whose body is the target. A page set with an
        // empty type would therefore be sent as one.
        if (page.contentType.isEmpty()) {
            QHttpServerResponse moved(QHttpServerResponse::StatusCode::Found);
            moved.setHeader(QByteArrayLiteral("Location"), page.body.toUtf8());
            return moved;
        }
        return QHttpServerResponse(page.contentType, page.body.toUtf8());
    });
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
}

void LocalPages::set(const QString &path, const QString &body, const QByteArray &contentType)
{
    m_pages.insert(path, {body, contentType});
}

void LocalPages::redirect(const QString &path, const QString &target)
{
    m_pages.insert(path, {target, QByteArray()});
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

QString LocalPages::openerPage(const QString &title, const QUrl &target)
{
    // Both values go in with one call, so percent escapes in the address are not taken for
    // placeholders.
    return QStringLiteral("<title>%1</title><a id='open' href='%2' target='_blank'>新窗口</a>")
        .arg(title, target.toString());
}

void LocalPages::clickOpener(WebView *view)
{
    // Returns before the script has run; the opener page must already be loaded.
    view->page()->runJavaScript(QStringLiteral("document.getElementById('open').click();"));
}
