#include "base/PlatformAddress.h"

#include <QUrl>

namespace PlatformAddress {

namespace {

bool isNameUnder(const QString &host, const QString &name)
{
    return host == name || host.endsWith(QLatin1Char('.') + name);
}

} // namespace

bool isPlatform(const QUrl &address, const QString &domain)
{
    if (!address.isValid())
        return false;
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // "www.varnelle.cn@other.host" is a page of other.host; a user name is refused whatever follows.
    if (!address.userInfo().isEmpty())
        return false;
    QString host = address.host(QUrl::EncodeUnicode).toLower();
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    const QString platform = domain.trimmed().toLower();
    if (host.isEmpty() || platform.isEmpty())
        return false;
    return isNameUnder(host, platform) || isNameUnder(host, platform + QStringLiteral(".localhost"));
}

bool isPlatform(const QString &address, const QString &domain)
{
    // Strict: a host with a percent escape or a blank is no host a password goes to.
    return isPlatform(QUrl(address.trimmed(), QUrl::StrictMode), domain);
}

} // namespace PlatformAddress
