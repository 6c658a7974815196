/*
 * Makes the progress line from two independent switches, one for the course and one for the queue,
 * and a start time they share. Each method that reports an event notes active() before it changes
 * a switch and hands that to update(), which compares it with the state afterwards, starts or
 * stops the timing and emits changed(). parts() gathers what holds at the moment, and compose()
 * makes the text from that alone.
 */
#include "courses/RunStateSummary.h"

#include "base/SteadyClock.h"
#include "courses/CourseList.h"
#include "store/StudyState.h"

#include <QStringList>
#include <QTimer>

RunStateSummary::RunStateSummary(
    const CourseList &courses, const StudyState &state, const SteadyClock &clock, Timings::ms refresh, QObject *parent)
    : QObject(parent)
    , m_courses(courses)
    , m_state(state)
    , m_clock(clock)
    , m_refresh(new QTimer(this))
{
    m_refresh->setInterval(refresh);
    connect(m_refresh, &QTimer::timeout, this, &RunStateSummary::changed);
}

QString RunStateSummary::durationText(qint64 ms)
{
    // Part minutes are cut off and a negative time counts as 0: 7530000 ms are 125 minutes, shown
    // as 2 hours and 05 minutes.
    const qint64 minutes = qMax<qint64>(0, ms) / 60000;
    return QStringLiteral("%1小时%2分").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString RunStateSummary::compose(const Parts &parts, bool withStudent)
{
    if (parts.elapsedMs < 0)
        return QString();
    QStringList line;
    if (withStudent && parts.student > 0)
        line << QStringLiteral("学员 %1/%2").arg(parts.student).arg(parts.students);
    if (parts.course > 0) {
        line << QStringLiteral("第 %1/%2 门").arg(parts.course).arg(parts.courses);
        if (!parts.progress.isEmpty())
            line << QStringLiteral("进度 ") + parts.progress;
    }
    line << QStringLiteral("已学习 ") + durationText(parts.elapsedMs);
    return line.join(QStringLiteral("  "));
}

RunStateSummary::Parts RunStateSummary::parts() const
{
    Parts parts;
    // The untouched Parts has elapsedMs -1, which compose() turns into an empty line.
    if (!active())
        return parts;
    if (m_queueOn) {
        parts.student = m_student;
        parts.students = m_students;
    }
    if (m_courseOn) {
        parts.course = m_course;
        parts.courses = m_courseCount;
        parts.progress = m_progress;
    }
    parts.elapsedMs = m_clock.nowMs() - m_startMs;
    return parts;
}

void RunStateSummary::runStarted()
{
    const bool wasActive = active();
    // With both switches off, the next course or student counts as a fresh start and sets
    // m_startMs anew.
    m_courseOn = false;
    m_queueOn = false;
    update(wasActive);
}

void RunStateSummary::courseChanged()
{
    // Reading the course table while no run is on must not switch the line on.
    if (!m_state.autoSwitchMode)
        return;
    const bool wasActive = active();
    const int row = m_state.courseRow;
    int before = 0;
    int chosen = 0;
    for (int k = 0; k < m_courses.count(); ++k) {
        if (!m_courses.isChecked(k))
            continue;
        ++chosen;
        if (k < row)
            ++before;
    }
    m_courseOn = chosen > 0;
    // With rows 0, 2 and 5 ticked and courseRow 2, one ticked row lies before it: course 2 of 3.
    m_course = before + 1;
    m_courseCount = chosen;
    m_progress = m_courses.progress(row);
    update(wasActive);
}

void RunStateSummary::runOver()
{
    const bool wasActive = active();
    // The queue's switch stays as it is, so between two students the time runs on.
    m_courseOn = false;
    update(wasActive);
}

void RunStateSummary::studentStarted(int position, int count)
{
    const bool wasActive = active();
    m_queueOn = true;
    m_student = position;
    m_students = count;
    update(wasActive);
}

void RunStateSummary::queueOver()
{
    const bool wasActive = active();
    m_queueOn = false;
    update(wasActive);
}

void RunStateSummary::stopped()
{
    const bool wasActive = active();
    m_courseOn = false;
    m_queueOn = false;
    update(wasActive);
}

void RunStateSummary::update(bool wasActive)
{
    // Only the change from nothing to something sets the start; a further course or student keeps
    // the time already counted.
    if (active() && !wasActive) {
        m_startMs = m_clock.nowMs();
        m_refresh->start();
    } else if (!active()) {
        m_refresh->stop();
    }
    Q_EMIT changed();
}
