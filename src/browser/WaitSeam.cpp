#include "browser/WaitSeam.h"

#include "browser/PumpWait.h"

void EventLoopWait::wait(std::chrono::milliseconds ms, WaitPoint)
{
    PumpWait(ms);
}
