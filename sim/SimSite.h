#pragma once

#include "SimCaptchas.h"
#include "SimRequest.h"
#include "SimResponse.h"
#include "SimSessionCrossings.h"

#include <QList>

class SimClock;
class SimSessionStore;
class SimStudyTracker;
struct SimCounters;
struct SimOptions;

// The platform's pages and the small endpoints its player talks to: maps each request to its
// page, checks the login where a page needs one and applies the faults that are switched on.
class SimSite
{
public:
    SimSite(const SimOptions &options, const SimClock &clock, SimCounters &counters,
            SimSessionStore &sessions, SimStudyTracker &tracker);

    SimResponse handle(const SimRequest &request);
    int delayFor(const SimRequest &request); // real milliseconds before the request is handled

    static QString loginPath() { return QStringLiteral("/Space/Login.aspx"); }

    // A fault that strikes a number of openings counts them from the moment it was switched.
    void faultSwitched(const QString &optionName);
    // The port the platform serves on, for the addresses that name another host.
    void setPort(quint16 port) { m_port = port; }
    // Where this student's session met another student's in a request (student from 0).
    const SimSessionCrossings &crossings(int student) const { return m_crossings[student]; }

private:
    enum class Refusal { Page, Json };
    // The logged-in student, or -1 with the answer that turns the request away.
    int student(const SimRequest &request, Refusal kind, SimResponse *refusal);
    static bool isPagePath(const QString &lowerPath);
    // Books a request whose cookies hold sessions of two students at once.
    void noteMixedSessions(const SimRequest &request);
    // The student of the valid session the request's cookie names, or -1; leaves it as it is.
    int sessionStudent(const SimRequest &request) const;

    SimResponse asset(const QString &resource, const QByteArray &type) const;
    SimResponse login(const SimRequest &request);
    SimResponse logout(const SimRequest &request);
    // The login page as the options make it now, with a fresh captcha when one is asked for.
    SimResponse loginPage(const QString &error, const QString &notice, const QString &typedId,
                          const QString &typedName);
    SimResponse studyPage(const SimRequest &request, const QString &lowerPath);
    SimResponse playerCall(const SimRequest &request, const QString &lowerPath);

    // Whether a fault of this many seconds strikes the page being served now; counts it.
    bool strikes(double seconds, int times, int *struck);

    const SimOptions &m_options;
    const SimClock &m_clock;
    SimCounters &m_counters;
    SimSessionStore &m_sessions;
    SimStudyTracker &m_tracker;
    int m_playerHangsStruck = 0;
    int m_courseListHangsStruck = 0;
    int m_playerClosesStruck = 0;
    int m_busyLoginsStruck = 0;
    SimCaptchas m_captchas;
    QList<SimSessionCrossings> m_crossings; // [student]
    quint16 m_port = 0;
};
