#include "app/AutomationRoot.h"

#include "accounts/StudentDialog.h"
#include "app/RunLinks.h"
#include "base/Settings.h"
#include "browser/DialogDismissal.h"
#include "courses/AwakeWhileStudying.h"
#include "courses/CourseDialog.h"
#include "courses/CourseList.h"
#include "courses/CourseReader.h"
#include "courses/CourseRun.h"
#include "courses/CourseWatchdog.h"
#include "courses/FailingRunTicks.h"
#include "courses/PlatformSession.h"
#include "courses/RunKeeper.h"
#include "courses/RunResume.h"
#include "courses/RunStateSummary.h"
#include "courses/RunStop.h"
#include "courses/StudyQueue.h"
#include "login/LoginDialog.h"
#include "login/LoginPageWatch.h"
#include "login/OneKeyLogin.h"
#include "login/RunRelogin.h"
#include "store/Dbase.h"
#include "store/StudyState.h"
#include "study/BoxFloodReport.h"
#include "study/CourseHistory.h"
#include "study/FinishingActions.h"
#include "study/HandOff.h"
#include "study/KeepAlive.h"
#include "study/NetworkRecovery.h"
#include "study/PageWatchdog.h"
#include "study/PushEvents.h"
#include "study/PushSender.h"
#include "study/RunJournal.h"
#include "study/RunTally.h"
#include "study/StudyPanelWatch.h"
#include "study/StudyReport.h"
#include "study/UnansweredBoxWatch.h"

#include <QTimer>

#include <optional>
#include <type_traits>

