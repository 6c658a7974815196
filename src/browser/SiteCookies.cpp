#include "browser/SiteCookies.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCookieStore>

SiteCookies::SiteCookies(QWebEngineCookieStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    connect(m_store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie &cookie) {
        m_cookies.removeIf([&](const QNetworkCookie &kept) { return kept.hasSameIdentifier(cookie); });
        m_cookies.append(cookie);
    });
    connect(m_store, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie &cookie) {
        m_cookies.removeIf([&](const QNetworkCookie &kept) { return kept.hasSameIdentifier(cookie); });
        Q_EMIT removed();
    });
    // Cookies a profile on disk kept from the last run come in as added.
    m_store->loadAllCookies();
}

bool SiteCookies::belongs(const QNetworkCookie &cookie, const QString &domain)
{
    QString host = cookie.domain();
    if (host.startsWith(QLatin1Char('.')))
        host.remove(0, 1);
    // A site served on loopback (the engine sends every host under .localhost there) stands for
    // the host in front of it.
    const QLatin1String loopback(".localhost");
    if (host.endsWith(loopback, Qt::CaseInsensitive))
        host.chop(loopback.size());
    return !domain.isEmpty()
        && (host.compare(domain, Qt::CaseInsensitive) == 0
            || host.endsWith(QLatin1Char('.') + domain, Qt::CaseInsensitive));
}

QList<QNetworkCookie> SiteCookies::of(const QString &domain) const
{
    QList<QNetworkCookie> found;
    for (const QNetworkCookie &cookie : m_cookies) {
        if (belongs(cookie, domain))
            found.append(cookie);
    }
    return found;
}

bool SiteCookies::clear(const QString &domain, std::chrono::milliseconds limit)
{
    for (QNetworkCookie cookie : of(domain)) {
        // A cookie the site set for its own host only has no domain of its own: the engine finds
        // it by the host it came from.
        QString host = cookie.domain();
        const bool hostOnly = !host.startsWith(QLatin1Char('.'));
        if (!hostOnly)
            host.remove(0, 1);
        QUrl origin;
        origin.setScheme(QStringLiteral("http"));
        origin.setHost(host);
        if (hostOnly)
            cookie.setDomain(QString());
        m_store->deleteCookie(cookie, origin);
    }
    // The engine deletes them on its own thread; a page asked for before it has still sends them.
    if (of(domain).isEmpty())
        return true;
    QEventLoop loop;
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    connect(&limitTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &SiteCookies::removed, &loop, [&] {
        if (of(domain).isEmpty())
            loop.quit();
    });
    limitTimer.start(limit);
    loop.exec();
    return of(domain).isEmpty();
}
