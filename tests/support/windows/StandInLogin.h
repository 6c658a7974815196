#pragma once

#include "StandInService.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A bus of the test's own, with a stand-in login manager on it: what logind is to the program's
// shutdown and its sleep inhibitor, without the computer's own system bus ever being reached.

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
    bool inhibitFails = false;
};

// An Inhibit call as the stand-in saw it.
struct StandInInhibitCall {
    QString what;
    QString who;
    QString why;
    QString mode;
};

// It answers on a thread of its own, as logind answers from a process of its own, so the caller
// may block on the bus. Inhibit hands out the write end of a pipe, as logind does, and keeps the
// read end: once every copy of the write end is closed, the inhibitor is let go.
class StandInLoginManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit StandInLoginManager(const StandInScript &script);
    ~StandInLoginManager() override;

    int canPowerOffCalls() const;
    QList<bool> powerOffCalls() const;
    QList<StandInInhibitCall> inhibitCalls() const;
    // The inhibitors handed out whose descriptor is still open somewhere.
    int openInhibitors() const;
    // openInhibitors() as it was at each PowerOff call.
    QList<int> openAtPowerOff() const;

public Q_SLOTS:
    // Does nothing: the sync point of StandInService::roundTrip.
    void Sync() { }
    QString CanPowerOff();
    void PowerOff(bool interactive);
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode);

private:
    int openInhibitorsLocked() const;

    mutable QMutex m_mutex;
    const StandInScript m_script;
    int m_canPowerOffCalls = 0;
    QList<bool> m_powerOffCalls;
    QList<StandInInhibitCall> m_inhibitCalls;
    QList<int> m_readEnds;
    QList<int> m_openAtPowerOff;
};

// The stand-in on its own connection under logind's name.
class StandInLogin : public StandInService
{
public:
    StandInLogin(const QString &address, const QString &connectionName, const StandInScript &script);

    const StandInLoginManager &manager() const { return *m_manager; }

private:
    StandInLoginManager *m_manager;
};
