#pragma once

#include "SimPlayer.h"
#include "SimStudent.h"
#include "SimStudyLedger.h"

#include <QJsonArray>
#include <QList>

class SimClock;
struct SimCounters;
struct SimOptions;

// The server's authority over study time. Each open player reports in (beats) every moment; the
// time between two reports counts only when the page said it was visible at the first of them,
// the player was ready, its clock had not stalled, the chapter still had time to fill and no
// other player of the same student had counted that time already (a student earns at most one
// second per second). Counted time is credited only by a save: the save button, or the player's
// own save once the chapter's time is full. A player that leaves, or stops reporting, loses what
// it had not saved. The ledgers say where every open millisecond went, and what took each lost one.
// Study time runs on the clock's study clock (the platform's time times the study speed): the spans
// counted, the chapter's room and the one-second-per-second rule are all measured on it, while the
// faults' moments (a stall, the ready point, the platform's close, uncredited saves) and the
// dropping of a silent player stay in the platform's own time.
class SimStudyTracker
{
public:
    SimStudyTracker(const SimOptions &options, const SimClock &clock, SimCounters &counters,
                    QList<SimStudent> students);

    struct Reading {
        bool known = false; // the player is open
        bool ready = true;  // LenInfoDiv shows the clock; otherwise it shows holdText
        QString holdText;
        qint64 studiedMs = 0;
        qint64 requiredMs = 0;
        bool full = false;  // the chapter's time is counted in full; the player saves it itself
        bool chapterDone = false; // and credited
        QString text() const; // "0:12:34/0:30:00", or holdText while not ready
    };
    enum class SaveKind { Button, ChapterEnd };

    QList<SimStudent> &students() { return m_students; }
    const QList<SimStudent> &students() const { return m_students; }
    int findStudent(const QString &id, const QString &name, const QString &password) const;

    // closeAfterMs: the platform ends the player this many simulated milliseconds after it
    // opened; negative: never.
    QString open(int student, int course, int chapter, qint64 closeAfterMs = -1);
    int ownerOf(const QString &id) const; // the student of an open player, or -1
    Reading beat(const QString &id, int student, bool visible);
    Reading save(const QString &id, int student, SaveKind kind);
    void close(const QString &id); // the page went away: unsaved time is lost
    // A report of this player was turned away for want of a session: it could no longer save, so
    // what it had not saved is booked to the session's end when it goes.
    void sessionRefused(const QString &id);
    void stallAll();
    // Forgets players that stopped reporting or that the platform has closed; their unsaved time
    // is lost.
    void prune();

    int beatIntervalRealMs() const;
    int dropAfterRealMs() const; // a player silent this long has gone
    qint64 unsavedMs(int student, int course) const;
    const SimStudyLedger &ledger(int student, int course) const { return m_ledgers[student][course]; }
    SimStudyLedger studentLedger(int student) const;
    QJsonArray playersJson(int student) const;
    // When a player of the student last counted study time (the end of what it counted), and
    // where the counting it belongs to began: counting is unbroken while each counted span starts
    // where the one before ended. In the platform's time; negative before the student's first
    // counted time.
    qint64 lastCountedSimMs(int student) const;
    qint64 countingSinceSimMs(int student) const;

private:
    SimPlayer *find(const QString &id, int student);
    bool alive(const SimPlayer &player) const;
    qint64 stallPoint(const SimPlayer &player) const;
    qint64 unsavedOnChapter(const SimPlayer &player) const;
    bool closedByPlatform(const SimPlayer &player) const;
    void accrue(SimPlayer &player);
    Reading readingOf(const SimPlayer &player) const;
    void lose(const SimPlayer &player, qint64 SimStudyLedger::*cause);
    SimChapter &chapterOf(const SimPlayer &player);
    const SimChapter &chapterOf(const SimPlayer &player) const;
    SimStudyLedger &ledgerOf(const SimPlayer &player) { return m_ledgers[player.student][player.course]; }

    const SimOptions &m_options;
    const SimClock &m_clock;
    SimCounters &m_counters;
    QList<SimStudent> m_students;
    QList<QList<SimStudyLedger>> m_ledgers; // [student][course]
    QList<qint64> m_countedUntil;  // [student]: the latest moment any of their players counted (study clock)
    QList<qint64> m_countingSince; // [student]: where their unbroken counting up to it began (study clock)
    QList<SimPlayer> m_players;
    int m_nextId = 1;
};
