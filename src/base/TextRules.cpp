/*
 * Cuts strings by UTF-16 unit and returns the result as a new string.
 */
#include "base/TextRules.h"

QString dealTitle(const QString &title)
{
    if (title.size() < 16)
        return title;
    return title.left(16) + QStringLiteral("...");
}

QString trimControl(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    // Stopping at begin turns text made only of such characters into an empty string.
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}
