#pragma once

// Shared by the HTTP tests of the simulated platform: a fast platform on a clock the test moves, a
// player that reports in for a while, and readings of the state view.

#include "SimHttpClient.h"
#include "SimPlatform.h"
#include "base/ManualSteadyClock.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <memory>

namespace SimHttpTest {

using namespace Qt::StringLiterals;

// Holds the steady clock ahead of the platform that reads it: bases are made in their order.
struct ManualTime {
    ManualSteadyClock steady;
};

// The platform on a steady clock of the test's own: its time stands still, however long a request
// takes, until the test lets some pass. The rules about time are then checked at exact moments and
// without waiting for them.
class ManualPlatform : private ManualTime, public SimPlatform
{
public:
    explicit ManualPlatform(const SimOptions &options)
        : SimPlatform(options, ManualTime::steady)
    {
    }

    // Lets this many milliseconds of the steady clock pass: at speed 100, ten simulated seconds
    // for every hundred.
    void advance(qint64 ms) { steady.advance(ms); }
};

// A platform whose clocks run 100 times faster than its steady clock: a simulated minute lasts
// 0.6 s of it.
inline std::unique_ptr<ManualPlatform> startPlatform(SimOptions options = {})
{
    if (options.speed == 1.0)
        options.speed = 100;
    auto platform = std::make_unique<ManualPlatform>(options);
    if (!platform->start())
        return nullptr;
    return platform;
}

inline QJsonObject courseState(const QJsonObject &state, int course, int student = 0)
{
    return state[u"students"_s].toArray()[student].toObject()[u"courses"_s].toArray()[course - 1].toObject();
}

inline QJsonObject counters(const QJsonObject &state)
{
    return state[u"counters"_s].toObject();
}

// Where a course's (or a student's) open time went, in simulated milliseconds.
inline QJsonObject study(const QJsonObject &state, int course, int student = 0)
{
    return courseState(state, course, student)[u"study"_s].toObject();
}

inline QJsonObject studentStudy(const QJsonObject &state, int student = 0)
{
    return state[u"students"_s].toArray()[student].toObject()[u"study"_s].toObject();
}

inline qint64 ms(const QJsonObject &study, const QString &key)
{
    return qint64(study[key].toDouble(-1));
}

inline QJsonArray players(const QJsonObject &state, int student = 0)
{
    return state[u"students"_s].toArray()[student].toObject()[u"players"_s].toArray();
}

// The causes of lost time, as the ledger keeps them.
inline const QStringList &lossKeys()
{
    static const QStringList keys = {u"lostPageLeftMs"_s, u"lostPlatformClosedMs"_s, u"lostStoppedReportingMs"_s,
        u"lostSessionEndedMs"_s, u"lostSaveRefusedMs"_s, u"lostPastChapterMs"_s};
    return keys;
}

// Every open millisecond lands in one bucket, every counted one is saved, unsaved or lost, and
// every lost one has one cause; empty when that holds.
inline QString ledgerProblem(const QJsonObject &study)
{
    static const QStringList keys = {u"openMs"_s,   u"countedMs"_s, u"savedMs"_s,   u"unsavedMs"_s,
                                     u"lostMs"_s,   u"waitingMs"_s, u"hiddenMs"_s,  u"stalledMs"_s,
                                     u"fullMs"_s,   u"overlapMs"_s, u"quietMs"_s};
    for (const QString &key : keys + lossKeys()) {
        if (ms(study, key) < 0)
            return key + u" missing or negative"_s;
    }
    const qint64 parts = ms(study, u"countedMs"_s) + ms(study, u"waitingMs"_s) + ms(study, u"hiddenMs"_s)
        + ms(study, u"stalledMs"_s) + ms(study, u"fullMs"_s) + ms(study, u"overlapMs"_s)
        + ms(study, u"quietMs"_s);
    if (parts != ms(study, u"openMs"_s))
        return u"open %1 != parts %2"_s.arg(ms(study, u"openMs"_s)).arg(parts);
    const qint64 fates = ms(study, u"savedMs"_s) + ms(study, u"unsavedMs"_s) + ms(study, u"lostMs"_s);
    if (fates != ms(study, u"countedMs"_s))
        return u"counted %1 != saved + unsaved + lost %2"_s.arg(ms(study, u"countedMs"_s)).arg(fates);
    qint64 causes = 0;
    for (const QString &key : lossKeys())
        causes += ms(study, key);
    if (causes != ms(study, u"lostMs"_s))
        return u"lost %1 != the sum of its causes %2"_s.arg(ms(study, u"lostMs"_s)).arg(causes);
    return {};
}

// "0:12:34/0:30:00" -> studied seconds, -1 when the text has another form.
inline int studiedSeconds(const QString &text)
{
    static const QRegularExpression form(u"^(\\d+):(\\d\\d):(\\d\\d)/\\d+:\\d\\d:\\d\\d$"_s);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return -1;
    return m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt();
}

// Reports in at once and then after every 50 ms of the platform's steady clock, for ms of it in
// all, as an open player does; returns the last answer.
inline QJsonObject studyFor(
    ManualPlatform &platform, SimHttpClient &client, const QString &pid, qint64 ms, bool visible = true)
{
    QJsonObject last = client.beat(pid, visible);
    for (qint64 left = ms; left > 0; left -= 50) {
        platform.advance(qMin<qint64>(50, left));
        last = client.beat(pid, visible);
    }
    return last;
}

} // namespace SimHttpTest
