#pragma once

#include "SimPlatform.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

// A small synchronous HTTP client for the simulated platform's tests: keeps the session cookie,
// does not follow redirects (the tests look at them) and waits in an event loop, so the
// platform, which runs in the same thread, answers meanwhile. It asks the platform's port, or its
// control port, which serves the state view and the switches alone whatever network fault is on.
class SimHttpClient
{
public:
    enum class Front { Site, Control };

    struct Reply {
        int status = 0;
        QByteArray body;
        QString text;
        QByteArray contentType;
        QByteArray location;
        QByteArray setCookie;
        bool finished = false;

        QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    };

    explicit SimHttpClient(const SimPlatform &platform, Front front = Front::Site)
        : m_platform(platform)
        , m_front(front)
    {
        // Loopback only: no proxy from the environment may step in.
        m_manager.setProxy(QNetworkProxy::NoProxy);
    }

    QNetworkReply *start(const QString &path, const QByteArray &form = {}, bool post = false)
    {
        QNetworkRequest request(m_front == Front::Control ? m_platform.controlUrl(path) : m_platform.loopbackUrl(path));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (!m_cookieHeader.isNull()) {
            // The header as given, in place of the jar's cookies; the jar keeps what it had.
            request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
            request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
            if (!m_cookieHeader.isEmpty())
                request.setRawHeader(QByteArrayLiteral("Cookie"), m_cookieHeader);
        }
        if (!post)
            return m_manager.get(request);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        return m_manager.post(request, form);
    }

    static Reply finish(QNetworkReply *reply, int timeoutMs = 10000)
    {
        QPointer<QNetworkReply> guard(reply);
        if (!reply->isFinished()) {
            QEventLoop loop;
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        Reply out;
        out.finished = guard && reply->isFinished();
        if (!out.finished)
            return out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        out.text = QString::fromUtf8(out.body);
        out.contentType = reply->rawHeader("Content-Type");
        out.location = reply->rawHeader("Location");
        out.setCookie = reply->rawHeader("Set-Cookie");
        reply->deleteLater();
        return out;
    }

    Reply get(const QString &path) { return finish(start(path)); }

    Reply post(const QString &path, const QList<QPair<QString, QString>> &fields = {})
    {
        QUrlQuery query;
        for (const auto &field : fields)
            query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(field.first)),
                               QString::fromLatin1(QUrl::toPercentEncoding(field.second)));
        return finish(start(path, query.query(QUrl::FullyEncoded).toLatin1(), true));
    }

    Reply login(const QString &id, const QString &name, const QString &password)
    {
        return post(QStringLiteral("/Space/Login.aspx"),
                    {{QStringLiteral("tbx_UserID"), id},
                     {QStringLiteral("tbx_UserName"), name},
                     {QStringLiteral("tbx_Password"), password},
                     {QStringLiteral("btn_Login"), QStringLiteral("登 录")}});
    }

    Reply loginDemo()
    {
        const SimStudentAccount demo = SimOptions::demoStudent();
        return login(demo.id, demo.name, demo.password);
    }

    // Opens a course player (course and chapter from 1) and returns its player id.
    QString openPlayer(int course, int chapter)
    {
        const Reply page = get(QStringLiteral("/Study/Player.aspx?course=%1&ware=%2").arg(course).arg(chapter));
        static const QRegularExpression pid(QStringLiteral("pid: \"([^\"]+)\""));
        return pid.match(page.text).captured(1);
    }

    QJsonObject beat(const QString &pid, bool visible = true)
    {
        return post(QStringLiteral("/Study/Heartbeat.aspx?pid=%1&visible=%2").arg(pid).arg(visible ? 1 : 0)).json();
    }

    // extra: more of the address, as the player adds it ("&by=chapter-end", "&sync=1").
    QJsonObject save(const QString &pid, const QString &extra = {})
    {
        return post(QStringLiteral("/Study/SavePos.aspx?pid=%1").arg(pid) + extra).json();
    }

    // What the player's page sends as it goes away (closed or reloaded).
    int leave(const QString &pid) { return post(QStringLiteral("/Study/Leave.aspx?pid=%1").arg(pid)).status; }

    QJsonObject state() { return get(QStringLiteral("/__sim/state")).json(); }

    // The session cookie the jar holds for the platform, as a Cookie header's part ("VSID=..."),
    // or empty.
    QByteArray sessionCookie() const
    {
        const QUrl site = m_platform.loopbackUrl(QStringLiteral("/"));
        for (const QNetworkCookie &cookie : m_manager.cookieJar()->cookiesForUrl(site)) {
            if (cookie.name() == "VSID")
                return cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
        }
        return {};
    }

    // Sends the requests made inside with this Cookie header (empty: none) instead of the jar's,
    // as a browser does that holds cookies of somebody else's.
    template<typename Requests> auto withCookies(const QByteArray &header, Requests requests)
    {
        m_cookieHeader = header.isNull() ? QByteArray("") : header;
        struct Reset {
            QByteArray &header;
            ~Reset() { header = QByteArray(); }
        } reset {m_cookieHeader};
        return requests();
    }

private:
    const SimPlatform &m_platform;
    const Front m_front;
    QNetworkAccessManager m_manager;
    QByteArray m_cookieHeader; // null: the jar's cookies
};
