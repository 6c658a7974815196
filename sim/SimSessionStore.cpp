/*
 * Keeps the logins in one list and tells whether a cookie token stands for a running session.
 * open() adds a session; close(), lookup() and expireAll() can end one, and each end is counted
 * once because ended sessions are skipped. Expiry has no timer: outlived() compares times when
 * asked, and the session is marked when one of those three next meets it. Ended sessions stay in
 * the list, so an old token still leads to its student.
 */
#include "SimSessionStore.h"

#include "SimClock.h"
#include "SimCounters.h"
#include "SimOptions.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

SimSessionStore::SimSessionStore(const SimOptions &options, const SimClock &clock,
                                 SimCounters &counters)
    : m_options(options)
    , m_clock(clock)
    , m_counters(counters)
    , m_random(options.seed ^ 0x5e55u)
{
}

// Four 32-bit draws, each padded to eight hex digits, make 32 characters. The generator is seeded
// from the options, so the same seed gives the same tokens in the same order.
QString SimSessionStore::open(int student)
{
    QString token;
    for (int i = 0; i < 4; ++i)
        token += u"%1"_s.arg(m_random.generate(), 8, 16, QLatin1Char('0'));
    // Adds one at most per login, however many other students are on.
    for (const SimSession &other : std::as_const(m_sessions)) {
        if (other.student != student && !other.ended && !outlived(other)) {
            ++m_counters.overlappingLogins;
            break;
        }
    }
    SimSession session;
    session.token = token;
    session.student = student;
    session.loginSimMs = m_clock.simMs();
    m_sessions.append(session);
    return token;
}

void SimSessionStore::close(const QString &token)
{
    for (SimSession &session : m_sessions) {
        if (session.token != token || session.ended)
            continue;
        // A session that has outlived the expiry is over already, whether or not anybody asked.
        if (outlived(session)) {
            session.ended = session.expired = true;
            ++m_counters.expiries;
        } else {
            session.ended = session.loggedOut = true;
            ++m_counters.logouts;
        }
        session.endSimMs = m_clock.simMs();
    }
}

// With 1.5 seconds set, a login at 10000 ms is over from 11500 ms on. Zero or less turns expiry
// off.
bool SimSessionStore::outlived(const SimSession &session) const
{
    return m_options.expireAfterSeconds > 0
        && m_clock.simMs() - session.loginSimMs >= qint64(m_options.expireAfterSeconds * 1000.0);
}

int SimSessionStore::lookup(const QString &token, Lookup *result)
{
    *result = Lookup::None;
    if (token.isEmpty())
        return -1;
    for (SimSession &session : m_sessions) {
        if (session.token != token)
            continue;
        if (!session.ended && outlived(session)) {
            session.ended = session.expired = true;
            // The moment it was found, which can be later than when it fell due.
            session.endSimMs = m_clock.simMs();
            ++m_counters.expiries;
        }
        // Comes before the test of ended, which is set on expired sessions too; the other way
        // round a timeout would look like no session.
        if (session.expired) {
            *result = Lookup::Expired;
            return -1;
        }
        if (session.ended)
            return -1;
        *result = Lookup::Valid;
        return session.student;
    }
    return -1;
}

int SimSessionStore::ownerOf(const QString &token, bool *valid) const
{
    *valid = false;
    if (token.isEmpty())
        return -1;
    for (const SimSession &session : m_sessions) {
        if (session.token == token) {
            *valid = !session.ended && !outlived(session);
            return session.student;
        }
    }
    return -1;
}

void SimSessionStore::expireAll()
{
    for (SimSession &session : m_sessions) {
        if (!session.ended) {
            session.ended = session.expired = true;
            session.endSimMs = m_clock.simMs();
            ++m_counters.expiries;
        }
    }
}

bool SimSessionStore::hasValidSession(int student) const
{
    for (const SimSession &session : m_sessions) {
        if (session.student == student && !session.ended && !outlived(session))
            return true;
    }
    return false;
}

QJsonArray SimSessionStore::toJson(int student) const
{
    QJsonArray list;
    for (const SimSession &session : m_sessions) {
        if (session.student != student)
            continue;
        // An outlived session shows as expired here without being marked, so its endedAt can still
        // be null.
        const bool expired = session.expired || (!session.ended && outlived(session));
        list.append(QJsonObject{
            {u"active"_s, !session.ended && !expired},
            {u"expired"_s, expired},
            {u"ageSeconds"_s, double(m_clock.simMs() - session.loginSimMs) / 1000.0},
            {u"loggedOut"_s, session.loggedOut},
            {u"loginAt"_s, double(session.loginSimMs) / 1000.0},
            {u"endedAt"_s, session.endSimMs < 0 ? QJsonValue() : QJsonValue(double(session.endSimMs) / 1000.0)},
        });
    }
    return list;
}
