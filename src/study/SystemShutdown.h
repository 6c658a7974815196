#pragma once

// Turning the computer off, behind an interface so that nothing but the program itself ever
// reaches the real one.
class SystemShutdown
{
public:
    virtual ~SystemShutdown() = default;
    // Asks the system to power off; shows the failure itself. False when a step failed.
    virtual bool powerOff() = 0;
};
