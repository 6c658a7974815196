#include "FaultMeasurement.h"

namespace {

// A player fault whose player has not opened by then has nothing to strike.
constexpr double kStrikeLimitSeconds = 240;
// Counting that has gone on this long past the moment of the fault without a break was never
// stopped by it.
constexpr double kUnbrokenSeconds = 15;
constexpr int kJournalLines = 3;

// The causes of the books' lost minutes, as the tables name them.
constexpr const char *kCauses[][2] = {
    {"pageLeft", "left"},
    {"platformClosed", "closed"},
    {"stoppedReporting", "silent"},
    {"sessionEnded", "session"},
    {"saveRefused", "refused"},
    {"pastChapter", "past-ch"},
};

} // namespace

FaultMeasurement::FaultMeasurement(
    const EnduranceFault &fault, double wallMinutes, const StudentCredit &atRaise, double limitSeconds)
    : m_fault(fault)
    , m_wallMinutes(wallMinutes)
    , m_limitSeconds(limitSeconds)
    , m_atRaise(atRaise)
    , m_from(atRaise.now)
{
    using K = EnduranceFault::Kind;
    if (fault.kind == K::PlayerFault)
        m_phase = Phase::Striking;
    else if (fault.kind == K::Outage)
        m_from = atRaise.now + (atRaise.networkSecondsLeft > 0 ? atRaise.networkSecondsLeft : fault.seconds());
}

FaultMeasurement FaultMeasurement::notRaised(const EnduranceFault &fault, double wallMinutes, const QString &why)
{
    FaultMeasurement m(fault, wallMinutes, StudentCredit(), 0);
    m.m_phase = Phase::Done;
    m.m_outcome = QStringLiteral("not raised: ") + why;
    return m;
}

bool FaultMeasurement::look(const StudentCredit &credit)
{
    if (m_phase == Phase::Striking) {
        // The player it strikes is the first one served after the switch (the list is in the
        // order they opened).
        bool present = false;
        for (const QJsonValue &value : credit.players) {
            const QJsonObject player = value.toObject();
            const QString id = player[QStringLiteral("id")].toString();
            if (m_struckPlayer.isEmpty() && player[QStringLiteral("openedAt")].toDouble(-1) >= m_atRaise.now) {
                m_struckPlayer = id;
                m_from = player[QStringLiteral("openedAt")].toDouble() + m_fault.seconds();
            }
            present = present || id == m_struckPlayer;
        }
        if (m_struckPlayer.isEmpty()) {
            if (credit.now - m_atRaise.now > kStrikeLimitSeconds) {
                m_outcome = QStringLiteral("did not strike: no player opened within %1 s").arg(kStrikeLimitSeconds);
                finish(credit);
            }
            return done();
        }
        if (credit.now >= m_from) {
            m_phase = Phase::Measuring;
        } else if (!present) {
            m_outcome = QStringLiteral("did not strike: its player went before");
            finish(credit);
            return true;
        } else {
            return false;
        }
    }
    if (m_phase != Phase::Measuring || credit.now < m_from)
        return done();
    if (credit.countingSince > m_from) {
        m_seconds = credit.countingSince - m_from;
        finish(credit);
    } else if (credit.counting() && credit.now - m_from >= kUnbrokenSeconds) {
        m_seconds = 0;
        m_outcome = QStringLiteral("credit did not stop");
        finish(credit);
    } else if (credit.now - m_from >= m_limitSeconds) {
        m_outcome = QStringLiteral("no credit within %1 s").arg(m_limitSeconds);
        finish(credit);
    }
    return done();
}

void FaultMeasurement::noteJournal(const QString &text)
{
    if (!done() && m_journal.size() < kJournalLines && !m_journal.contains(text))
        m_journal << text;
}

void FaultMeasurement::cutShort(const StudentCredit &credit, const QString &why)
{
    if (done())
        return;
    m_outcome = why;
    finish(credit);
}

void FaultMeasurement::finish(const StudentCredit &credit)
{
    m_phase = Phase::Done;
    m_lostMeasured = true;
    m_lostMinutes = credit.lostMinutes - m_atRaise.lostMinutes;
    QStringList by;
    for (const auto &cause : kCauses) {
        const QString key = QString::fromLatin1(cause[0]);
        const double minutes = credit.lostBy[key].toDouble() - m_atRaise.lostBy[key].toDouble();
        if (minutes >= 0.005)
            by << QStringLiteral("%1 %2").arg(QString::fromLatin1(cause[1])).arg(minutes, 0, 'f', 2);
    }
    m_lostBy = by.join(QStringLiteral(", "));
}
