#include "study/LogindShutdown.h"

#include "browser/MessageBoxes.h"
#include "study/SleepInhibitor.h"

#include <QDBusMessage>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

// A person may be typing a password into the authentication agent while PowerOff is pending;
// the usual D-Bus limit of 25 s would report a failure under their hands.
constexpr int kInteractiveLimitMs = 10 * 60 * 1000;

void stepFailed(const QString &step)
{
    // No owner: the dismissal of page boxes answers only boxes owned by the main window, and
    // this one is for the person who comes back to the computer.
    MessageBoxes::titled(nullptr, step, QStringLiteral("Exit Error"));
}

} // namespace

LogindShutdown::LogindShutdown(const QDBusConnection &bus, SleepInhibitor *inhibitor)
    : m_bus(bus)
    , m_inhibitor(inhibitor)
{
}

bool LogindShutdown::powerOff()
{
    const QDBusMessage can = m_bus.call(QDBusMessage::createMethodCall(kService, kPath, kManager,
                                                                       QStringLiteral("CanPowerOff")));
    const QString answer = can.type() == QDBusMessage::ReplyMessage && can.arguments().size() == 1
        ? can.arguments().constFirst().toString()
        : QString();
    // "no" (not allowed for this user) and "na" (the system cannot power off) end the routine as
    // a refused privilege does: trying anyway would only add a second, less telling box. So does
    // an answer logind does not document.
    if (answer != QLatin1String("yes") && answer != QLatin1String("challenge")) {
        stepFailed(QStringLiteral("CanPowerOff() Failed"));
        return false;
    }

    const bool interactive = answer == QLatin1String("challenge");
    QDBusMessage request = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("PowerOff"));
    request << interactive;
    // logind weighs only "shutdown" inhibitors against PowerOff (the caller's own "block" ones
    // too in later versions than Debian 12's); ours holds sleep and idle. It is let go all the
    // same, so that nothing of this program can stand in the way, and stays let go while the call
    // waits: the window keeps its timers running meanwhile, as it does under a message box, and a
    // study tick would take it again.
    if (m_inhibitor)
        m_inhibitor->setSuspended(true);
    const QDBusMessage done = m_bus.call(request, QDBus::BlockWithGui, interactive ? kInteractiveLimitMs : -1);
    if (done.type() != QDBusMessage::ReplyMessage) {
        // The computer stays on and the program with it: it keeps itself awake again.
        if (m_inhibitor)
            m_inhibitor->setSuspended(false);
        stepFailed(QStringLiteral("PowerOff() Failed"));
        return false;
    }
    return true;
}
