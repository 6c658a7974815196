#pragma once

#include "base/Timings.h"

#include <algorithm>

// The program's timing table for a platform that runs `speed` times faster: every interval shrinks
// by that factor, except the waits that cover a page load or a round trip to the platform. The
// speed-up shortens the platform's minutes, not the network's or the engine's milliseconds.
inline Timings scaledTimings(double speed)
{
    if (speed <= 1)
        return Timings::defaults();
    using std::chrono::milliseconds;
    Timings t = Timings::defaults().scaled(1.0 / speed);
    t.stallSaveWait = std::max(t.stallSaveWait, milliseconds(300));
    t.stallReloadWait = std::max(t.stallReloadWait, milliseconds(600));
    t.courseReadWait = std::max(t.courseReadWait, milliseconds(1500));
    t.courseLinkWait = std::max(t.courseLinkWait, milliseconds(1500));
    t.courseOpenWait = std::max(t.courseOpenWait, milliseconds(1500));
    return t;
}
