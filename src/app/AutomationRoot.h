#pragma once

#include "base/Timings.h"
#include "browser/PageAccess.h"
#include "browser/WindowSystem.h"
#include "study/StudyContext.h"

#include <QObject>

#include <memory>

class AwakeWhileStudying;
class BoxFloodReport;
class CourseHistory;
class CourseList;
class CourseReader;
class CourseRun;
class CourseWatchdog;
class DialogDismissal;
class FailingRunTicks;
class FinishingActions;
class HandOff;
class SystemShutdown;
class KeepAlive;
class LoginPageWatch;
class LoginWindow;
class OneKeyLogin;
class NetworkRecovery;
class PageWatchdog;
class PlatformSession;
class PushEvents;
class PushSender;
class PushTransport;
class QTimer;
class RunJournal;
class RunKeeper;
class RunRelogin;
class RunResume;
class RunTally;
class RunStateSummary;
class RunStop;
class SleepInhibitor;
class SteadyClock;
class StudyPanelWatch;
class StudyQueue;
class StudyReport;
class StudyWindow;
class TabHost;
class UnansweredBoxWatch;
class Tdm_Dbase;
class Tfrm_cdfk;
class Tfrm_onelog;
class Tfrm_xygl;
class WaitSeam;
struct StudyState;

// The one place that builds the automation, connects it to the window and starts its timers.
// The program builds it in its study lane, on the lane's AutomationWindow; tests build the same
// root on a fake window.
class AutomationRoot : public QObject
{
    Q_OBJECT
public:
    // What the automation reaches outside itself.
    struct Services {
        StudyWindow &window;
        TabHost &tabs;
        // The one page-access layer over those tabs.
        const PageAccess &pages;
        WaitSeam &wait;
        WindowSystem &windows;
        WindowSystem::Handle mainWindow;
        StudyState &state;
        SystemShutdown &shutdown;
        // The one-click login: the students' store and what it needs of the window.
        Tdm_Dbase &dbase;
        LoginWindow &loginWindow;
        // What the parts that measure elapsed time read it from: the system's steady clock in the
        // program, one that a test moves by hand in tests.
        const SteadyClock &clock;
        // What keeps the computer awake while the study goes on; nothing does when null (tests
        // that do not look at it).
        SleepInhibitor *sleepInhibitor = nullptr;
        // How messages reach the person's phone or mail; none are sent when null.
        PushTransport *push = nullptr;
    };

    AutomationRoot(const Timings &timings, const Services &services, QObject *parent = nullptr);
    ~AutomationRoot() override;

    // Starts the timers that run from start-up; the course run's timer waits for a run.
    void start();

    const PageAccess &pageAccess() const { return m_context.pages; }
    const StudyContext &context() const { return m_context; }
    DialogDismissal &dialogDismissal() const { return *m_dismissal; }
    StudyPanelWatch &panelWatch() const { return *m_panelWatch; }
    KeepAlive &keepAlive() const { return *m_keepAlive; }
    FinishingActions &finishingActions() const { return *m_finishing; }
    // The courses of the course table with the run's check marks: read by the reader, ticked by
    // the course choice, the resume and the queue, followed by the run and its keeper.
    CourseList &courseList() const { return *m_courses; }
    // The course choice the run opens at "自动换课"; it shows and edits the course list.
    Tfrm_cdfk &courseDialog() const { return *m_courseDialog; }
    CourseReader &courseReader() const { return *m_courseReader; }
    CourseRun &courseRun() const { return *m_courseRun; }
    PageWatchdog &pageWatchdog() const { return *m_pageWatchdog; }
    NetworkRecovery &networkRecovery() const { return *m_networkRecovery; }
    CourseWatchdog &courseWatchdog() const { return *m_courseWatchdog; }
    OneKeyLogin &oneKeyLogin() const { return *m_login; }
    Tfrm_onelog &loginDialog() const { return *m_loginDialog; }
    RunRelogin &runRelogin() const { return *m_relogin; }
    // Tells the run at once when a page has landed on the login page.
    LoginPageWatch &loginPageWatch() const { return *m_loginPageWatch; }
    Tfrm_xygl &studentDialog() const { return *m_studentDialog; }
    // Null when no inhibitor was given.
    AwakeWhileStudying *awake() const { return m_awake.get(); }
    // What the run did with its courses, which the journal and the study report read.
    CourseHistory &courseHistory() const { return *m_history; }
    // What the automation did, for the window "运行记录": every step, recovery and hand-off the parts
    // tell by their signals.
    RunJournal &journal() const { return *m_journal; }
    // What the platform credited course by course, for the page "学习报告" of that window.
    StudyReport &studyReport() const { return *m_report; }
    // What the current run or queue comes to; its summary at the end goes into the journal.
    RunTally &runTally() const { return *m_tally; }
    // Where the program cannot go on by itself; every hand-off is also in the journal.
    HandOff &handOff() const { return *m_handOff; }
    // Keeps the run in the store while it is on; the person's stop clears it.
    RunKeeper &runKeeper() const { return *m_keeper; }
    // Logs stored students in and out and finds their course list, with nobody at the computer.
    PlatformSession &platformSession() const { return *m_session; }
    // Takes a kept run up at start-up, after its notice.
    RunResume &runResume() const { return *m_resume; }
    // "排队挂机": several students one after another.
    StudyQueue &studyQueue() const { return *m_queue; }
    // "停止挂机": the person's stop of the run, the queue and the keep-alive.
    RunStop &runStop() const { return *m_runStop; }
    // How far the run and the queue have come, for the study panel and the tray.
    RunStateSummary &runState() const { return *m_runState; }

