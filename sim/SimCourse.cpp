/*
 * Adds up a course's chapters for its progress text. finished() is asked first, so the finished
 * label depends on each chapter being done, not on the rounded percentage.
 */
#include "SimCourse.h"

using namespace Qt::StringLiterals;

qint64 SimCourse::requiredMs() const
{
    qint64 total = 0;
    for (const SimChapter &chapter : chapters)
        total += chapter.requiredMs;
    return total;
}

qint64 SimCourse::creditedMs() const
{
    qint64 total = 0;
    // Credit beyond a chapter's length is cut off, so it cannot make up for another chapter.
    for (const SimChapter &chapter : chapters)
        total += qMin(chapter.creditedMs, chapter.requiredMs);
    return total;
}

bool SimCourse::finished() const
{
    for (const SimChapter &chapter : chapters) {
        if (!chapter.done())
            return false;
    }
    // A course without chapters counts as finished.
    return true;
}

QString SimCourse::progressText(bool finishedAsPercent) const
{
    if (finished())
        return finishedAsPercent ? u"100%"_s : u"已完成"_s;
    const qint64 required = qMax<qint64>(1, requiredMs());
    // Rounded down, so an unfinished course never shows 100%.
    const qint64 percent = qMin<qint64>(99, creditedMs() * 100 / required);
    return QString::number(percent) + u'%';
}

QString SimCourse::clockText(qint64 ms)
{
    // Negative times show as 0:00:00; 45296000 ms gives 12:34:56.
    const qint64 seconds = qMax<qint64>(0, ms) / 1000;
    return u"%1:%2:%3"_s.arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
