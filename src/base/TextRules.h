#pragma once

#include <QString>

// Shortens a page title for a tab header: titles of 16 or more UTF-16 units are cut to their
// first 16 followed by "...".
QString dealTitle(const QString &title);

// Removes leading and trailing characters of code 32 or below (blanks, tabs, line breaks, other
// control characters). Other white space, such as the no-break space, stays.
QString trimControl(const QString &text);