AutomationRoot::AutomationRoot(const Timings &timings, const Services &services, QObject *parent)
    : QObject(parent)
    , m_timings(timings)
    , m_context {m_timings, services.window, services.pages, services.wait, services.state}
    , m_history(std::make_unique<CourseHistory>())
    , m_journal(std::make_unique<RunJournal>(*m_history, RunJournal::kDefaultCapacity))
    , m_report(std::make_unique<StudyReport>(*m_history, m_timings.saveTimer))
    , m_tally(std::make_unique<RunTally>(*m_history))
    , m_handOff(std::make_unique<HandOff>())
    , m_dismissal(std::make_unique<DialogDismissal>(m_timings, services.windows, services.mainWindow))
    , m_boxFlood(std::make_unique<BoxFloodReport>())
    , m_panelWatch(std::make_unique<StudyPanelWatch>(m_context))
    , m_keepAlive(std::make_unique<KeepAlive>(m_context))
    , m_finishing(std::make_unique<FinishingActions>(m_context, services.shutdown))
    , m_courses(std::make_unique<CourseList>())
    , m_courseDialog(std::make_unique<Tfrm_cdfk>(services.state, *m_courses))
    , m_courseReader(std::make_unique<CourseReader>(m_context, *m_courses))
    , m_courseRun(std::make_unique<CourseRun>(
          m_context, *m_courseReader, *m_courses, [this] { return m_courseDialog->exec() == QDialog::Accepted; },
          *m_finishing))
    , m_pageWatchdog(std::make_unique<PageWatchdog>(m_context, services.tabs, services.clock))
    , m_networkRecovery(std::make_unique<NetworkRecovery>(m_context, services.tabs, services.clock, *m_handOff))
    , m_courseWatchdog(std::make_unique<CourseWatchdog>(m_context, *m_courseRun))
    , m_failingTicks(std::make_unique<FailingRunTicks>(m_timings, *m_courseRun, *m_handOff))
    , m_boxWatch(std::make_unique<UnansweredBoxWatch>(
          m_timings, services.windows, services.mainWindow, *m_dismissal, *m_handOff, services.clock))
    , m_login(std::make_unique<OneKeyLogin>(m_context, services.loginWindow, services.dbase))
    , m_loginDialog(std::make_unique<Tfrm_onelog>(services.dbase, services.window, *m_login))
    , m_relogin(std::make_unique<RunRelogin>(m_context, services.loginWindow, *m_login, *m_handOff, services.clock))
    , m_loginPageWatch(std::make_unique<LoginPageWatch>(m_context))
    , m_studentDialog(std::make_unique<Tfrm_xygl>(services.dbase, Settings::instance()))
    , m_keeper(std::make_unique<RunKeeper>(m_context, *m_courses, services.dbase))
    , m_session(std::make_unique<PlatformSession>(m_context, services.dbase, *m_courseReader))
    , m_resume(std::make_unique<RunResume>(m_context, services.dbase, *m_session, *m_courseRun, *m_courses, *m_handOff))
    , m_queue(std::make_unique<StudyQueue>(
          m_context, services.dbase, *m_session, *m_courseRun, *m_courses, *m_handOff, *m_finishing))
    , m_runStop(std::make_unique<RunStop>(m_context, *m_courseRun, *m_queue, *m_keeper, *m_resume))
    , m_runState(
          std::make_unique<RunStateSummary>(*m_courses, m_context.state, services.clock, m_timings.runStateRefresh))
{
    Q_ASSERT(m_timings.isConsistent());
    // The run's courses as it opens, reads and finishes them, for the journal and the report.
    connect(m_courseRun.get(), &CourseRun::courseOpened, m_history.get(), &CourseHistory::courseOpened);
    connect(m_courseRun.get(), &CourseRun::courseFoundFinished, m_history.get(), &CourseHistory::courseFinished);
    connect(m_courseRun.get(), &CourseRun::creditRead, m_history.get(), &CourseHistory::creditRead);
    // The watchdogs learn from the panel whether tab page 1 holds a course player.
    connect(m_panelWatch.get(), &StudyPanelWatch::tickDone, m_pageWatchdog.get(), &PageWatchdog::panelTicked);
    connect(m_panelWatch.get(), &StudyPanelWatch::tickDone, m_courseWatchdog.get(), &CourseWatchdog::panelTicked);
    // The run waits for the player of the course it opened by the panel's ticks.
    connect(m_panelWatch.get(), &StudyPanelWatch::tickDone, m_courseRun.get(), &CourseRun::panelTicked);
    connect(m_panelWatch.get(), &StudyPanelWatch::tickDone, m_networkRecovery.get(), &NetworkRecovery::panelTicked);
    // Back from an outage, the run looks at its courses at once: its ticks waited meanwhile.
    connect(m_networkRecovery.get(), &NetworkRecovery::networkBack, m_courseRun.get(), &CourseRun::checkAfterOutage);
    // A player at its full clock during a run: the run looks at the course table now, and the
    // player is not reloaded meanwhile.
    m_keepAlive->setFullClock([this] {
        return m_context.state.autoSwitchMode && (m_courseRun->checkNow() || m_courseRun->checkingCourses());
    });
    // The run holds the keep-alive's save off while it sets a course up.
    RunLinks::holdSavingDuringSetUp(*m_courseRun, *m_keepAlive);
    // The player of a course just opened is looked at soon: it may show a chapter finished before.
    connect(m_courseRun.get(), &CourseRun::playerArrived, m_keepAlive.get(), &KeepAlive::lookSoon);
    // The run logs the one-click student in again when the platform has ended the session.
    RunLinks::reloginOnSessionEnd(*m_courseRun, *m_relogin);
    // After the re-login the course list is looked for where it was, then as for a kept run.
    m_relogin->setCourseListFinding(
        [this](const QString &keptAddress) { return m_session->findCourseListAgain(keptAddress); });
    // A page sent to the login page during the run: the tick, and with it the re-login, now.
    connect(
        m_loginPageWatch.get(), &LoginPageWatch::loginPageSeen, m_courseWatchdog.get(), &CourseWatchdog::loginPageSeen);
    connect(m_loginDialog.get(), &Tfrm_onelog::loginSubmitted, m_relogin.get(), &RunRelogin::rememberOneClickLogin);
    // A one-click login that met the platform logged in already: the run studies whoever is in.
    connect(
        m_loginDialog.get(), &Tfrm_onelog::studentFoundLoggedIn, m_relogin.get(), &RunRelogin::rememberOneClickLogin);
    // The run is kept while it is on: written at each change, cleared by a new start (the person's
    // stop, whether the new start is then confirmed or cancelled) and by the run's own end.
    connect(m_courseRun.get(), &CourseRun::started, m_courseRun.get(), [this] { m_keeper->clear(); });
    connect(m_courseRun.get(), &CourseRun::runKept, m_courseRun.get(), [this] { m_keeper->keep(); });
    connect(m_courseRun.get(), &CourseRun::runEnded, m_courseRun.get(), [this] { m_keeper->clear(); });
    connect(m_loginDialog.get(), &Tfrm_onelog::loginSubmitted, m_courseRun.get(), [this] { m_keeper->keep(); });
    connect(m_loginDialog.get(), &Tfrm_onelog::studentFoundLoggedIn, m_courseRun.get(), [this] { m_keeper->keep(); });
    // The platform session logs a stored student in with the re-login's unattended steps.
    m_session->setLogIn([this](const QString &student, const QString &courseListUrl, QString &failure) {
        return m_relogin->logInKeptStudent(student, courseListUrl, failure);
    });
    // The person who starts a run or opens the login during the countdown has taken over: the kept run
    // does not go on over what they do.
    connect(m_courseRun.get(), &CourseRun::started, m_resume.get(), &RunResume::cancel);
    connect(m_loginDialog.get(), &Tfrm_onelog::formShown, m_resume.get(), &RunResume::cancel);
    connect(m_handOff.get(), &HandOff::handedOff, m_journal.get(), &RunJournal::handedOff);
    connectSteps();
    connectRecoveries();
    if (services.sleepInhibitor) {
        m_awake = std::make_unique<AwakeWhileStudying>(
            m_context, *m_courseRun, *m_panelWatch, *services.sleepInhibitor, *m_journal);
    }
    connectStudyReport();
    if (services.push)
        connectPush(*services.push, services.dbase);
    connectStudyQueue();
    connectRunTally();
    connectRunState();
}

