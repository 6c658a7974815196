/*
 * Adds up the facts of one run from its slots and the course history's signals. Credit is not
 * summed on the way: begin() notes each course's reading, and facts() takes the difference from
 * the present one.
 */
#include "study/RunTally.h"

#include "study/CourseHistory.h"

#include <algorithm>

RunTally::RunTally(const CourseHistory &history, QObject *parent)
    : QObject(parent)
    , m_history(history)
{
    connect(&history, &CourseHistory::opened, this, &RunTally::courseOpened);
    connect(&history, &CourseHistory::finished, this, &RunTally::courseFinished);
}

void RunTally::begin()
{
    m_facts = RunSummary::Facts();
    m_opened = false;
    m_creditAtStart.clear();
    for (const CourseHistory::Course &course : m_history.courses()) {
        // A negative credit is not noted as a start, so facts() falls back on the course's first
        // reading.
        if (course.creditSeconds >= 0)
            m_creditAtStart.insert({course.student, course.name}, course.creditSeconds);
    }
}

void RunTally::studentStarted(int position, const QString &name)
{
    // A queue begins at its first student; one taken up at start-up at a later student counts
    // from the program's start.
    if (position == 1)
        begin();
    // The student counts as NothingLeft until courseOpened() or studentSkipped() changes that.
    m_facts.students.append({name, RunSummary::Student::Outcome::NothingLeft});
}

void RunTally::studentSkipped(const QString &name)
{
    // The search runs from the back, so of two entries with the same name the later one is marked.
    for (auto it = m_facts.students.rbegin(); it != m_facts.students.rend(); ++it) {
        if (it->name == name) {
            it->outcome = RunSummary::Student::Outcome::Skipped;
            return;
        }
    }
}

void RunTally::recovered(Recovery::Kind kind)
{
    ++m_facts.recoveries[kind];
}

void RunTally::handedOff(HandOff::Cause cause)
{
    ++m_facts.handOffs[cause];
}

void RunTally::courseOpened()
{
    m_opened = true;
    if (!m_facts.students.isEmpty())
        m_facts.students.last().outcome = RunSummary::Student::Outcome::Studied;
}

void RunTally::courseFinished(const QString &name)
{
    const QString &student = m_history.student();
    const bool known = std::any_of(m_facts.finished.cbegin(), m_facts.finished.cend(),
        [&](const RunSummary::FinishedCourse &course) { return course.name == name && course.student == student; });
    if (!known)
        m_facts.finished.append({name, student});
}

RunSummary::Facts RunTally::facts() const
{
    RunSummary::Facts facts = m_facts;
    facts.nothingToDo = !m_opened && facts.finished.isEmpty();
    facts.creditedSeconds = 0;
    for (const CourseHistory::Course &course : m_history.courses()) {
        // From 600 to 1500 seconds adds 900; a reading that fell to 500 adds 0 and takes nothing
        // from other courses.
        const qint64 start = m_creditAtStart.value({course.student, course.name}, course.firstCreditSeconds);
        if (start >= 0 && course.creditSeconds >= 0)
            facts.creditedSeconds += std::max<qint64>(0, course.creditSeconds - start);
    }
    return facts;
}

void RunTally::end()
{
    const RunSummary summary(facts());
    // The summary is taken before begin() clears the facts, and the signal comes last, so whatever
    // a directly called slot records belongs to the new tally.
    begin();
    Q_EMIT ended(summary);
}
