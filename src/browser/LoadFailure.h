#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineLoadingInfo>

#include <optional>

// A load of a page's main document that brought no document of the platform's: the network did
// not carry it, the server answered with its own failure, or nothing answered at all within the
// page-load limit. Loads that failed for any other reason (called off for another load, a
// certificate refused, a page not found) are not faults of the network and are not told so.
struct LoadFailure {
    enum class Cause {
        Network, // refused, reset, cut off, no route, name not found, timed out in the engine
        Server, // the server answered with a failure of its own (HTTP 5xx)
        NoAnswer, // nothing came within the page-load limit; the load was stopped
    };

    Cause cause = Cause::Network;
    QUrl url; // the address whose load failed
    QString text; // the engine's words for it, for the journal

    // The cause of a failed load as the engine reports it (its error domain and code, the net
    // error codes negative or not, an HTTP status positive); none for the other failures.
    static std::optional<Cause> causeOf(QWebEngineLoadingInfo::ErrorDomain domain, int code);
};
