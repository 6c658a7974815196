#include "study/PushSender.h"

#include <QTimer>

PushSender::PushSender(const Timings &timings, PushStore &store, PushTransport &transport, QObject *parent)
    : QObject(parent)
    , m_timings(timings)
    , m_store(store)
    , m_transport(transport)
    , m_retry(new QTimer(this))
{
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &PushSender::sendNext);
    m_store.readPushSettings(m_settings);
    m_store.readPushQueue(m_queue);
    // Put off to the event loop, so that the creator can connect to the signals first.
    if (!m_queue.isEmpty())
        QTimer::singleShot(0, this, &PushSender::sendNext);
}

void PushSender::setSettings(const PushSettings &settings)
{
    // OK pressed on what was there already changes nothing: a failure told stays told.
    if (settings == m_settings && !m_stuck)
        return;
    m_settings = settings;
    // A try under way with the old settings no longer counts; it ends by itself.
    if (m_job) {
        // Otherwise the old job's answer would reach tryDone() and be taken for that of the try
        // made with the new settings.
        disconnect(m_job, nullptr, this, nullptr);
        m_job.clear();
    }
    m_stuck = false;
    m_tries = 0;
    m_told = PushJob::Failure::None;
    if (settings.kind == PushSettings::Kind::Off) {
        m_retry->stop();
        for (const PushStore::QueuedPush &queued : std::as_const(m_queue)) {
            if (queued.id > 0)
                m_store.removePush(queued.id);
        }
        m_queue.clear();
        return;
    }
    m_retry->stop();
    if (!sending())
        sendNext();
}

void PushSender::post(const PushMessage &message)
{
    if (m_settings.kind == PushSettings::Kind::Off)
        return;
    PushStore::QueuedPush queued {0, message.toJson()};
    // Messages the store did not take get -1, -2 and so on, which cannot clash with its own ids
    // and fail the "id > 0" tests.
    if (!m_store.queuePush(queued.message, kCapacity, queued.id))
        queued.id = --m_memoryId;
    m_queue.append(queued);
    // The store has dropped its oldest beyond the capacity; the queue in memory follows it.
    while (m_queue.size() > kCapacity) {
        // The one under way stays: its answer is on its way and takes it out.
        const qsizetype oldest = sending() && m_queue.size() > 1 ? 1 : 0;
        // With 51 queued, index 1 goes while the first is being sent, otherwise index 0. tryDone()
        // takes out the first, so dropping that one during a try would remove the wrong message.
        if (m_queue.at(oldest).id > 0)
            m_store.removePush(m_queue.at(oldest).id);
        m_queue.removeAt(oldest);
    }
    // During a retry pause a new message waits behind the failed one and does not cut the pause
    // short.
    if (!sending() && !m_retry->isActive() && !m_stuck)
        sendNext();
}

void PushSender::sendNext()
{
    if (m_queue.isEmpty() || sending() || m_settings.kind == PushSettings::Kind::Off)
        return;
    ++m_tries;
    m_job = m_transport.send(m_settings, PushMessage::fromJson(m_queue.first().message));
    connect(m_job, &PushJob::finished, this, &PushSender::tryDone);
}

void PushSender::tryDone(PushJob::Failure failure, const QString &detail)
{
    // The job is deleted only later; still held, it would make sendNext() below return at once.
    m_job.clear();
    if (m_queue.isEmpty())
        return;
    if (failure == PushJob::Failure::None) {
        const PushStore::QueuedPush done = m_queue.takeFirst();
        if (done.id > 0)
            m_store.removePush(done.id);
        m_tries = 0;
        m_told = PushJob::Failure::None;
        // A slot may call post() here and so start the next try; the sendNext() that follows then
        // finds it under way and does nothing.
        Q_EMIT sent(PushMessage::fromJson(done.message));
        sendNext();
        return;
    }
    if (failure != m_told) {
        m_told = failure;
        Q_EMIT problem(problemText(failure, detail));
    }
    if (failure == PushJob::Failure::Unusable) {
        m_stuck = true;
        m_tries = 0;
        return;
    }
    if (m_tries < kTries) {
        // sendNext() has already counted this try: the first failure waits one pause (1 << 0), the
        // second two (1 << 1), and the third takes the other branch.
        m_retry->start(m_timings.pushRetryPause * (1 << (m_tries - 1)));
    } else {
        m_tries = 0;
        m_retry->start(m_timings.pushRoundPause);
    }
}

namespace {

// What went wrong in the program's words, the system's or the library's after it in brackets.
// Without its full stop where the queue's sentence follows.
QString failureReason(PushJob::Failure failure, const QString &detail)
{
    const QString why = detail.isEmpty() ? QString() : QStringLiteral("（%1）").arg(detail);
    switch (failure) {
    case PushJob::Failure::None:
        break;
    case PushJob::Failure::Unreachable:
        return QStringLiteral("无法连接推送服务器%1").arg(why);
    case PushJob::Failure::TimedOut:
        return QStringLiteral("推送服务器长时间没有回应");
    case PushJob::Failure::Refused:
        return QStringLiteral("推送服务器拒绝了消息%1").arg(why);
    case PushJob::Failure::LoginRefused:
        return QStringLiteral("邮件服务器拒绝登录，请在“设置”中检查邮件帐号和密码。");
    case PushJob::Failure::Insecure:
        return QStringLiteral("无法与推送服务器建立安全连接%1").arg(why);
    case PushJob::Failure::Unusable:
        return QStringLiteral("推送设置无法使用%1，请在“设置”中检查。").arg(why);
    }
    return {};
}

bool endsItsSentence(PushJob::Failure failure)
{
    return failure == PushJob::Failure::LoginRefused || failure == PushJob::Failure::Unusable;
}

} // namespace

QString PushSender::problemText(PushJob::Failure failure, const QString &detail)
{
    if (failure == PushJob::Failure::None)
        return {};
    const QString reason = failureReason(failure, detail);
    if (failure == PushJob::Failure::Unusable)
        return reason + QStringLiteral("消息保存在队列中。");
    return reason + (endsItsSentence(failure) ? QString() : QStringLiteral("，"))
        + QStringLiteral("消息保存在队列中，稍后自动重发。");
}

QString PushSender::failureText(PushJob::Failure failure, const QString &detail)
{
    if (failure == PushJob::Failure::None)
        return {};
    const QString reason = failureReason(failure, detail);
    return endsItsSentence(failure) ? reason : reason + QStringLiteral("。");
}
