#pragma once

#include <QString>

class QUrl;

// Whose page an address is, before a password goes into it. The host decides, taken as the browser
// takes it (user name, path, query and fragment do not count; letters lowered, international names
// in their ASCII form, one final dot dropped), compared as a host name and never as a piece of
// text: the platform's domain itself or a name under it. Such a name under "localhost" counts as
// well (www.varnelle.cn.localhost), since the browser sends every name there to this machine, where
// only a stand-in of the platform answers. Only http and https, and no user name in the address.
namespace PlatformAddress {

bool isPlatform(const QUrl &address, const QString &domain);
bool isPlatform(const QString &address, const QString &domain);

} // namespace PlatformAddress