    // The queue of messages for the person's phone or mail, and what puts them in; null when no
    // push transport was given.
    PushSender *pushSender() const { return m_pushSender.get(); }
    PushEvents *pushEvents() const { return m_pushEvents.get(); }

    // A timer of the automation by its name (QDTimer, TSTimer, GXTimer, fzjTimer, fkTimer).
    QTimer *timer(const QString &name) const;

private:
    void connectSteps();
    void connectRecoveries();
    void connectStudyReport();
    void connectPush(PushTransport &transport, Tdm_Dbase &dbase);
    void connectStudyQueue();
    void connectRunTally();
    void connectRunState();

    // Each part is made after the parts it works with and so goes before them: members go in the
    // reverse order of their declaration.
    const Timings m_timings;
    StudyContext m_context;
    std::unique_ptr<CourseHistory> m_history;
    std::unique_ptr<RunJournal> m_journal;
    std::unique_ptr<StudyReport> m_report;
    std::unique_ptr<RunTally> m_tally;
    std::unique_ptr<PushSender> m_pushSender;
    std::unique_ptr<PushEvents> m_pushEvents;
    std::unique_ptr<HandOff> m_handOff;
    std::unique_ptr<DialogDismissal> m_dismissal;
    std::unique_ptr<BoxFloodReport> m_boxFlood;
    std::unique_ptr<StudyPanelWatch> m_panelWatch;
    std::unique_ptr<KeepAlive> m_keepAlive;
    std::unique_ptr<FinishingActions> m_finishing;
    // Made once and kept: the course list and its check marks stay between two runs.
    std::unique_ptr<CourseList> m_courses;
    std::unique_ptr<Tfrm_cdfk> m_courseDialog;
    std::unique_ptr<CourseReader> m_courseReader;
    std::unique_ptr<CourseRun> m_courseRun;
    std::unique_ptr<PageWatchdog> m_pageWatchdog;
    std::unique_ptr<NetworkRecovery> m_networkRecovery;
    std::unique_ptr<CourseWatchdog> m_courseWatchdog;
    std::unique_ptr<FailingRunTicks> m_failingTicks;
    std::unique_ptr<UnansweredBoxWatch> m_boxWatch;
    std::unique_ptr<OneKeyLogin> m_login;
    // Made once and kept, like the course choice.
    std::unique_ptr<Tfrm_onelog> m_loginDialog;
    // Logs the one-click student in again when the platform ends the session during a run.
    std::unique_ptr<RunRelogin> m_relogin;
    std::unique_ptr<LoginPageWatch> m_loginPageWatch;
    // Made once and kept: its fields and the page last shown stay between two openings.
    std::unique_ptr<Tfrm_xygl> m_studentDialog;
    std::unique_ptr<RunKeeper> m_keeper;
    // A stored student's login, their course list found and their logout: for the resume, the
    // queue and the re-login alike.
    std::unique_ptr<PlatformSession> m_session;
    std::unique_ptr<RunResume> m_resume;
    std::unique_ptr<StudyQueue> m_queue;
    std::unique_ptr<RunStop> m_runStop;
    std::unique_ptr<RunStateSummary> m_runState;
    // Follows the run and the panel, so it goes first and lets go of the inhibitor as it goes.
    std::unique_ptr<AwakeWhileStudying> m_awake;
};
