/*
 * Turns the result of each run tick into a hand-off: a failed read of the course table adds to a
 * counter, while a successful read or a fresh start of the run sets it to zero and withdraws the
 * cause.
 */
#include "courses/FailingRunTicks.h"

#include "base/Timings.h"
#include "courses/CourseRun.h"
#include "study/HandOff.h"

FailingRunTicks::FailingRunTicks(const Timings &timings, CourseRun &run, HandOff &handOff, QObject *parent)
    : QObject(parent)
    , m_timings(timings)
    , m_handOff(handOff)
{
    connect(&run, &CourseRun::tickChecked, this, &FailingRunTicks::tickChecked);
    connect(&run, &CourseRun::started, this, &FailingRunTicks::reset);
}

void FailingRunTicks::tickChecked(bool ok)
{
    if (ok) {
        reset();
        return;
    }
    ++m_count;
    // Every further failure past the threshold raises the same cause again, and the text names the
    // threshold, not m_count, so it stays unchanged through the streak.
    if (m_count >= m_timings.failingRunTicks) {
        m_handOff.raise(HandOff::Cause::RunTickFailing,
            QStringLiteral("自动换课已连续%1次读不到课程进度，请检查第一页面是否在课程选择页面。")
                .arg(m_timings.failingRunTicks));
    }
}

void FailingRunTicks::reset()
{
    m_count = 0;
    m_handOff.clear(HandOff::Cause::RunTickFailing);
}
