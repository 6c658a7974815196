#pragma once

#include "study/PushTransport.h"

#include <chrono>

class QNetworkAccessManager;
class QUrl;

// An ntfy topic or a webhook, over HTTP(S) with the network manager's own asynchronous requests.
// ntfy: the text as a plain-text body, title and priority as headers. Webhook: the message's JSON.
// The secret, when set, goes as a bearer token, and to the configured server only: no redirect to
// another scheme, host or port is followed.
class HttpPushJob : public PushJob
{
    Q_OBJECT
public:
    HttpPushJob(QNetworkAccessManager &network, const PushSettings &settings, const PushMessage &message,
        std::chrono::milliseconds timeLimit, QObject *parent = nullptr);

    // A header value as RFC 2047 encodes it, for texts that are not plain ASCII.
    static QByteArray encodedHeader(const QString &text);
    // What the journal says of a redirect that was not followed.
    static QString redirectText(const QUrl &target);
};
