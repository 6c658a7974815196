#pragma once

#include "base/Timings.h"

// The program's timing table for a platform that runs `speed` times faster: every interval shrinks
// by that factor, except the waits that cover a page load or a round trip to the platform. The
// speed-up shortens the platform's minutes, not the network's or the engine's milliseconds.
inline Timings scaledTimings(double speed)
{
    return Timings::atPlatformSpeed(speed);
}
