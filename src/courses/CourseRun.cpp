#include "courses/CourseRun.h"

#include "base/NamedTimer.h"
#include "base/TimerPause.h"
#include "study/StudyContext.h"

CourseRun::CourseRun(const StudyContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_fkTimer(makeNamedTimer(this, "fkTimer", context.timings.courseRunTimer))
{
    connect(m_fkTimer, &QTimer::timeout, this, &CourseRun::fkTimerTimer);
}

void CourseRun::fkTimerTimer()
{
    const TimerPause pause(m_fkTimer);
    // Reading the course table and opening the next course arrive with the automatic run.
    Q_EMIT tickDone();
}
