#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

// A bus of the test's own, with a stand-in login manager on it: what logind is to the program's
// shutdown, without the computer's own system bus ever being reached.

// A dbus-daemon of the test's own: no activation of services, anybody may own any name.
class PrivateBus
{
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Starts the daemon and points this process's idea of the system bus at it, then checks that
    // the system bus really is the private one. Empty on success, else what went wrong.
    QString start();
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// What the stand-in answers; the recorded calls come back the other way.
struct StandInScript {
    QString canPowerOff;
    bool canPowerOffFails = false;
    bool powerOffFails = false;
};

// It answers on a thread of its own, as logind answers from a process of its own, so the caller
// may block on the bus.
class StandInLoginManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit StandInLoginManager(const StandInScript &script);

    int canPowerOffCalls() const;
    QList<bool> powerOffCalls() const;

public Q_SLOTS:
    QString CanPowerOff();
    void PowerOff(bool interactive);

private:
    mutable QMutex m_mutex;
    const StandInScript m_script;
    int m_canPowerOffCalls = 0;
    QList<bool> m_powerOffCalls;
};

// The stand-in on its own connection under logind's name.
class StandInLogin
{
public:
    StandInLogin(const QString &address, const QString &connectionName, const StandInScript &script);
    ~StandInLogin();
    StandInLogin(const StandInLogin &) = delete;
    StandInLogin &operator=(const StandInLogin &) = delete;

    bool publish();
    const StandInLoginManager &manager() const { return *m_manager; }

private:
    QString m_name;
    QThread m_thread;
    StandInLoginManager *m_manager;
    QDBusConnection m_bus;
};
