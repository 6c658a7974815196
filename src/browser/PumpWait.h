#pragma once

#include <chrono>

// Waits at least ms while the user interface keeps working: timers fire, browser events and input
// are handled, all inside this call. Returns at once, processing nothing, when ms <= 0, and early
// when the application is quitting. Whatever the caller took from a page before the wait may be
// stale after it.
void PumpWait(std::chrono::milliseconds ms);
void PumpWait(int ms);
