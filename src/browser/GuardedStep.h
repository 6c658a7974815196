#pragma once

#include "browser/PageError.h"

// Runs one automation step. A failure of the page-access layer (a missing page, frame or
// element, a stale handle, a page that does not answer) abandons the step and is dropped there;
// the answer says whether the step ran to its end. Every other error is a fault of the program
// and goes on up.
template<typename Step>
bool guardedStep(Step &&step)
{
    try {
        step();
        return true;
    } catch (const PageError &) {
        return false;
    }
}
