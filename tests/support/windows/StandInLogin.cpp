/*
 * Gives tests a login1 service on a bus of their own. PrivateBus starts a dbus-daemon from a
 * configuration it writes, points this process's system bus address at it and compares bus ids to
 * prove that the change took effect. StandInLoginManager then answers the power-off and inhibitor
 * calls as its script says. It records each call under m_mutex, which the reading methods take
 * too.
 */
#include "StandInLogin.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QFile>
#include <QMutexLocker>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");

// GetId is answered by the bus daemon itself, so equal ids mean the same bus. An error reply gives
// an empty string.
QString busId(const QDBusConnection &bus)
{
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString() : QString();
}

} // namespace

PrivateBus::~PrivateBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
}

QString PrivateBus::start()
{
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the bus configuration");
    file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                   .arg(m_dir.path())
                   .toUtf8());
    file.close();

    // With --nofork the daemon stays the direct child of m_daemon, so the destructor's terminate()
    // reaches it.
    m_daemon.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    if (!m_daemon.waitForStarted())
        return QStringLiteral("dbus-daemon (Debian package dbus-daemon) is needed");
    // Output may come in pieces, so this goes on until a whole line is there; the 10 seconds apply
    // to each wait for more.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(10000))
            return QStringLiteral("dbus-daemon printed no address");
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty())
        return QStringLiteral("dbus-daemon printed an empty address");

    // Should anything in this process reach for the system bus after all, it finds the private one.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
    const QString probeName = QStringLiteral("private-bus-probe");
    QString privateId;
    {
        // The inner block ends the probe object's life before its named connection is dropped.
        const QDBusConnection probe = QDBusConnection::connectToBus(m_address, probeName);
        privateId = busId(probe);
    }
    QDBusConnection::disconnectFromBus(probeName);
    if (privateId.isEmpty())
        return QStringLiteral("the private bus does not answer");
    // Qt keeps one shared system bus connection. If something opened it before the address was set
    // above, it still leads to the earlier bus, the ids differ and start() reports it.
    if (busId(QDBusConnection::systemBus()) != privateId)
        return QStringLiteral("the system bus of this process is not the private one");
    return {};
}

StandInLoginManager::StandInLoginManager(const StandInScript &script)
    : m_script(script)
{
}

StandInLoginManager::~StandInLoginManager()
{
    for (int fd : std::as_const(m_readEnds))
        ::close(fd);
}

int StandInLoginManager::canPowerOffCalls() const
{
    QMutexLocker lock(&m_mutex);
    return m_canPowerOffCalls;
}

QList<bool> StandInLoginManager::powerOffCalls() const
{
    QMutexLocker lock(&m_mutex);
    return m_powerOffCalls;
}

QList<StandInInhibitCall> StandInLoginManager::inhibitCalls() const
{
    QMutexLocker lock(&m_mutex);
    return m_inhibitCalls;
}

int StandInLoginManager::openInhibitors() const
{
    QMutexLocker lock(&m_mutex);
    return openInhibitorsLocked();
}

QList<int> StandInLoginManager::openAtPowerOff() const
{
    QMutexLocker lock(&m_mutex);
    return m_openAtPowerOff;
}

// The caller must hold m_mutex, as m_readEnds is read here.
int StandInLoginManager::openInhibitorsLocked() const
{
    // The read end of a pipe reports a hang-up once no write end is left open.
    int open = 0;
    for (int fd : m_readEnds) {
        pollfd look {fd, POLLIN, 0};
        // The zero timeout makes poll only look. A result of 0 means no hang-up, so a write end is
        // still open. POLLHUP is reported without being asked for in events.
        if (::poll(&look, 1, 0) == 0 || !(look.revents & POLLHUP))
            ++open;
    }
    return open;
}

QString StandInLoginManager::CanPowerOff()
{
    QMutexLocker lock(&m_mutex);
    ++m_canPowerOffCalls;
    // The error reply takes the place of the normal one, so the value returned below is not sent.
    // The call has been counted by then.
    if (m_script.canPowerOffFails)
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("stand-in refuses CanPowerOff"));
    return m_script.canPowerOff;
}

void StandInLoginManager::PowerOff(bool interactive)
{
    QMutexLocker lock(&m_mutex);
    m_powerOffCalls << interactive;
    // Taken at the moment of the request: with two inhibitors handed out and one already released,
    // this appends 1.
    m_openAtPowerOff << openInhibitorsLocked();
    if (m_script.powerOffFails)
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("stand-in refuses PowerOff"));
}

QDBusUnixFileDescriptor StandInLoginManager::Inhibit(
    const QString &what, const QString &who, const QString &why, const QString &mode)
{
    QMutexLocker lock(&m_mutex);
    m_inhibitCalls << StandInInhibitCall {what, who, why, mode};
    int ends[2];
    // A scripted refusal skips pipe2, so no descriptors are left to close. O_CLOEXEC keeps
    // programs started later from inheriting a write end, which would make a released inhibitor
    // still look open.
    if (m_script.inhibitFails || ::pipe2(ends, O_CLOEXEC) != 0) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("stand-in refuses Inhibit"));
        return {};
    }
    // Kept until the destructor, because openInhibitorsLocked polls it to learn whether the caller
    // has let go.
    m_readEnds << ends[0];
    // The answer takes a copy of the write end; this one is closed at once, so only the caller's
    // keeps the inhibitor.
    const QDBusUnixFileDescriptor handedOut(ends[1]);
    ::close(ends[1]);
    return handedOut;
}

// The base is built first, so object() can already be asked for the manager when m_manager is set.
StandInLogin::StandInLogin(const QString &address, const QString &connectionName, const StandInScript &script)
    : StandInService(address, connectionName, kService, kPath, new StandInLoginManager(script))
    , m_manager(static_cast<StandInLoginManager *>(object()))
{
}
