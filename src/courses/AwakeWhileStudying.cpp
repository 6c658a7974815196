#include "courses/AwakeWhileStudying.h"

#include "courses/CourseRun.h"
#include "store/StudyState.h"
#include "study/RunJournal.h"
#include "study/SleepInhibitor.h"
#include "study/StudyContext.h"
#include "study/StudyPanelWatch.h"
#include "study/StudyWindow.h"

AwakeWhileStudying::AwakeWhileStudying(const StudyContext &context, CourseRun &run, StudyPanelWatch &panelWatch,
    SleepInhibitor &inhibitor, RunJournal &journal, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_inhibitor(inhibitor)
{
    // A press ends whatever run there was: the new one studies once it has opened its course, and
    // a start that is cancelled or fails leaves only the keep-alive.
    connect(&run, &CourseRun::started, this, [this] {
        m_runOpenedCourse = false;
        review();
    });
    connect(&run, &CourseRun::openingDone, this, [this] {
        m_runOpenedCourse = true;
        review();
    });
    // Each way a run ends comes out of a start (its end lets the save run again) or a tick; the
    // panel watch's tick finds whether a player is in tab page 1.
    connect(&run, &CourseRun::savingHeld, this, &AwakeWhileStudying::review);
    connect(&run, &CourseRun::tickDone, this, &AwakeWhileStudying::review);
    connect(&panelWatch, &StudyPanelWatch::tickDone, this, &AwakeWhileStudying::review);
    connect(&inhibitor, &SleepInhibitor::unavailable, &journal,
        [&journal](const QString &text) { journal.record(RunJournal::Kind::Status, text); });
}

AwakeWhileStudying::~AwakeWhileStudying()
{
    m_inhibitor.release();
}

bool AwakeWhileStudying::studying() const
{
    return m_context.state.playerPresent || (m_runOpenedCourse && m_context.state.autoSwitchMode);
}

void AwakeWhileStudying::review()
{
    if (studying())
        m_inhibitor.hold();
    else
        m_inhibitor.release();
}
