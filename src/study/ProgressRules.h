#pragma once

#include <QString>

#include <optional>

// Rules on the player's progress text, which carries two clock times separated by "/": how far
// the chapter has got and how long it is, e.g. "0:44:10/0:45:00".
namespace ProgressRules {

// A clock time "h:mm:ss" (or "h:mm") of one day, in seconds; nothing when the text is not one.
// Blanks and line breaks around it are ignored.
std::optional<int> readClockTime(const QString &text);

// True when the chapter has at most one minute left: the time after the separator (its first 8
// characters at most) minus the time before it is no more than 0:01:00. False when there is no
// separator or either side is not a clock time.
bool isNearEnd(const QString &progressText);

// True when the chapter's clock has come to its end: the time before the separator is no less
// than the one after it (read as isNearEnd reads them). False when either cannot be read.
bool isFull(const QString &progressText);

} // namespace ProgressRules
