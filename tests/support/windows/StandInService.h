#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QThread>

// An object of a stand-in service, answering on a connection and a thread of its own (as the
// real service answers from a process of its own, so the caller may block on the bus), under the
// service's well-known name once published. It owns the object.
class StandInService
{
public:
    StandInService(const QString &address, const QString &connectionName, const QString &service, const QString &path,
        QObject *object);
    ~StandInService();
    StandInService(const StandInService &) = delete;
    StandInService &operator=(const StandInService &) = delete;

    bool publish();
    // Returns once the service has handled everything the client sent it before: the bus keeps the
    // messages of one connection to one service in order, and the object handles them in order.
    // The sync point of a check that the client asked the service nothing.
    bool roundTrip(const QDBusConnection &client) const;

protected:
    QObject *object() const { return m_object; }

private:
    QString m_name;
    QString m_service;
    QString m_path;
    QThread m_thread;
    QObject *m_object;
    QDBusConnection m_bus;
};
