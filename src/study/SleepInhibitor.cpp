#include "study/SleepInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");

const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");

} // namespace

// Only what sleep and the idle action need: a "shutdown" inhibitor would stand in the way of
// powering off, for other users always and, in later logind versions than Debian 12's, for the
// finishing action "关闭计算机" of this program itself.
const QString SleepInhibitor::kWhat = QStringLiteral("sleep:idle");
const QString SleepInhibitor::kWho = QStringLiteral("Varnelle挂机助手");
const QString SleepInhibitor::kWhy = QStringLiteral("自动挂机学习中");
const QString SleepInhibitor::kUnavailableText = QStringLiteral("无法阻止计算机休眠，计算机可能进入睡眠。");

SleepInhibitor::SleepInhibitor(const QDBusConnection &systemBus, const QDBusConnection &sessionBus, QObject *parent)
    : QObject(parent)
    , m_system(systemBus)
    , m_session(sessionBus)
{
}

SleepInhibitor::~SleepInhibitor()
{
    // As letGo(), without a signal: whoever listens may be going as well. An answer still on its
    // way goes with its watcher, and its descriptor with it; a screen saver drops the cookies of
    // a program that leaves the bus.
    m_descriptor = QDBusUnixFileDescriptor();
    if (m_hasCookie)
        giveCookieBack(m_cookie);
}

void SleepInhibitor::hold()
{
    if (m_wanted)
        return;
    m_wanted = true;
    follow();
}

void SleepInhibitor::release()
{
    if (!m_wanted)
        return;
    m_wanted = false;
    follow();
}

void SleepInhibitor::setSuspended(bool suspended)
{
    if (m_suspended == suspended)
        return;
    m_suspended = suspended;
    follow();
}

void SleepInhibitor::follow()
{
    if (!holding()) {
        letGo();
        return;
    }
    // An answer still on its way from an earlier hold is kept when it comes.
    if (!m_logindPending && !m_descriptor.isValid())
        askLogind();
    if (!m_screenSaverPending && !m_hasCookie)
        askScreenSaver();
}

void SleepInhibitor::letGo()
{
    const bool held = m_descriptor.isValid() || m_hasCookie;
    // logind lets go when the last copy of the descriptor in this process is closed; the answer
    // that brought it has already gone with its watcher.
    m_descriptor = QDBusUnixFileDescriptor();
    if (m_hasCookie) {
        m_hasCookie = false;
        giveCookieBack(m_cookie);
    }
    if (held)
        Q_EMIT changed();
}

void SleepInhibitor::askLogind()
{
    if (!m_system.isConnected()) {
        logindFailed();
        return;
    }
    QDBusMessage call
        = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager, QStringLiteral("Inhibit"));
    call << kWhat << kWho << kWhy << QStringLiteral("block");
    m_logindPending = true;
    auto *watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &SleepInhibitor::logindAnswered);
}

void SleepInhibitor::askScreenSaver()
{
    // Most desktops have none on the session bus; that is no failure, and nothing is started
    // to answer.
    if (!m_session.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kScreenSaverService, kScreenSaverPath, kScreenSaverInterface, QStringLiteral("Inhibit"));
    call.setAutoStartService(false);
    call << kWho << kWhy;
    m_screenSaverPending = true;
    auto *watcher = new QDBusPendingCallWatcher(m_session.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &SleepInhibitor::screenSaverAnswered);
}

void SleepInhibitor::logindAnswered(QDBusPendingCallWatcher *call)
{
    m_logindPending = false;
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
    // The answer holds a copy of the descriptor: it must go, or releasing would not close it.
    call->deleteLater();
    if (reply.isError() || !reply.value().isValid()) {
        logindFailed();
        return;
    }
    if (holding()) {
        m_descriptor = reply.value();
        Q_EMIT changed();
    }
}

void SleepInhibitor::screenSaverAnswered(QDBusPendingCallWatcher *call)
{
    m_screenSaverPending = false;
    const QDBusPendingReply<quint32> reply = *call;
    call->deleteLater();
    if (reply.isError())
        return;
    if (!holding()) {
        giveCookieBack(reply.value());
        return;
    }
    m_cookie = reply.value();
    m_hasCookie = true;
    Q_EMIT changed();
}

void SleepInhibitor::giveCookieBack(quint32 cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kScreenSaverService, kScreenSaverPath, kScreenSaverInterface, QStringLiteral("UnInhibit"));
    call.setAutoStartService(false);
    call << cookie;
    // Nobody waits for the answer: the program may be ending.
    m_session.send(call);
}

void SleepInhibitor::logindFailed()
{
    if (m_reported)
        return;
    m_reported = true;
    Q_EMIT unavailable(kUnavailableText);
}
