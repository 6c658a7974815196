/*
 * Builds a record of the automatic run from the study state and the ticked course rows, and hands
 * it to the database. keep() takes the record from snapshot() and holds it in m_kept before trying
 * the store, so kept() answers even after a failed write. clear() drops the held record and,
 * unless storing is off, the stored one too.
 */
#include "courses/RunKeeper.h"

#include "base/UserTexts.h"
#include "courses/CourseList.h"
#include "courses/CourseRules.h"
#include "store/Dbase.h"
#include "store/StudyState.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

RunKeeper::RunKeeper(const StudyContext &context, const CourseList &courses, Tdm_Dbase &dbase, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_courses(courses)
    , m_dbase(dbase)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
}

KeptRun RunKeeper::snapshot() const
{
    const StudyState &state = m_context.state;
    KeptRun run;
    run.student = state.oneClickStudent;
    run.courseListUrl = state.courseListUrl;
    run.finishAction = state.finishAction;
    run.active = state.autoSwitchMode;
    run.updatedAt = m_clock();
    for (int k = 0; k < m_courses.count(); ++k) {
        if (!m_courses.isChecked(k))
            continue;
        // The run never goes back: a chosen course before the current one was found finished
        // when the run passed it.
        KeptRun::CourseState course = KeptRun::CourseState::Waiting;
        // The current row is tested first, so it counts as Open even if its progress already reads
        // finished. With rows 0, 2 and 3 ticked and courseRow 2, row 0 becomes Finished, row 2
        // Open, and row 3 Waiting unless its progress says finished.
        if (k == state.courseRow)
            course = KeptRun::CourseState::Open;
        else if (k < state.courseRow || CourseRules::isFinished(m_courses.progress(k)))
            course = KeptRun::CourseState::Finished;
        run.courses.append({m_courses.name(k), course});
    }
    return run;
}

void RunKeeper::keep()
{
    if (!m_context.state.autoSwitchMode)
        return;
    m_kept = snapshot();
    // The write is tried at each call, also after an earlier failure; m_toldNotWritable holds back
    // only the repeated message.
    if (!m_keptInStore || m_dbase.saveKeptRun(*m_kept) || m_toldNotWritable)
        return;
    m_toldNotWritable = true;
    m_context.window.setStatusText(UserTexts::runNotKeptReadOnly);
    Q_EMIT stepTold(RunStep::Kind::RunNotKept, UserTexts::runNotKeptReadOnly);
}

void RunKeeper::clear()
{
    m_kept.reset();
    if (m_keptInStore)
        m_dbase.clearKeptRun();
}
