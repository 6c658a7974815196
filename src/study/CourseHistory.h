#pragma once

#include "study/CreditReading.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// What the automatic run did with its courses, kept once for the journal and the study report to
// read: every opening of a course, when each was found finished, and every reading of its row in
// the course table, student by student where a queue studies several. Fed by the course run's
// signals (and the queue's, for the student); kept in memory while the program runs.
class CourseHistory : public QObject
{
    Q_OBJECT
public:
    struct Point {
        QDateTime time;
        qint64 creditSeconds = 0;
    };

    // One opening of a course by the run, or a course found finished without one: the journal's
    // table of courses.
    struct Opening {
        QString name;
        // Invalid when the run did not open it (only found it finished).
        QDateTime openedAt;
        // Invalid while it is not found finished.
        QDateTime finishedAt;
        // Whose course it is, where a queue studies several students; empty for a single run.
        QString student;
    };

    // A course of a student, however often the run opened it.
    struct Course {
        QString name;
        // The run's first opening of it; invalid while the run has only read its row.
        QDateTime openedAt;
        // When a tick first found it finished; invalid until then.
        QDateTime finishedAt;
        // The progress column at the latest reading.
        QString progress;
        // Credited time at the first and at the latest reading that gave one; -1 before that.
        qint64 firstCreditSeconds = -1;
        qint64 creditSeconds = -1;
        // How far short of the credited time the latest reading may be.
        qint64 creditResolution = 0;
        // Credited time at the first reading and whenever it changed, oldest first.
        QList<Point> credit;
        QDateTime lastReadAt;
        // Whose course it is, where a queue studies several students one after another; empty
        // for a run of one student.
        QString student;

        // What the credited time rose by since the first reading.
        qint64 creditedSeconds() const;
    };

    using Clock = std::function<QDateTime()>;

    // Openings and courses are few in any run; the bounds only keep a run started over and over
    // small. The oldest goes first.
    static constexpr qsizetype kOpeningCapacity = 1000;
    static constexpr qsizetype kCourseCapacity = 1000;
    // Points of one course's credit; a night has a few hundred.
    static constexpr qsizetype kPointCapacity = 10000;

    explicit CourseHistory(QObject *parent = nullptr);

    // Tests set the time the history stamps its records with.
    void setClock(Clock clock);
    QDateTime now() const;

    // Oldest first.
    const QList<Opening> &openings() const { return m_openings; }
    // In the order the run first met them.
    const QList<Course> &courses() const { return m_courses; }
    // The current student's course of that name; nullptr when the history has none.
    const Course *course(const QString &name) const;
    // The student whose courses the run meets now; empty outside a queue.
    const QString &student() const { return m_student; }

public Q_SLOTS:
    // A queue goes on with this student: the courses met from now on are theirs.
    void studentStarted(const QString &student);
    // The run has clicked the course's own link. A course opened again gets an opening of its own.
    void courseOpened(const QString &name);
    // A tick has found the course finished: its latest opening is, and a course found finished
    // again keeps the time it was first found.
    void courseFinished(const QString &name);
    void creditRead(const QString &name, const CreditReading &reading);

Q_SIGNALS:
    // After the history has taken each in.
    void studentChanged();
    void opened(const QString &name);
    void finished(const QString &name);
    void read(const QString &name);
    // The openings have changed (one added, or one found finished).
    void openingsChanged();
    // The oldest course has gone to make room.
    void courseDropped(const QString &student, const QString &name);

private:
    Course &courseNamed(const QString &name);
    void addOpening(const Opening &opening);

    Clock m_clock;
    QList<Opening> m_openings;
    QList<Course> m_courses;
    QString m_student;
};
