#include "SimNetworkFault.h"

#include "SimClock.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

SimNetworkFault::SimNetworkFault(const SimClock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this]() {
        look();
        if (m_kind != SimNetFaultKind::None)
            arm(); // the clock has not got there yet (a manual one that was not moved)
    });
}

void SimNetworkFault::set(SimNetFaultKind kind, double realSeconds)
{
    look();
    if (kind == SimNetFaultKind::None || realSeconds <= 0) {
        if (m_kind == SimNetFaultKind::None || (kind != SimNetFaultKind::None && kind != m_kind))
            return;
        m_kind = SimNetFaultKind::None;
        m_timer.stop();
        Q_EMIT changed();
        Q_EMIT ended();
        return;
    }
    m_kind = kind;
    m_endRealMs = m_clock.realMs() + qint64(std::llround(realSeconds * 1000.0));
    arm();
    Q_EMIT changed();
}

void SimNetworkFault::setHost(const QString &host)
{
    const QString name = host.trimmed().toLower();
    if (name == m_host)
        return;
    m_host = name;
    look();
    if (m_kind != SimNetFaultKind::None)
        Q_EMIT changed();
}

qint64 SimNetworkFault::left() const
{
    return m_kind == SimNetFaultKind::None ? 0 : qMax<qint64>(0, m_endRealMs - m_clock.realMs());
}

void SimNetworkFault::look()
{
    if (m_kind == SimNetFaultKind::None || left() > 0)
        return;
    m_kind = SimNetFaultKind::None;
    m_timer.stop();
    Q_EMIT changed();
    Q_EMIT ended();
}

void SimNetworkFault::arm()
{
    m_timer.start(int(qMin<qint64>(left(), std::numeric_limits<int>::max())));
}

SimNetFaultKind SimNetworkFault::kind()
{
    look();
    return m_kind;
}

qint64 SimNetworkFault::msLeft()
{
    look();
    return left();
}

bool SimNetworkFault::listening()
{
    return !(kind() == SimNetFaultKind::Refuse && allHosts());
}

SimNetworkFault::Action SimNetworkFault::action() const
{
    switch (m_kind) {
    case SimNetFaultKind::Refuse:
    case SimNetFaultKind::Reset:
        return Action::Reset;
    case SimNetFaultKind::Hold:
        return Action::Hold;
    case SimNetFaultKind::None:
        break;
    }
    return Action::Serve;
}

SimNetworkFault::Action SimNetworkFault::forConnection()
{
    look();
    // A fault for one host has to wait for the request to learn the host. One for every host that
    // refuses has closed the listening sockets; a connection that was accepted just before is
    // reset like the open ones.
    return allHosts() ? action() : Action::Serve;
}

SimNetworkFault::Action SimNetworkFault::forRequest(const QString &host)
{
    look();
    // The control clients ask for the literal loopback address, which is no host name a fault
    // can be limited to (see SimOptions), so their requests pass a host-limited fault.
    if (!allHosts() && host != m_host)
        return Action::Serve;
    return action();
}

void SimNetworkFault::tally()
{
    switch (m_kind) {
    case SimNetFaultKind::Refuse:
        ++m_refused;
        break;
    case SimNetFaultKind::Reset:
        ++m_reset;
        break;
    case SimNetFaultKind::Hold:
        ++m_held;
        break;
    case SimNetFaultKind::None:
        break;
    }
}

QJsonObject SimNetworkFault::toJson(int heldOpen)
{
    look();
    return {{u"fault"_s, simNetFaultName(m_kind)}, {u"host"_s, m_host}, {u"msLeft"_s, left()},
        {u"refused"_s, m_refused}, {u"reset"_s, m_reset}, {u"held"_s, m_held}, {u"heldOpen"_s, heldOpen}};
}
