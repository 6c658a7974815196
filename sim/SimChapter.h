#pragma once

#include <QString>

// One chapter (lecture) of a course. Credited time is what the server has accepted from saves
// and from the player finishing the chapter; it never exceeds the required time.
struct SimChapter {
    QString title;
    qint64 requiredMs = 0;
    qint64 creditedMs = 0;
    int playersOpened = 0; // how often its player was asked for

    bool done() const { return creditedMs >= requiredMs; }
};
