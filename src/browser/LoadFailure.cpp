#include "browser/LoadFailure.h"

#include <cstdlib>

std::optional<LoadFailure::Cause> LoadFailure::causeOf(QWebEngineLoadingInfo::ErrorDomain domain, int code)
{
    using Domain = QWebEngineLoadingInfo::ErrorDomain;
    if (domain == Domain::HttpStatusCodeDomain) {
        if (code >= 500 && code <= 599)
            return Cause::Server;
        return std::nullopt;
    }
    // The engine's own numbers are negative; some versions pass them on as they are, some not.
    const int net = -std::abs(code);
    switch (domain) {
    case Domain::ConnectionErrorDomain: // -100 to -199: closed, reset, refused, unreachable, ...
    case Domain::DnsErrorDomain:
        return Cause::Network;
    case Domain::HttpErrorDomain:
        // -300 to -312 are addresses and redirects the engine will not follow, which no retry
        // mends; the rest is a connection that broke off in its answer (an empty or cut response).
        if (net <= -300 && net >= -312)
            return std::nullopt;
        return Cause::Network;
    case Domain::InternalErrorDomain:
        // Timed out (-7), a socket the other end cut before it was used (-15: a connection reset
        // as it was taken), the network changed under the load (-21). Not "aborted" (-3): that is
        // a load called off for another one.
        if (net == -7 || net == -15 || net == -21)
            return Cause::Network;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}
