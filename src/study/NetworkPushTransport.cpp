/*
 * Turns push settings and a message into a running job of the matching kind. Settings that cannot
 * be sent still give a job, a plain PushJob that reports Unusable from the event loop, so the
 * caller handles these failures through finished like the others. Jobs delete themselves after
 * reporting.
 */
#include "study/NetworkPushTransport.h"

#include "study/HttpPushJob.h"
#include "study/MailPushJob.h"

#include <QNetworkAccessManager>
#include <QTimer>

NetworkPushTransport::NetworkPushTransport(std::chrono::milliseconds timeLimit, QString caFile, QObject *parent)
    : QObject(parent)
    , m_timeLimit(timeLimit)
    , m_caFile(std::move(caFile))
    , m_network(new QNetworkAccessManager(this))
{
}

NetworkPushTransport::~NetworkPushTransport()
{
    // The jobs go before the network manager whose replies they hold.
    const QList<PushJob *> jobs = findChildren<PushJob *>(QString(), Qt::FindDirectChildrenOnly);
    // Left to QObject, children go in the order they were added, the manager first. Deleting a
    // mail job waits for its thread.
    qDeleteAll(jobs);
}

PushJob *NetworkPushTransport::send(const PushSettings &settings, const PushMessage &message)
{
    // A secret that would end a header line early is not a secret that any server gave out.
    if (settings.secret.contains(QLatin1Char('\r')) || settings.secret.contains(QLatin1Char('\n'))) {
        auto *job = new PushJob(this);
        // Emitted on a later turn of the event loop, so the caller can connect to the returned job
        // first.
        QTimer::singleShot(0, job, [job] {
            Q_EMIT job->finished(PushJob::Failure::Unusable, QStringLiteral("密码或令牌含有换行"));
            job->deleteLater();
        });
        return job;
    }
    switch (settings.kind) {
    case PushSettings::Kind::Ntfy:
    case PushSettings::Kind::Webhook:
        return new HttpPushJob(*m_network, settings, message, m_timeLimit, this);
    case PushSettings::Kind::Mail:
        return new MailPushJob(settings, message, m_timeLimit, m_caFile, this);
    case PushSettings::Kind::Off:
        break;
    }
    auto *job = new PushJob(this);
    QTimer::singleShot(0, job, [job] {
        Q_EMIT job->finished(PushJob::Failure::Unusable, QStringLiteral("未设置推送"));
        job->deleteLater();
    });
    return job;
}
