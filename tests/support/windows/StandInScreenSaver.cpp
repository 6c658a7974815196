#include "StandInScreenSaver.h"

#include <QMutexLocker>

QList<StandInScreenSaverObject::Call> StandInScreenSaverObject::inhibitCalls() const
{
    QMutexLocker lock(&m_mutex);
    return m_inhibitCalls;
}

QList<quint32> StandInScreenSaverObject::uninhibited() const
{
    QMutexLocker lock(&m_mutex);
    return m_uninhibited;
}

QList<quint32> StandInScreenSaverObject::heldCookies() const
{
    QMutexLocker lock(&m_mutex);
    return m_held;
}

quint32 StandInScreenSaverObject::Inhibit(const QString &application, const QString &reason)
{
    QMutexLocker lock(&m_mutex);
    m_inhibitCalls << Call {application, reason};
    // The first call holds and returns 41 and leaves 42 for the next.
    m_held << m_nextCookie;
    return m_nextCookie++;
}

void StandInScreenSaverObject::UnInhibit(quint32 cookie)
{
    QMutexLocker lock(&m_mutex);
    // Logged before the lookup, so a repeated or unknown cookie still shows up here; removeOne
    // then finds nothing and the held list stays as it was.
    m_uninhibited << cookie;
    m_held.removeOne(cookie);
}

StandInScreenSaver::StandInScreenSaver(const QString &address, const QString &connectionName)
    : StandInService(address, connectionName, QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("/org/freedesktop/ScreenSaver"), new StandInScreenSaverObject)
    , m_screenSaver(static_cast<StandInScreenSaverObject *>(object()))
{
}
