#pragma once

#include "study/SystemShutdown.h"

#include <QDBusConnection>

// Powers the computer off through systemd-logind. The bus comes from the caller: the program
// hands in the system bus, a test a private bus with a stand-in login manager on it.
class LogindShutdown : public SystemShutdown
{
public:
    explicit LogindShutdown(const QDBusConnection &bus);

    // Asks CanPowerOff first and powers off only on "yes" or "challenge" (then with interactive
    // authorisation). A step that fails shows an unowned "Exit Error" box titled after it.
    bool powerOff() override;

private:
    QDBusConnection m_bus;
};
