#include "courses/CourseRun.h"

#include "base/NamedTimer.h"
#include "base/TimerPause.h"

CourseRun::CourseRun(const Timings &timings, StudyWindow &window, const PageAccess &pages, WaitSeam &wait,
                     StudyState &state, QObject *parent)
    : QObject(parent)
    , m_timings(timings)
    , m_window(window)
    , m_pages(pages)
    , m_wait(wait)
    , m_state(state)
    , m_fkTimer(makeNamedTimer(this, "fkTimer", timings.courseRunTimer))
{
    connect(m_fkTimer, &QTimer::timeout, this, &CourseRun::fkTimerTimer);
}

void CourseRun::fkTimerTimer()
{
    const TimerPause pause(m_fkTimer);
    // Reading the course table and opening the next course arrive with the automatic run.
    Q_EMIT tickDone();
}
