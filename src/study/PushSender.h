#pragma once

#include "base/Timings.h"
#include "store/PushSettings.h"
#include "store/PushStore.h"
#include "study/PushMessage.h"
#include "study/PushTransport.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QTimer;

// The queue of messages for the person's phone or mail. A message is written to the store before
// it is sent and taken out once the server has it, so a restart loses none; at most kCapacity wait,
// the oldest going first. One message is under way at a time, in the order they came, never on
// the caller's time: post() returns at once. A try that fails is made again after retryPause, then
// after twice that; after the third the queue waits roundPause and starts over with the same
// message. Each cause of failure is told once (problem) until a message gets through again.
class PushSender : public QObject
{
    Q_OBJECT
public:
    static constexpr int kCapacity = 50;
    static constexpr int kTries = 3;

    // Reads the settings and what is left in the queue from the store, and sends it.
    PushSender(const Timings &timings, PushStore &store, PushTransport &transport, QObject *parent = nullptr);

    const PushSettings &settings() const { return m_settings; }
    // New settings (from "设置"): what waits goes to the new address at once. Push turned off
    // empties the queue.
    void setSettings(const PushSettings &settings);
    // Queued and sent when its turn comes; dropped while push is off.
    void post(const PushMessage &message);

    qsizetype pending() const { return m_queue.size(); }
    // Whether a try is under way now.
    bool sending() const { return !m_job.isNull(); }

    // The journal's text for a failure.
    static QString problemText(PushJob::Failure failure, const QString &detail);
    // The same failure as a sentence of its own, without what the queue does about it (the
    // result of "发送测试消息").
    static QString failureText(PushJob::Failure failure, const QString &detail);

Q_SIGNALS:
    void sent(const PushMessage &message);
    // A failure of a cause not told since the last message that got through.
    void problem(const QString &text);

private:
    void sendNext();
    void tryDone(PushJob::Failure failure, const QString &detail);

    const Timings &m_timings;
    PushStore &m_store;
    PushTransport &m_transport;
    PushSettings m_settings;
    QList<PushStore::QueuedPush> m_queue;
    // Ids for messages the store could not take; they live in memory only.
    qint64 m_memoryId = 0;
    QPointer<PushJob> m_job;
    QTimer *m_retry;
    int m_tries = 0;
    PushJob::Failure m_told = PushJob::Failure::None;
    // Set by a failure that trying again cannot mend (settings that cannot be sent to).
    bool m_stuck = false;
};
