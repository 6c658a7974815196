#pragma once

#include <QtGlobal>

// Where every part that measures elapsed time asks how long it has been: the page watchdog's
// reload spacing, how long a box has waited unanswered, the re-login's attempts within their span,
// the simulated platform's time. Timers still decide when a part looks; the clock only answers
// "how long since", so a test can move it past a limit instead of sleeping through it.
// Milliseconds from an origin of the clock's own (never negative, never going back); only the
// difference of two readings means anything.
class SteadyClock
{
public:
    SteadyClock() = default;
    virtual ~SteadyClock() = default;
    // The parts keep a reference to the one clock they were given; a copy would be a clock
    // nobody else reads.
    SteadyClock(const SteadyClock &) = delete;
    SteadyClock &operator=(const SteadyClock &) = delete;

    virtual qint64 nowMs() const = 0;
};
