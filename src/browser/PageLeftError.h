#pragma once

#include "browser/PageError.h"

// The page started a new load while a script's answer was awaited. For a read, what it read
// belongs to a document that is going: an error like any other. For a click it is, as a rule,
// the click's own doing (a link, a submit button), so the click has gone through.
class PageLeftError : public PageError
{
public:
    using PageError::PageError;
};
