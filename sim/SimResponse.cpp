/*
 * Builds the answers the platform sends: HTML pages, JSON, redirects and the 404 page. Texts are
 * turned into UTF-8 bytes here, matching the charset each content type declares. HTML answers and
 * redirects are marked as pages, while JSON is not.
 */
#include "SimResponse.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

SimResponse SimResponse::html(const QString &text, int status)
{
    SimResponse response;
    response.status = status;
    response.contentType = QByteArrayLiteral("text/html; charset=utf-8");
    response.body = text.toUtf8();
    response.page = true;
    return response;
}

SimResponse SimResponse::json(const QJsonObject &object, int status)
{
    SimResponse response;
    response.status = status;
    response.contentType = QByteArrayLiteral("application/json; charset=utf-8");
    response.body = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // The state changes from one request to the next, so a client must not reuse a stored answer.
    response.headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")});
    return response;
}

SimResponse SimResponse::redirect(const QString &location)
{
    SimResponse response;
    response.status = 302;
    response.contentType = QByteArrayLiteral("text/html; charset=utf-8");
    response.headers.append({QByteArrayLiteral("Location"), location.toUtf8()});
    // The header carries the address as it is, but inside the link it has to be escaped:
    // "/a?x=1&y=2" needs its ampersand written as an entity there.
    response.body = (u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>页面跳转</title>"
                     "</head><body>页面已转到 <a href=\""_s
                     + location.toHtmlEscaped() + u"\">此处</a>。</body></html>"_s)
                        .toUtf8();
    response.page = true;
    return response;
}

SimResponse SimResponse::notFound()
{
    // Going through html() gives the 404 the same content type and page mark as an ordinary page.
    SimResponse response = html(
        u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>页面不存在</title>"
        "<link rel=\"stylesheet\" href=\"/css/site.css\"></head><body><div class=\"main\">"
        "<div class=\"panel\"><h2>404 - 页面不存在</h2><div class=\"body\">您访问的页面不存在或已被移除。"
        "<a href=\"/\">返回首页</a></div></div></div></body></html>"_s,
        404);
    return response;
}
