/*
 * Keeps two bounded lists in memory: one entry per opening, and one per course and student that
 * gathers the times and credit readings. Each slot stamps its record from the replaceable clock,
 * updates the lists, and only then emits its own signal, so a listener that reads back finds the
 * new state. Records are matched by name and current student, so studentStarted has to come before
 * the events of that student's courses.
 */
#include "study/CourseHistory.h"

#include <algorithm>

qint64 CourseHistory::Course::creditedSeconds() const
{
    // Both credit fields are first set by the same reading, so testing one covers both: a first
    // reading of 600 and a latest of 1500 give 900.
    return firstCreditSeconds < 0 ? 0 : creditSeconds - firstCreditSeconds;
}

CourseHistory::CourseHistory(QObject *parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
}

void CourseHistory::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

QDateTime CourseHistory::now() const
{
    return m_clock();
}

const CourseHistory::Course *CourseHistory::course(const QString &name) const
{
    const auto found = std::find_if(m_courses.cbegin(), m_courses.cend(),
        [&](const Course &c) { return c.name == name && c.student == m_student; });
    return found == m_courses.cend() ? nullptr : &*found;
}

// Finds the current student's course or appends an empty one, so a course can enter the history by
// being opened, found finished or merely read. The reference points into m_courses and holds only
// until that list next changes.
CourseHistory::Course &CourseHistory::courseNamed(const QString &name)
{
    const auto found = std::find_if(
        m_courses.begin(), m_courses.end(), [&](const Course &c) { return c.name == name && c.student == m_student; });
    if (found != m_courses.end())
        return *found;
    if (m_courses.size() >= kCourseCapacity) {
        const Course oldest = m_courses.takeFirst();
        // Sent from a copy while the new course is not in the list yet.
        Q_EMIT courseDropped(oldest.student, oldest.name);
    }
    Course course;
    course.name = name;
    course.student = m_student;
    m_courses.append(course);
    return m_courses.last();
}

void CourseHistory::addOpening(const Opening &opening)
{
    if (m_openings.size() >= kOpeningCapacity)
        m_openings.removeFirst();
    m_openings.append(opening);
}

void CourseHistory::studentStarted(const QString &student)
{
    m_student = student;
    Q_EMIT studentChanged();
}

void CourseHistory::courseOpened(const QString &name)
{
    const QDateTime time = now();
    addOpening({name, time, QDateTime(), m_student});
    Course &course = courseNamed(name);
    if (!course.openedAt.isValid())
        course.openedAt = time;
    Q_EMIT openingsChanged();
    Q_EMIT opened(name);
}

void CourseHistory::courseFinished(const QString &name)
{
    const QDateTime time = now();
    // Searched from the back, because a course opened several times has several entries and the
    // finish belongs to the newest.
    const auto latest = std::find_if(m_openings.rbegin(), m_openings.rend(),
        [&](const Opening &opening) { return opening.name == name && opening.student == m_student; });
    bool changed = true;
    if (latest == m_openings.rend())
        addOpening({name, QDateTime(), time, m_student});
    else if (!latest->finishedAt.isValid())
        latest->finishedAt = time;
    else
        changed = false;
    Course &course = courseNamed(name);
    if (!course.finishedAt.isValid())
        course.finishedAt = time;
    if (changed)
        Q_EMIT openingsChanged();
    Q_EMIT finished(name);
}

void CourseHistory::creditRead(const QString &name, const CreditReading &reading)
{
    Course &course = courseNamed(name);
    const QDateTime time = now();
    course.progress = reading.progress;
    course.lastReadAt = time;
    if (const std::optional<qint64> credit = reading.creditedSeconds()) {
        // Only the first reading that gives a time sets the baseline; a reading without one leaves
        // all credit fields as they were.
        if (course.firstCreditSeconds < 0)
            course.firstCreditSeconds = *credit;
        course.creditSeconds = *credit;
        course.creditResolution = reading.resolutionSeconds();
        // Only changes are stored: readings of 600, 600 and 660 leave two points, the first 600
        // keeping its time.
        if (course.credit.isEmpty() || course.credit.constLast().creditSeconds != *credit) {
            if (course.credit.size() >= kPointCapacity)
                course.credit.removeFirst();
            course.credit.append({time, *credit});
        }
    }
    Q_EMIT read(name);
}
