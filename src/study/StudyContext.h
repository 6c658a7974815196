#pragma once

#include "base/Timings.h"

class PageAccess;
class StudyWindow;
class WaitSeam;
struct StudyState;

// What every part of the automation works with: the timing table, the window (through its narrow
// interface), the pages, the wait between steps and the shared study state. Built once by the
// composition root; the parts keep a reference to it.
struct StudyContext {
    Timings timings;
    StudyWindow &window;
    const PageAccess &pages;
    WaitSeam &wait;
    StudyState &state;
};
