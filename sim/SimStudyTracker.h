#pragma once

#include "SimPlayer.h"
#include "SimStudent.h"

#include <QJsonArray>
#include <QList>

class SimClock;
struct SimCounters;
struct SimOptions;

// The server's authority over study time. Each open player reports in (beats) every moment; the
// time between two reports counts only when the page said it was visible at the first of them
// and the player's clock has not stalled. Counted time stays unsaved until the player saves or
// finishes its chapter; a player that closes, or stops reporting, loses it.
class SimStudyTracker
{
public:
    SimStudyTracker(const SimOptions &options, const SimClock &clock, SimCounters &counters,
                    QList<SimStudent> students);

    struct Reading {
        bool known = false; // the player is open
        qint64 studiedMs = 0;
        qint64 requiredMs = 0;
        bool chapterDone = false;
        QString text() const; // "0:12:34/0:30:00"
    };

    QList<SimStudent> &students() { return m_students; }
    const QList<SimStudent> &students() const { return m_students; }
    int findStudent(const QString &id, const QString &name, const QString &password) const;

    QString open(int student, int course, int chapter);
    Reading beat(const QString &id, int student, bool visible);
    Reading save(const QString &id, int student);
    void close(const QString &id); // the page went away: unsaved time is lost
    void stallAll();
    void prune(); // forgets players that stopped reporting

    int beatIntervalRealMs() const;
    qint64 unsavedMs(int student, int course) const;
    QJsonArray playersJson(int student) const;

private:
    SimPlayer *find(const QString &id, int student);
    const SimPlayer *find(const QString &id, int student) const;
    bool alive(const SimPlayer &player) const;
    int dropAfterRealMs() const;
    qint64 stallPoint(const SimPlayer &player) const;
    void accrue(SimPlayer &player);
    Reading readingOf(const SimPlayer &player) const;
    void lose(const SimPlayer &player);

    const SimOptions &m_options;
    const SimClock &m_clock;
    SimCounters &m_counters;
    QList<SimStudent> m_students;
    QList<SimPlayer> m_players;
    int m_nextId = 1;
};
