#pragma once

#include "SimChapter.h"

#include <QList>
#include <QString>

// A course as one student sees it: its chapters and how far that student has got.
struct SimCourse {
    QString name;
    QString category;
    QList<SimChapter> chapters;

    qint64 requiredMs() const;
    qint64 creditedMs() const;
    bool finished() const;
    // The text of the course table's progress column: a whole percentage rounded down, or the
    // finished label once every chapter is credited in full.
    QString progressText(bool finishedAsPercent) const;

    static QString clockText(qint64 ms); // "H:MM:SS", as the player and the course table show it
};
