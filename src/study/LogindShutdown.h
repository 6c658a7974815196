#pragma once

#include "study/SystemShutdown.h"

#include <QDBusConnection>

class SleepInhibitor;

// Powers the computer off through systemd-logind. The bus comes from the caller: the program
// hands in the system bus, a test a private bus with a stand-in login manager on it.
class LogindShutdown : public SystemShutdown
{
public:
    // inhibitor: the program's own, let go of before PowerOff (none when null).
    explicit LogindShutdown(const QDBusConnection &bus, SleepInhibitor *inhibitor = nullptr);

    // Asks CanPowerOff first and powers off only on "yes" or "challenge" (then with interactive
    // authorisation). A step that fails shows an unowned "Exit Error" box titled after it.
    bool powerOff() override;

private:
    QDBusConnection m_bus;
    SleepInhibitor *m_inhibitor;
};
