#pragma once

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
// re-login and hand-off, each with its time, and the courses that the automatic run opened with
// the time each was found finished. Entries are bounded: when the
// journal is full the oldest goes first. A status text written again straight after itself is
// kept as one entry that counts the repeats and remembers the last time, so an hour of the same
// failing minute tick does not push the rest out.
class RunJournal : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Status, Recovery, Relogin, HandOff, Push };
    Q_ENUM(Kind)

    struct Entry {
        QDateTime time;
        Kind kind = Kind::Status;
        QString text;
        // How often the same status text came in a row; lastTime is the time of the last one.
        int count = 1;
        QDateTime lastTime;
    };

    struct CourseRecord {
        QString name;
        // Invalid when the run did not open it (only found it finished).
        QDateTime openedAt;
        // Invalid while it is not found finished.
        QDateTime finishedAt;
        // Whose course it is, where a queue studies several students; empty for a single run.
        QString student;
    };

    using Clock = std::function<QDateTime()>;

    static constexpr qsizetype kDefaultCapacity = 5000;
    // Course records are few in any run; the bound only keeps a run started over and over small.
    static constexpr qsizetype kCourseCapacity = 1000;

    explicit RunJournal(qsizetype capacity = kDefaultCapacity, QObject *parent = nullptr);

    // Tests set the time the journal stamps its records with.
    void setClock(Clock clock);

    qsizetype capacity() const { return m_capacity; }
    // Oldest first.
    const QList<Entry> &entries() const { return m_entries; }
    const QList<CourseRecord> &courses() const { return m_courses; }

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
    // A course opened again gets a record of its own for the later opening.
    void courseOpened(const QString &name);
    // Marks the course's latest opening finished; a course found finished again keeps the time it
    // was first found.
    void courseFinished(const QString &name);
    // A queue goes on with this student: the courses opened from now on are theirs.
    void studentStarted(const QString &student);

Q_SIGNALS:
    // The oldest entry has gone to make room; comes before the entryAdded that needed the room.
    void oldestDropped();
    void entryAdded();
    // The last entry counted one more repeat.
    void lastEntryChanged();
    void coursesChanged();

private:
    QDateTime now() const;

    qsizetype m_capacity;
    Clock m_clock;
    QList<Entry> m_entries;
    QList<CourseRecord> m_courses;
    QString m_student;
};
