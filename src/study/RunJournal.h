#pragma once

#include "study/CourseHistory.h"
#include "study/HandOff.h"
#include "study/Recovery.h"
#include "study/RunStep.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// What the assistant did while nobody watched, kept in memory for the whole run: every step the
// parts tell on the status line (a 提示; the status line's clearing is none), every recovery,
// re-login and hand-off, the summary of each run at its end (a 总结), each with its time, and the
// courses that the automatic run opened with the time each was found finished, as the course
// history has them. Entries are bounded: when the journal is full the oldest goes first. A status
// text written again straight after itself is kept as one entry that counts the repeats and
// remembers the last time, so an hour of the same failing minute tick does not push the rest out.
class RunJournal : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Status, Recovery, Relogin, HandOff, Push, Summary };
    Q_ENUM(Kind)

    struct Entry {
        QDateTime time;
        Kind kind = Kind::Status;
        QString text;
        // How often the same status text came in a row; lastTime is the time of the last one.
        int count = 1;
        QDateTime lastTime;
    };

    // One opening of a course, or a course found finished without one.
    using CourseRecord = CourseHistory::Opening;

    using Clock = std::function<QDateTime()>;

    static constexpr qsizetype kDefaultCapacity = 5000;

    explicit RunJournal(const CourseHistory &history, qsizetype capacity = kDefaultCapacity, QObject *parent = nullptr);

    // Tests set the time the journal stamps its records with.
    void setClock(Clock clock);

    qsizetype capacity() const { return m_capacity; }
    // Oldest first.
    const QList<Entry> &entries() const { return m_entries; }
    const QList<CourseRecord> &courses() const { return m_history.openings(); }

    // The journal as text, one line per entry, time first, then the courses.
    QString text() const;

    // The parts of a line, shared by the text and the window.
    static QString timeText(const QDateTime &time);
    static QString kindText(Kind kind);
    // The entry's text with its repeats, if any.
    static QString entryText(const Entry &entry);

public Q_SLOTS:
    // The one entry point for every kind of record.
    void record(RunJournal::Kind kind, const QString &text);
    void recordStatus(const QString &text);
    // A step a part has told on the status line.
    void stepTold(RunStep::Kind step, const QString &text);
    // A part's recovery: a re-login is told as such, every other kind as a recovery.
    void recovered(Recovery::Kind kind, const QString &text);
    void handedOff(HandOff::Cause cause, const QString &text);

Q_SIGNALS:
    // The oldest entry has gone to make room; comes before the entryAdded that needed the room.
    void oldestDropped();
    void entryAdded();
    // The last entry counted one more repeat.
    void lastEntryChanged();
    // The history's openings have changed.
    void coursesChanged();

private:
    QDateTime now() const;

    const CourseHistory &m_history;
    qsizetype m_capacity;
    Clock m_clock;
    QList<Entry> m_entries;
};
