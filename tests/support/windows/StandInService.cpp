/*
 * Runs a service object on its own thread and its own bus connection. The constructor connects and
 * starts the thread, publish() makes the object reachable, and the destructor undoes both.
 */
#include "StandInService.h"

#include <QDBusMessage>

StandInService::StandInService(
    const QString &address, const QString &connectionName, const QString &service, const QString &path, QObject *object)
    : m_name(connectionName)
    , m_service(service)
    , m_path(path)
    , m_object(object)
    , m_bus(QDBusConnection::connectToBus(address, connectionName))
{
    // A QObject with a parent cannot change threads, so the object passed in must have none.
    m_object->moveToThread(&m_thread);
    // Deletes the object in its own thread as that thread ends, which is why the destructor needs
    // no delete.
    QObject::connect(&m_thread, &QThread::finished, m_object, &QObject::deleteLater);
    m_thread.start();
}

StandInService::~StandInService()
{
    m_bus.unregisterService(m_service);
    m_bus.unregisterObject(m_path);
    QDBusConnection::disconnectFromBus(m_name);
    m_thread.quit();
    m_thread.wait();
}

bool StandInService::roundTrip(const QDBusConnection &client) const
{
    // The interface is left empty, so the call is matched by path and by the method name Sync
    // alone.
    const QDBusMessage call = QDBusMessage::createMethodCall(m_service, m_path, QString(), QStringLiteral("Sync"));
    return client.call(call, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
}

bool StandInService::publish()
{
    // The object goes up before the name, so a client that sees the name already finds the object
    // behind it.
    return m_bus.isConnected() && m_bus.registerObject(m_path, m_object, QDBusConnection::ExportAllSlots)
        && m_bus.registerService(m_service);
}
