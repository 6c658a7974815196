#pragma once

#include "SimSession.h"

#include <QJsonArray>
#include <QList>
#include <QRandomGenerator>

class SimClock;
struct SimCounters;
struct SimOptions;

// The platform's logins. A session is looked up by its cookie on every request; one that has
// outlived the expiry setting, or was ended on demand, is reported once and then refused, which
// sends the browser back to the login page.
class SimSessionStore
{
public:
    SimSessionStore(const SimOptions &options, const SimClock &clock, SimCounters &counters);

    QString open(int student);
    void close(const QString &token);

    enum class Lookup { None, Valid, Expired };
    // The student of a valid session, or -1.
    int lookup(const QString &token, Lookup *result);

    // The student of the session behind token, whatever became of it, or -1 for no session;
    // valid: it is still on. Unlike lookup() it leaves the session as it is.
    int ownerOf(const QString &token, bool *valid) const;

    void expireAll();
    bool hasValidSession(int student) const;
    QJsonArray toJson(int student) const;

private:
    bool outlived(const SimSession &session) const;

    const SimOptions &m_options;
    const SimClock &m_clock;
    SimCounters &m_counters;
    QRandomGenerator m_random;
    QList<SimSession> m_sessions;
};
