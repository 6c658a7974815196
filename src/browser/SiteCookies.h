#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>

#include <chrono>

class QWebEngineCookieStore;

// The cookies the browser profile holds, followed as the engine adds and removes them, so that a
// site's can be deleted without touching any other site's: a student is logged out of a platform
// that offers no logout by forgetting its session cookies.
class SiteCookies : public QObject
{
    Q_OBJECT
public:
    explicit SiteCookies(QWebEngineCookieStore *store, QObject *parent = nullptr);

    // Deletes every cookie of this domain and of the hosts under it, and returns once the engine
    // has reported each of them removed, or after limit; true when none is left.
    bool clear(const QString &domain, std::chrono::milliseconds limit);
    // The cookies of the domain as they are followed now.
    QList<QNetworkCookie> of(const QString &domain) const;

Q_SIGNALS:
    // The engine has reported one of the followed cookies removed.
    void removed();

private:
    static bool belongs(const QNetworkCookie &cookie, const QString &domain);

    QWebEngineCookieStore *m_store;
    QList<QNetworkCookie> m_cookies;
};