void AutomationRoot::connectRunTally()
{
    RunTally *tally = m_tally.get();
    connect(m_courseRun.get(), &CourseRun::started, tally, &RunTally::begin);
    connect(m_handOff.get(), &HandOff::handedOff, tally, [tally](HandOff::Cause cause) { tally->handedOff(cause); });
    // The recoveries reach it with the journal and the report (connectRecoveries).
    connect(m_queue.get(), &StudyQueue::studentStarted, tally,
        [tally](int position, int, const QString &name) { tally->studentStarted(position, name); });
    connect(m_queue.get(), &StudyQueue::studentSkipped, tally, &RunTally::studentSkipped);
    // The end of a run of the queue is the queue's; its summary comes when the last student is done.
    // Both come before the finishing action, so the summary is in the journal before the program
    // closes or the computer powers off.
    connect(m_courseRun.get(), &CourseRun::runEnded, tally, [this] {
        if (!m_queue->active())
            m_tally->end();
    });
    connect(m_queue.get(), &StudyQueue::finished, tally, &RunTally::end);
    connect(tally, &RunTally::ended, m_journal.get(),
        [this](const RunSummary &summary) { m_journal->record(RunJournal::Kind::Summary, summary.text()); });
}

void AutomationRoot::connectRunState()
{
    RunStateSummary *summary = m_runState.get();
    connect(m_courseRun.get(), &CourseRun::started, summary, &RunStateSummary::runStarted);
    for (auto changed : {&CourseRun::runKept, &CourseRun::courseTableRead})
        connect(m_courseRun.get(), changed, summary, &RunStateSummary::courseChanged);
    connect(m_courseRun.get(), &CourseRun::openingDone, summary, &RunStateSummary::courseChanged);
    connect(m_courseRun.get(), &CourseRun::runEnded, summary, &RunStateSummary::runOver);
    connect(m_courseRun.get(), &CourseRun::runStopped, summary, &RunStateSummary::runOver);
    connect(m_queue.get(), &StudyQueue::studentStarted, summary,
        [summary](int position, int count) { summary->studentStarted(position, count); });
    connect(m_queue.get(), &StudyQueue::finished, summary, &RunStateSummary::queueOver);
    connect(m_queue.get(), &StudyQueue::cancelled, summary, &RunStateSummary::queueOver);
    connect(m_runStop.get(), &RunStop::stopped, summary, &RunStateSummary::stopped);

    // Whether there is anything to stop: looked at again wherever it may have changed, and at
    // every tick of the panel watch, which finds the player that the keep-alive keeps.
    RunStop *stop = m_runStop.get();
    for (auto changed : {&CourseRun::started, &CourseRun::runKept, &CourseRun::runEnded, &CourseRun::tickDone})
        connect(m_courseRun.get(), changed, stop, &RunStop::review);
    connect(m_courseRun.get(), &CourseRun::runStopped, stop, &RunStop::review);
    connect(m_queue.get(), &StudyQueue::studentStarted, stop, &RunStop::review);
    connect(m_queue.get(), &StudyQueue::finished, stop, &RunStop::review);
    connect(m_queue.get(), &StudyQueue::cancelled, stop, &RunStop::review);
    connect(m_panelWatch.get(), &StudyPanelWatch::tickDone, stop, &RunStop::review);
    if (m_pushEvents)
        connect(stop, &RunStop::stopped, m_pushEvents.get(), &PushEvents::runCalledOff);
}

void AutomationRoot::connectPush(PushTransport &transport, Tdm_Dbase &dbase)
{
    m_pushSender = std::make_unique<PushSender>(m_timings, dbase.push(), transport);
    m_pushEvents = std::make_unique<PushEvents>(m_timings, m_context.state, *m_report, *m_pushSender);
    PushEvents *events = m_pushEvents.get();
    m_pushEvents->setCourseName([this] {
        const StudyState &state = m_context.state;
        return state.autoSwitchMode ? m_courses->name(state.courseRow) : QString();
    });
    // In a queue, a student's run ends before the next student's starts; the finishing action
    // comes only after the last.
    m_pushEvents->setNextStudent([this] {
        const std::optional<KeptQueue> &queue = m_queue->queue();
        if (queue) {
            for (const KeptQueue::Student &student : queue->students) {
                if (student.state == KeptQueue::StudentState::Waiting)
                    return student.name;
            }
        }
        return QString();
    });
    connect(m_handOff.get(), &HandOff::handedOff, events, &PushEvents::handedOff);
    connect(m_courseRun.get(), &CourseRun::runKept, events, &PushEvents::runOn);
    connect(m_courseRun.get(), &CourseRun::runEnded, events, &PushEvents::runEnded);
    connect(m_courseRun.get(), &CourseRun::runStopped, events, &PushEvents::runStopped);
    connect(m_courseRun.get(), &CourseRun::started, events, &PushEvents::runCalledOff);
    connect(m_pushSender.get(), &PushSender::problem, m_journal.get(),
        [this](const QString &text) { m_journal->record(RunJournal::Kind::Push, text); });
}

