#pragma once

#include "browser/WaitPoint.h"

#include <chrono>

// How the automation waits between its steps. The program's waits run the event loop (PumpWait);
// tests put in a wait that records each wait and can act during one, as a person or a page would.
class WaitSeam
{
public:
    virtual ~WaitSeam() = default;
    // Returns after at least ms while timers, browser events and input go on; point is what the
    // automation waits for there.
    virtual void wait(std::chrono::milliseconds ms, WaitPoint point) = 0;
};

// The program's wait: PumpWait.
class EventLoopWait : public WaitSeam
{
public:
    void wait(std::chrono::milliseconds ms, WaitPoint point) override;
};
