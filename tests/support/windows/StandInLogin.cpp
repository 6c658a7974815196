#include "StandInLogin.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QFile>
#include <QMutexLocker>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");

QString busId(const QDBusConnection &bus)
{
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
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

    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"),
                    QStringLiteral("--nofork")});
    if (!m_daemon.waitForStarted())
        return QStringLiteral("dbus-daemon (Debian package dbus-daemon) is needed");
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
        const QDBusConnection probe = QDBusConnection::connectToBus(m_address, probeName);
        privateId = busId(probe);
    }
    QDBusConnection::disconnectFromBus(probeName);
    if (privateId.isEmpty())
        return QStringLiteral("the private bus does not answer");
    if (busId(QDBusConnection::systemBus()) != privateId)
        return QStringLiteral("the system bus of this process is not the private one");
    return {};
}

StandInLoginManager::StandInLoginManager(const StandInScript &script)
    : m_script(script)
{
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

QString StandInLoginManager::CanPowerOff()
{
    QMutexLocker lock(&m_mutex);
    ++m_canPowerOffCalls;
    if (m_script.canPowerOffFails)
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("stand-in refuses CanPowerOff"));
    return m_script.canPowerOff;
}

void StandInLoginManager::PowerOff(bool interactive)
{
    QMutexLocker lock(&m_mutex);
    m_powerOffCalls << interactive;
    if (m_script.powerOffFails)
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("stand-in refuses PowerOff"));
}

StandInLogin::StandInLogin(const QString &address, const QString &connectionName, const StandInScript &script)
    : m_name(connectionName)
    , m_manager(new StandInLoginManager(script))
    , m_bus(QDBusConnection::connectToBus(address, connectionName))
{
    m_manager->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_manager, &QObject::deleteLater);
    m_thread.start();
}

StandInLogin::~StandInLogin()
{
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(m_name);
    m_thread.quit();
    m_thread.wait();
}

bool StandInLogin::publish()
{
    return m_bus.isConnected() && m_bus.registerObject(kPath, m_manager, QDBusConnection::ExportAllSlots)
        && m_bus.registerService(kService);
}
