/*
 * Derives faster timing tables from an existing one: a copy is shrunk entry by entry, then waits
 * that cover page loads or round trips are raised back to fixed minimums.
 */
#include "base/Timings.h"

#include <algorithm>

namespace {

Timings::ms scale(Timings::ms value, double factor)
{
    // The fraction is cut off; the floor of 1 keeps a tiny factor from giving a zero interval, at
    // which a QTimer fires without pause.
    const auto scaled = static_cast<long long>(static_cast<double>(value.count()) * factor);
    return Timings::ms(std::max(1LL, scaled));
}

} // namespace

Timings Timings::scaled(double factor) const
{
    Timings t = *this;
    // A duration missing from this list keeps its full length, so a new field must be added here
    // to scale.
    for (ms *entry : {&t.dialogTimer, &t.panelTimer, &t.saveTimer, &t.keepAliveTimer, &t.courseRunTimer,
                      &t.chapterStepWait, &t.stallSaveWait, &t.stallReloadWait, &t.finishStepWait,
                      &t.courseReadWait, &t.courseLinkWait, &t.courseOpenWait, &t.loginStopWait,
                      &t.loginSubmitWait, &t.loginPageLimit, &t.recoverySpacing, &t.unansweredBoxTime, &t.boxFloodGap,
                      &t.reloginSpan, &t.reloginRetryPause, &t.resumeNoticeWait, &t.resumeNoticeStep,
                      &t.pushRetryPause, &t.pushRoundPause, &t.pushProgressInterval, &t.networkRetryFirst,
                      &t.networkRetryMost, &t.networkHandOffAfter, &t.runStateRefresh, &t.laneRestartDelay,
                      &t.laneStopGrace}) {
        *entry = scale(*entry, factor);
    }
    return t;
}

Timings Timings::atPlatformSpeed(double speed)
{
    // This also keeps zero and negative speeds away from the division.
    if (speed <= 1)
        return defaults();
    using std::chrono::milliseconds;
    Timings t = defaults().scaled(1.0 / speed);
    t.stallSaveWait = std::max(t.stallSaveWait, milliseconds(300));
    t.stallReloadWait = std::max(t.stallReloadWait, milliseconds(600));
    // At speed 4, courseReadWait falls from 3000 to 750 ms and is raised to 1500, while
    // courseOpenWait stays at 2500.
    for (ms *wait : {&t.courseReadWait, &t.courseLinkWait, &t.courseOpenWait, &t.loginSubmitWait})
        *wait = std::max(*wait, milliseconds(1500));
    t.loginPageLimit = std::max(t.loginPageLimit, milliseconds(20000));
    return t;
}
