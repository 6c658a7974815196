#pragma once

#include "StandInService.h"

#include <QList>
#include <QMutex>
#include <QObject>

// What a desktop's screen saver is on the session bus, as far as inhibiting goes: Inhibit hands
// out a new cookie, UnInhibit takes one back.
class StandInScreenSaverObject : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    struct Call {
        QString application;
        QString reason;
    };

    QList<Call> inhibitCalls() const;
    QList<quint32> uninhibited() const;
    // Cookies handed out and not given back.
    QList<quint32> heldCookies() const;

public Q_SLOTS:
    quint32 Inhibit(const QString &application, const QString &reason);
    void UnInhibit(quint32 cookie);
    // Does nothing: the sync point of StandInService::roundTrip.
    void Sync() { }

private:
    mutable QMutex m_mutex;
    QList<Call> m_inhibitCalls;
    QList<quint32> m_uninhibited;
    QList<quint32> m_held;
    quint32 m_nextCookie = 41;
};

// The stand-in on its own connection under the screen saver's name.
class StandInScreenSaver : public StandInService
{
public:
    StandInScreenSaver(const QString &address, const QString &connectionName);

    const StandInScreenSaverObject &screenSaver() const { return *m_screenSaver; }

private:
    StandInScreenSaverObject *m_screenSaver;
};
