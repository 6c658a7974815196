/*
 * Sends one push message as a single HTTP POST and reports the outcome once through finished,
 * after which the job deletes itself. The constructor checks the address, builds the request for
 * ntfy or a webhook and starts it; the reply's finished handler sorts the result into a PushJob
 * failure and a text for the journal. Both paths report from the event loop, so an event loop must
 * run in the job's thread, and whoever holds a pointer to the job must drop it after finished.
 */
#include "study/HttpPushJob.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// Sorts Qt's errors by what went wrong: no connection, no answer in time, a failed TLS handshake
// or an unusable scheme. Whatever is not listed, HTTP error replies among them, counts as refused.
PushJob::Failure failureOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return PushJob::Failure::None;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return PushJob::Failure::Unreachable;
    // A transfer timeout aborts the reply, which Qt may report as OperationCanceledError, so that
    // code counts as timed out too.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::ProxyTimeoutError:
        return PushJob::Failure::TimedOut;
    case QNetworkReply::SslHandshakeFailedError:
        return PushJob::Failure::Insecure;
    case QNetworkReply::ProtocolUnknownError:
        return PushJob::Failure::Unusable;
    default:
        return PushJob::Failure::Refused;
    }
}

} // namespace

// QUrl::port gives -1 when the address names no port, so the port is shown only where it was
// written out.
QString HttpPushJob::redirectText(const QUrl &target)
{
    // The host and port only: the rest of the address may carry something of the server's.
    const QString where = target.port() > 0 ? target.host() + QLatin1Char(':') + QString::number(target.port())
                                            : target.host();
    return QStringLiteral("服务器要求转到别的地址（") + (where.isEmpty() ? QStringLiteral("未知") : where)
        + QStringLiteral("），为保护令牌没有跟随");
}

// Printable ASCII goes out unchanged. Anything else, control characters such as line breaks
// included, makes the whole text one Base64 word: "é" is the UTF-8 bytes C3 A9 and becomes
// "=?UTF-8?B?w6k=?=".
QByteArray HttpPushJob::encodedHeader(const QString &text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (ascii)
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

HttpPushJob::HttpPushJob(QNetworkAccessManager &network, const PushSettings &settings, const PushMessage &message,
    std::chrono::milliseconds timeLimit, QObject *parent)
    : PushJob(parent)
{
    const QUrl url(settings.address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || url.host().isEmpty()) {
        // Put off to the event loop, because a signal emitted inside the constructor would come
        // before the caller could connect to it.
        QTimer::singleShot(0, this, [this] {
            Q_EMIT finished(Failure::Unusable, QStringLiteral("地址无效"));
            deleteLater();
        });
        return;
    }
    QNetworkRequest request(url);
    // Qt's limit runs while no bytes move and starts again with each transfer, so it bounds a
    // stall rather than the whole request.
    request.setTransferTimeout(int(timeLimit.count()));
    // The token goes to the configured server only: a redirect to another scheme, host or port is
    // not followed but ends the try.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    if (!settings.secret.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + settings.secret.toUtf8());
    QByteArray body;
    if (settings.kind == PushSettings::Kind::Ntfy) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain; charset=utf-8"));
        request.setRawHeader("Title", encodedHeader(message.title));
        request.setRawHeader("Priority", QByteArray::number(message.priority));
        body = message.text.toUtf8();
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        body = message.toJson().toUtf8();
    }
    QNetworkReply *reply = network.post(request, body);
    // As a child of the job the reply goes when the job does, also if the job is destroyed before
    // the answer comes.
    reply->setParent(this);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Stays 0 when no HTTP response arrived, which leaves the network error to decide.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        Failure failure = failureOf(reply->error());
        QString detail;
        // Tested before the other cases so that a redirect that was not followed is told as one,
        // whether Qt reports it as an error or only by its 3xx status.
        if (reply->error() == QNetworkReply::InsecureRedirectError || (status >= 300 && status <= 399)) {
            failure = Failure::Refused;
            QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
            if (location.isEmpty())
                location = QUrl(QString::fromUtf8(reply->rawHeader("Location")));
            // A Location may be relative: "/login" is completed with the scheme and host that were
            // asked, so the text can still name a host.
            const QUrl target = reply->url().resolved(location);
            detail = redirectText(target);
        } else if (status != 0 && (status < 200 || status > 299)) {
            failure = Failure::Refused;
            detail = QStringLiteral("HTTP %1").arg(status);
        } else if (failure != Failure::None) {
            // Qt's text names the whole address, which may carry a token (ntfy takes one in its
            // query); the journal gets the host only.
            detail = reply->errorString();
            const QUrl &asked = reply->url();
            for (const QString &full : {asked.toString(), asked.toDisplayString(), asked.toString(QUrl::FullyEncoded)})
                detail.replace(full, asked.host());
        }
        Q_EMIT finished(failure, detail);
        deleteLater();
    });
}
