#include "courses/StudyQueue.h"

#include "courses/CourseList.h"
#include "courses/CourseRules.h"
#include "courses/CourseRun.h"
#include "courses/PlatformSession.h"
#include "store/Dbase.h"
#include "store/StudyState.h"
#include "study/FinishingActions.h"
#include "study/HandOff.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

#include <QTimer>

namespace {

QString startingText(const QString &position)
{
    return QStringLiteral("排队挂机：开始") + position + QStringLiteral("。");
}

QString nothingLeftText(const QString &name)
{
    return QStringLiteral("排队挂机：学员：") + name + QStringLiteral("  的课程都已学完。");
}

QString loggedOutText(const QString &name)
{
    return QStringLiteral("排队挂机：学员：") + name + QStringLiteral("  已退出登陆。");
}

const QString kListUnreadable = QStringLiteral("登陆后打不开学员的课程列表。");

} // namespace

const QString StudyQueue::kNotKept
    = QStringLiteral("数据库不能写入，排队挂机的状态没有保存，软件意外退出后不能自动继续排队。");

StudyQueue::StudyQueue(const StudyContext &context, Tdm_Dbase &dbase, PlatformSession &session, CourseRun &run,
    CourseList &courses, HandOff &handOff, FinishingActions &finishing, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_dbase(dbase)
    , m_session(session)
    , m_run(run)
    , m_courses(courses)
    , m_handOff(handOff)
    , m_finishing(finishing)
{
}

QString StudyQueue::positionText(int position, int count, const QString &name)
{
    return QStringLiteral("学员 %1/%2：").arg(position).arg(count) + name;
}

bool StudyQueue::start(const QStringList &students, FinishAction finishAction, int minutesPerCourse)
{
    if (students.isEmpty())
        return false;
    KeptQueue queue;
    for (const QString &name : students)
        queue.students.append({name, KeptQueue::StudentState::Waiting});
    queue.finishAction = finishAction;
    queue.minutesPerCourse = minutesPerCourse;
    // The course list's address is the same for every student of a platform.
    queue.courseListUrl = m_context.state.courseListUrl;
    m_queue = queue;
    m_studying = -1;
    keep();
    goOn(queue.students.first().name);
    return true;
}

void StudyQueue::tell(RunStep::Kind step, const QString &text)
{
    m_context.window.setStatusText(text);
    Q_EMIT stepTold(step, text);
}

void StudyQueue::goOn(const QString &student)
{
    const int generation = ++m_generation;
    m_context.ticks->runSoon(TickSequencer::Tick::Queue, [this, generation, student] {
        if (!m_queue || generation != m_generation)
            return;
        // Whatever study went on before ends here, and whoever is logged in is logged out first:
        // the queue's next login must not stand beside another student's session.
        StudyWindow &window = m_context.window;
        m_context.state.autoSwitchMode = false;
        window.hidePanel();
        m_context.state.playerPresent = false;
        const QString before = m_context.state.oneClickStudent;
        logOut(before.isEmpty() ? student : before);
        // A queue started anew meanwhile goes on by itself.
        if (generation == m_generation)
            next();
    });
}

void StudyQueue::cancel()
{
    const bool wasOn = active();
    m_queue.reset();
    m_studying = -1;
    if (m_keptInStore)
        m_dbase.keptQueue().clearKeptQueue();
    m_context.window.setPanelStudent(QString());
    if (wasOn)
        Q_EMIT cancelled();
}

bool StudyQueue::resumeWith(const QString &runStudent)
{
    KeptQueue kept;
    // A queue kept with several lanes is the lanes' (LaneQueue) to take up.
    if (!m_keptInStore || m_dbase.keptQueue().readKeptQueue(kept) != Tdm_Dbase::KeptRunRead::Kept || kept.laneCount > 1)
        return false;
    const int index = kept.current();
    if (index < 0 || kept.students[index].name != runStudent)
        return false;
    m_queue = kept;
    m_studying = index;
    setState(index, KeptQueue::StudentState::Studying);
    const QString position = positionText(index + 1, int(kept.students.size()), runStudent);
    m_context.window.setPanelStudent(position);
    Q_EMIT studentStarted(index + 1, int(kept.students.size()), runStudent);
    return true;
}

bool StudyQueue::resumeWaiting()
{
    KeptQueue kept;
    if (m_queue || !m_keptInStore || m_dbase.keptQueue().readKeptQueue(kept) != Tdm_Dbase::KeptRunRead::Kept
        || kept.laneCount > 1)
        return false;
    const int index = kept.current();
    if (index < 0)
        return false;
    kept.students[index].state = KeptQueue::StudentState::Waiting;
    m_queue = kept;
    m_studying = -1;
    keep();
    // The browser profile outlives the program: the student before may still be logged in (the
    // program ended before the logout), or this one (it ended during their login). All students
    // of a platform share its login address, where the logout is found.
    goOn(kept.students[index].name);
    return true;
}

void StudyQueue::setState(int index, KeptQueue::StudentState state)
{
    if (!m_queue || index < 0 || index >= m_queue->students.size())
        return;
    m_queue->students[index].state = state;
    keep();
}

void StudyQueue::keep()
{
    if (!m_queue || !m_keptInStore || m_dbase.keptQueue().saveKeptQueue(*m_queue) || m_toldNotKept)
        return;
    m_toldNotKept = true;
    tell(RunStep::Kind::QueueNotKept, kNotKept);
}

void StudyQueue::next()
{
    if (!m_queue || m_studying >= 0)
        return;
    const int index = m_queue->current();
    if (index < 0) {
        finish();
        return;
    }
    const QString name = m_queue->students[index].name;
    const int count = int(m_queue->students.size());
    setState(index, KeptQueue::StudentState::Studying);
    m_studying = index;
    const QString position = positionText(index + 1, count, name);
    m_context.window.setPanelStudent(position);
    tell(RunStep::Kind::StudentStarting, startingText(position));
    Q_EMIT studentStarted(index + 1, count, name);

    QString failure;
    bool nothingLeft = false;
    const bool studying = studyStudent(name, failure, nothingLeft);
    // The person has taken over during one of the waits.
    if (!m_queue || m_studying != index)
        return;
    if (studying)
        return; // the run's end goes on from here
    if (nothingLeft) {
        tell(RunStep::Kind::NothingLeft, nothingLeftText(name));
        setState(index, KeptQueue::StudentState::Done);
    } else {
        const QString text = skippedText(name, failure);
        m_context.window.setStatusFailed(true);
        m_context.window.setStatusText(text);
        // Every student skipped is told, not only the first; the hand-off is the journal's entry.
        m_handOff.raise(HandOff::Cause::QueueStudentSkipped, text);
        m_handOff.clear(HandOff::Cause::QueueStudentSkipped);
        Q_EMIT studentSkipped(name, failure);
        setState(index, KeptQueue::StudentState::Skipped);
    }
    afterStudent();
}

bool StudyQueue::studyStudent(const QString &name, QString &failure, bool &nothingLeft)
{
    StudyState &state = m_context.state;
    state.autoSwitchMode = false;
    // A copy: the queue may end during the login's waits.
    const QString courseListUrl = m_queue->courseListUrl;
    switch (m_session.logIn(name, courseListUrl, failure, [this] { return active(); })) {
    case PlatformSession::Outcome::CourseListRead:
        // Where this student's course list was found; the next student's login looks there last.
        m_queue->courseListUrl = state.courseListUrl;
        keep();
        break;
    case PlatformSession::Outcome::CourseListUnreadable:
        failure = kListUnreadable;
        return false;
    case PlatformSession::Outcome::LoginFailed:
    case PlatformSession::Outcome::CalledOff:
        return false;
    }
    if (!m_queue)
        return false;
    // As the course choice sets them: the queue's minutes, not the student's stored ones.
    state.minutesPerCourse = m_queue->minutesPerCourse;
    CourseList &courses = m_courses;
    int ticked = 0;
    for (int k = 0; k < courses.count(); ++k) {
        const bool open = !CourseRules::isFinished(courses.progress(k));
        courses.setChecked(k, open);
        ticked += open ? 1 : 0;
    }
    if (ticked == 0) {
        nothingLeft = true;
        return false;
    }
    state.courseListUrl = m_queue->courseListUrl;
    if (!m_run.resumeChosen(m_queue->finishAction)) {
        failure = m_context.window.statusText();
        return false;
    }
    return true;
}

bool StudyQueue::runEnded()
{
    if (!m_queue || m_studying < 0)
        return false;
    // Idling stops for this student as the finishing action "停止挂机" would stop it, without its
    // words: the queue is not over.
    StudyWindow &window = m_context.window;
    m_context.state.autoSwitchMode = false;
    window.hidePanel();
    m_context.state.playerPresent = false;
    if (window.pageCount() == 2)
        window.closeSecondPage();
    setState(m_studying, KeptQueue::StudentState::Done);
    // Inside the run's tick: the logout and the next login come once it has returned.
    m_context.ticks->runSoon(TickSequencer::Tick::Queue, [this] { afterStudent(); });
    return true;
}

void StudyQueue::afterStudent()
{
    if (!m_queue || m_studying < 0)
        return;
    const QString name = m_queue->students[m_studying].name;
    const int index = m_studying;
    const bool byPage = logOut(name);
    if (!m_queue || m_studying != index)
        return;
    m_context.window.setStatusFailed(false);
    tell(RunStep::Kind::StudentLoggedOut, loggedOutText(name));
    Q_EMIT studentLoggedOut(name, byPage);
    m_studying = -1;
    m_context.ticks->runSoon(TickSequencer::Tick::Queue, [this] { next(); });
}

bool StudyQueue::logOut(const QString &name)
{
    return m_session.logOut(name, [this] { return active(); });
}

QString StudyQueue::skippedText(const QString &name, const QString &why)
{
    return QStringLiteral("排队挂机：学员：") + name + QStringLiteral("  不能自动学习，已跳过，继续下一名学员。原因：")
        + why;
}

QString StudyQueue::summaryText() const
{
    return summaryOf(*m_queue);
}

QString StudyQueue::summaryOf(const KeptQueue &queue)
{
    int done = 0;
    QStringList skipped;
    for (const KeptQueue::Student &student : queue.students) {
        if (student.state == KeptQueue::StudentState::Done)
            ++done;
        else if (student.state == KeptQueue::StudentState::Skipped)
            skipped << student.name;
    }
    QString text = QStringLiteral("排队挂机结束：共%1名学员，学完%2名，跳过%3名")
                       .arg(queue.students.size())
                       .arg(done)
                       .arg(skipped.size());
    if (!skipped.isEmpty())
        text += QStringLiteral("（") + skipped.join(QStringLiteral("、")) + QStringLiteral("）");
    return text + QStringLiteral("。");
}

void StudyQueue::finish()
{
    const FinishAction finishAction = m_queue->finishAction;
    const QString summary = summaryText();
    m_queue.reset();
    m_studying = -1;
    if (m_keptInStore)
        m_dbase.keptQueue().clearKeptQueue();
    m_context.window.setPanelStudent(QString());
    Q_EMIT finished(summary);
    runFinishingAction(m_context, m_finishing, finishAction, summary,
        [this](RunStep::Kind step, const QString &text) { tell(step, text); });
}

void StudyQueue::runFinishingAction(const StudyContext &context, FinishingActions &finishing, FinishAction finishAction,
    const QString &summary, const std::function<void(RunStep::Kind, const QString &)> &tell)
{
    context.state.finishAction = finishAction;
    // The finishing action's own words, then what the queue came to: the end text alone would
    // read as if every student had been studied.
    tell(RunStep::Kind::QueueFinished, summary);
    finishing.lastKC();
    if (finishAction == FinishAction::Stop)
        tell(RunStep::Kind::QueueFinished, context.window.statusText() + QStringLiteral("  ") + summary);
}
