#include "app/Timings.h"

#include <algorithm>

namespace {

Timings::ms scale(Timings::ms value, double factor)
{
    const auto scaled = static_cast<long long>(static_cast<double>(value.count()) * factor);
    return Timings::ms(std::max(1LL, scaled));
}

} // namespace

Timings Timings::scaled(double factor) const
{
    Timings t = *this;
    for (ms *entry : {&t.dialogTimer, &t.panelTimer, &t.saveTimer, &t.keepAliveTimer, &t.courseRunTimer,
                      &t.loginStopWait, &t.loginSubmitWait, &t.courseOpenWait}) {
        *entry = scale(*entry, factor);
    }
    // The engine's answer time is not shortened with the rest: a scaled run must not turn a slow
    // but healthy page into an error.
    return t;
}
