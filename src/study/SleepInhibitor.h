#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

// Keeps the computer from going to sleep or idle while the study goes on unattended: a block
// inhibitor of logind ("sleep:idle", the descriptor it hands out is the hold: closing it lets
// go), and where the desktop's session bus offers a screen saver, its inhibition as well (the
// cookie it hands out is given back to let go). The buses come from the caller: the program
// hands in the system and session buses, a test a private bus with stand-ins on it.
//
// Nothing is asked at construction: nothing is held until hold(). The calls never block: a
// bus that answers late holds up nobody, and an answer that comes after release() is let go at
// once. Destroying it lets go of whatever it holds.
class SleepInhibitor : public QObject
{
    Q_OBJECT
public:
    // The inhibitor as logind and the screen saver list it.
    static const QString kWhat;
    static const QString kWho;
    static const QString kWhy;
    // Told to the journal once when logind cannot be asked or refuses.
    static const QString kUnavailableText;

    SleepInhibitor(const QDBusConnection &systemBus, const QDBusConnection &sessionBus, QObject *parent = nullptr);
    ~SleepInhibitor() override;

    // Both may be called any number of times; only a change of mind reaches the buses.
    void hold();
    void release();
    // While suspended nothing is held, whatever hold() says; the shutdown suspends it before it
    // powers the computer off and lifts that again only when the power-off failed.
    void setSuspended(bool suspended);

    // Whether a hold is wanted, and what of it is in hand at this moment.
    bool isWanted() const { return m_wanted; }
    bool isSuspended() const { return m_suspended; }
    bool holdsDescriptor() const { return m_descriptor.isValid(); }
    bool holdsCookie() const { return m_hasCookie; }

Q_SIGNALS:
    // An answer has come in or the hold was let go: what holdsDescriptor and holdsCookie say may
    // have changed.
    void changed();
    // logind could not be asked or refused, the first time only: the study goes on regardless.
    void unavailable(const QString &text);

private:
    bool holding() const { return m_wanted && !m_suspended; }
    // Asks for what is neither in hand nor on its way, or lets go of all, as holding() says.
    void follow();
    void letGo();
    void askLogind();
    void askScreenSaver();
    void logindAnswered(QDBusPendingCallWatcher *call);
    void screenSaverAnswered(QDBusPendingCallWatcher *call);
    void giveCookieBack(quint32 cookie);
    void logindFailed();

    QDBusConnection m_system;
    QDBusConnection m_session;
    bool m_wanted = false;
    bool m_suspended = false;
    bool m_logindPending = false;
    bool m_screenSaverPending = false;
    bool m_reported = false;
    QDBusUnixFileDescriptor m_descriptor;
    bool m_hasCookie = false;
    quint32 m_cookie = 0;
};
