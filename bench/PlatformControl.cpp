/*
 * Talks to the simulated platform with GET requests that get() builds alike for both uses. The
 * timer drives poll(), which keeps at most one state request open and emits stateRead for a usable
 * answer, while send() passes each result to its own callback.
 */
#include "PlatformControl.h"

#include "SimPlatform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace {

constexpr int kAnswerLimitMs = 10000;

} // namespace

PlatformControl::PlatformControl(const SimPlatform &platform, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
{
    m_network.setProxy(QNetworkProxy::NoProxy);
    connect(&m_poll, &QTimer::timeout, this, &PlatformControl::poll);
}

void PlatformControl::startPolling(int intervalMs)
{
    m_poll.start(intervalMs);
    // The timer first fires after a whole interval, so the first look is made here.
    poll();
}

QNetworkReply *PlatformControl::get(const QString &path, const QUrlQuery &query)
{
    QUrl url = m_platform.controlUrl(path);
    url.setQuery(query);
    QNetworkRequest request(url);
    // A stalled request ends with an error and still emits finished. Otherwise m_pending would
    // stay set and polling would stop for good.
    request.setTransferTimeout(kAnswerLimitMs);
    return m_network.get(request);
}

void PlatformControl::poll()
{
    // A state still on its way is not asked for twice: the next look comes with the next second.
    if (m_pending)
        return;
    m_pending = get(QStringLiteral("/__sim/state"), QUrlQuery());
    connect(m_pending, &QNetworkReply::finished, this, [this] {
        QNetworkReply *reply = m_pending;
        // Cleared before the error check, so that a failed request does not block the next poll.
        m_pending = nullptr;
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return;
        const QJsonObject state = QJsonDocument::fromJson(reply->readAll()).object();
        if (!state.isEmpty())
            Q_EMIT stateRead(state);
    });
}

void PlatformControl::send(const QUrlQuery &query, Answer answer)
{
    QNetworkReply *reply = get(QStringLiteral("/__sim/control"), query);
    connect(reply, &QNetworkReply::finished, this, [reply, answer = std::move(answer)] {
        reply->deleteLater();
        const QJsonObject state = QJsonDocument::fromJson(reply->readAll()).object();
        QStringList errors;
        for (const QJsonValue &e : state[QStringLiteral("errors")].toArray())
            errors << e.toString();
        QString problem = errors.join(QStringLiteral("; "));
        // The control's own errors take precedence over the network's error text, which fills in
        // only when the body named none.
        if (problem.isEmpty() && reply->error() != QNetworkReply::NoError)
            problem = reply->errorString();
        answer(problem, state);
    });
}
