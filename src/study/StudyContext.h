#pragma once

#include "base/Timings.h"
#include "study/TickSequencer.h"

#include <memory>

class PageAccess;
class StudyWindow;
class WaitSeam;
struct StudyState;

// What every part of the automation works with: the timing table, the window (through its narrow
// interface), the pages, the wait between steps, the shared study state and the sequencer its
// ticks take turns on. Built once by the composition root; the parts keep a reference to it.
struct StudyContext {
    Timings timings;
    StudyWindow &window;
    const PageAccess &pages;
    WaitSeam &wait;
    StudyState &state;
    // Made with the context: whoever builds one has its own.
    std::unique_ptr<TickSequencer> ticks = std::make_unique<TickSequencer>();
};