void AutomationRoot::connectStudyQueue()
{
    StudyQueue *queue = m_queue.get();
    // A run of the queue that has found nothing left goes on with the next student.
    m_courseRun->setRunEnd([queue] { return queue->runEnded(); });
    // The person who starts a run or a login of their own has taken over from the queue.
    connect(m_courseRun.get(), &CourseRun::started, queue, &StudyQueue::cancel);
    connect(m_loginDialog.get(), &Tfrm_onelog::formShown, queue, &StudyQueue::cancel);
    // A kept run taken up at start-up goes on with the queue kept with it; the re-login has just
    // made its student the one-click student.
    connect(
        m_resume.get(), &RunResume::resumed, queue, [this] { m_queue->resumeWith(m_context.state.oneClickStudent); });
    // A queue kept without a run goes on with the student it had come to.
    m_resume->setQueueResumption([queue] { return queue->resumeWaiting(); });
    connect(queue, &StudyQueue::studentStarted, m_history.get(),
        [this](int, int, const QString &name) { m_history->studentStarted(name); });
}

void AutomationRoot::connectStudyReport()
{
    StudyReport *report = m_report.get();
    connect(m_courseRun.get(), &CourseRun::started, report, &StudyReport::runStarted);
    connect(m_keepAlive.get(), &KeepAlive::progressRead, report, &StudyReport::playerProgressRead);
    connect(m_keepAlive.get(), &KeepAlive::chapterAdvanced, report, &StudyReport::chapterAdvanced);
    connect(m_keepAlive.get(), &KeepAlive::clockStopped, report,
        [report] { report->faultRecovered(StudyReport::Fault::Stall); });
    // A course credited behind what its player played is opened again by the run's tick.
    m_courseWatchdog->setLaggingCheck([this](int row) { return m_report->lagging(m_courses->name(row)); });
}

void AutomationRoot::connectSteps()
{
    // What the parts tell on the status line as they go is the journal's too.
    const auto tell = [this](auto *part) {
        using Part = std::remove_pointer_t<decltype(part)>;
        connect(part, &Part::stepTold, m_journal.get(), &RunJournal::stepTold);
    };
    tell(m_keepAlive.get());
    tell(m_finishing.get());
    tell(m_courseRun.get());
    tell(m_networkRecovery.get());
    tell(m_login.get());
    tell(m_loginDialog.get());
    tell(m_relogin.get());
    tell(m_keeper.get());
    tell(m_resume.get());
    tell(m_queue.get());
    tell(m_runStop.get());
}

void AutomationRoot::connectRecoveries()
{
    // Every part that mends something by itself tells it by its kind; the journal tells each, the
    // report counts the faults of the study among them, the run's tally counts them for its summary.
    const auto tell = [this](auto *part) {
        using Part = std::remove_pointer_t<decltype(part)>;
        connect(part, &Part::recovered, m_journal.get(), &RunJournal::recovered);
        connect(part, &Part::recovered, m_report.get(), &StudyReport::recovered);
        connect(part, &Part::recovered, m_tally.get(), [this](Recovery::Kind kind) { m_tally->recovered(kind); });
    };
    tell(m_pageWatchdog.get());
    tell(m_courseWatchdog.get());
    tell(m_networkRecovery.get());
    tell(m_relogin.get());
    tell(m_resume.get());
    tell(m_boxFlood.get());
}

AutomationRoot::~AutomationRoot() = default;

void AutomationRoot::start()
{
    for (QTimer *timer :
        {m_dismissal->timer(), m_panelWatch->timer(), m_keepAlive->saveTimer(), m_keepAlive->keepAliveTimer()}) {
        timer->start();
    }
}

QTimer *AutomationRoot::timer(const QString &name) const
{
    for (const QObject *part : std::initializer_list<const QObject *> {
             m_dismissal.get(), m_panelWatch.get(), m_keepAlive.get(), m_courseRun.get()}) {
        if (auto *found = part->findChild<QTimer *>(name, Qt::FindDirectChildrenOnly))
            return found;
    }
    return nullptr;
}
