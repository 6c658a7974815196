#include "app/ProgramAssembly.h"

#include "browser/WebPage.h"

#include "accounts/StudentDialog.h"
#include "app/AnchoredPanel.h"
#include "app/HandOffNotice.h"
#include "app/InstalledFiles.h"
#include "app/LaneMenuEntries.h"
#include "app/LanePanel.h"
#include "app/LaneOptions.h"
#include "app/PushSettingsPanel.h"
#include "app/QueueDialog.h"
#include "app/ResumeNotice.h"
#include "app/RunEndNotice.h"
#include "app/StatusLine.h"
#include "app/TrayIcon.h"
#include "base/StartupTrace.h"
#include "base/UserTexts.h"
#include "store/DatabaseLocation.h"
#include "study/NetworkPushTransport.h"
#include "study/RunJournal.h"
#include "study/RunTally.h"

#include "browser/SiteCookies.h"
#include "courses/CourseRun.h"
#include "courses/LaneCommands.h"
#include "courses/LaneQueue.h"
#include "courses/ProcessLaneLauncher.h"
#include "courses/LaneReporter.h"
#include "courses/PlatformSession.h"
#include "courses/RunKeeper.h"
#include "courses/RunResume.h"
#include "courses/RunStateSummary.h"
#include "courses/RunStop.h"
#include "courses/StudyQueue.h"
#include "login/LoginDialog.h"
#include "login/LoginWindowEvents.h"
#include "study/StudyPanel.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QtGlobal>

#include <unistd.h>

namespace {

// The database a running program uses: beside it whenever it is there, in the user's data folder
// when it is not (made there from the installed script on the first start). A test names its own
// folders.
QString databaseFile(const ProgramAssembly::Services &services, const QString &appFolder)
{
    const QString programFolder = services.databaseFolder.isEmpty() ? appFolder : services.databaseFolder;
    const DatabaseLocation location(programFolder,
        services.userDataFolder.isEmpty() ? DatabaseLocation::userDataFolder() : services.userDataFolder);
    QString error;
    if (!location.prepare(InstalledFiles::sysfilesFolder(programFolder) + QStringLiteral("dbase.sql"), &error))
        qWarning("The database could not be made: %s", qPrintable(error));
    return location.databasePath();
}

} // namespace
#include <QWebEngineProfile>

ProgramAssembly::ProgramAssembly(const Timings &timings, QWebEngineProfile *profile, const Services &services)
    : m_services(services)
    , m_window(timings, profile)
    , m_vault(services.keyFolder.isEmpty() ? PasswordVault::defaultKeyFolder() : services.keyFolder)
    , m_dbase(Tdm_Dbase::File {databaseFile(services, m_window.appFolder())}, m_vault)
{
    StartupTrace::mark("window and store made");
    WebPage::setBoxRepeatGap(timings.boxFloodGap);
    WebPage::setLoadLimit(timings.pageLoadLimit);
    PushTransport *push = services.push;
    if (!push) {
        m_push = std::make_unique<NetworkPushTransport>(timings.pushTimeLimit);
        push = m_push.get();
    }
    StartupTrace::mark("push transport made");
    const MainLayout &ui = m_window.ui();
    m_lane = std::make_unique<StudyLane>(timings,
        StudyLane::Services {m_window.tabs(),
            AutomationWindow::Widgets {&m_window, ui.StatusBar1, ui.pnl_ts, ui.pnl4, ui.Pnl5}, m_wait, windows(),
            QtWindowSystem::handleOf(&m_window), services.shutdown, m_dbase,
            services.clock ? *services.clock : m_steadyClock, services.sleepInhibitor, push});
    m_pubdata = std::make_unique<Tdm_Pubdata>(m_lane->state());
    m_window.setModules(&m_dbase, m_pubdata.get());
    StartupTrace::mark("automation made");
    connectWindow();
    StartupTrace::mark("automation connected to the window");
    AutomationRoot &automation = m_lane->automation();
    if (profile) {
        m_siteCookies = std::make_unique<SiteCookies>(profile->cookieStore());
        automation.platformSession().setCookieClearing(
            [this, limit = timings.cookieForgetLimit](const QString &domain) { m_siteCookies->clear(domain, limit); });
    }
    // Owned here, not by the window: it goes before the window does, like the other dialogs.
    m_settings = std::make_unique<SettingsDialog>(
        services.autostartFolder, QCoreApplication::applicationFilePath(), &m_window);
    m_settings->setPushPanel(new PushSettingsPanel(m_dbase.push(), *automation.pushSender(), *push));
    m_window.setSettingsDialog(m_settings.get());
    StartupTrace::mark("settings dialog made");
    if (services.lane) {
        // What the lane studies is kept by the program that started it.
        automation.runKeeper().setKeptInStore(false);
        automation.studyQueue().setKeptInStore(false);
    } else {
        makeLaneQueue(timings);
        // A queue of lanes the last program kept on goes on as the program stands as it starts,
        // and a run it kept is offered.
        QObject::connect(&m_window, &Tfrm_main::startedUp, &automation.runResume(), [this] {
            m_laneQueue->resumeKept();
            m_lane->automation().runResume().offer();
        });
    }
    // Closing the window by hand ends the run and the queue; the end of the session (a shutdown, a
    // logout) does not, so they go on after it as after a power cut.
    QObject::connect(&m_lane->window().loginEvents(), &LoginWindowEvents::closing, &m_window, [this] {
        if (m_sessionEnding)
            return;
        // A lane's window closed by hand: the person has taken its student over, so the program
        // that started the lane skips them and does not start the lane again for them. The lane's
        // own end after its ending or a stop has told what it has to tell already.
        if (m_laneReporter) {
            m_laneReporter->studentSkipped(UserTexts::laneWindowClosed);
            m_laneReporter->queueFinished();
        }
        m_lane->automation().runKeeper().clear();
        m_lane->automation().studyQueue().cancel();
        if (m_laneQueue)
            m_laneQueue->stopAll();
    });
}

ProgramAssembly::~ProgramAssembly() = default;

void ProgramAssembly::connectWindow()
{
    AutomationRoot &automation = m_lane->automation();
    AutomationWindow &automationWindow = m_lane->window();
    m_tray = new TrayIcon(&m_window, !m_services.lane);
    QObject::connect(m_tray, &TrayIcon::settingsRequested, &m_window, &Tfrm_main::Btn_settingsClick);
    QObject::connect(m_tray, &TrayIcon::exitRequested, &automationWindow, &AutomationWindow::closeMainWindow);
    // Who is logged in: read again at a click on the name, shown by the window and the tray.
    QObject::connect(&m_window, &Tfrm_main::studentNameClicked, &automationWindow, &AutomationWindow::getcurruser);
    QObject::connect(&automationWindow, &AutomationWindow::studentShown, &m_window, &Tfrm_main::showStudent);
    QObject::connect(&automationWindow, &AutomationWindow::studentShown, m_tray,
        [this](const QString &name) { m_tray->setHint(UserTexts::currentStudent + name); });
    // Logged out by the queue, the student is no longer the current one anywhere.
    QObject::connect(&automation.studyQueue(), &StudyQueue::studentLoggedOut, &m_window, [this] {
        m_window.showStudent(QString());
        m_tray->setHint(TrayIcon::noStudentHint());
    });

    QObject::connect(m_window.ui().Btn_cdfk, &QPushButton::clicked, &automation.courseRun(), &CourseRun::Btn_cdfkClick);
    m_window.setStudentDialogs(&automation.studentDialog(), &automation.loginDialog());

    m_journalWindow = std::make_unique<Tfrm_yxjl>(automation.journal(), automation.studyReport());
    QObject::connect(m_tray, &TrayIcon::journalRequested, m_journalWindow.get(), &Tfrm_yxjl::open);
    QObject::connect(m_window.statusLine(), &StatusLine::lineDoubleClicked, m_journalWindow.get(), &Tfrm_yxjl::open);
    // On a desktop without a notification area the tool button is the way to it.
    QObject::connect(m_window.ui().Btn_yxjl, &QPushButton::clicked, m_journalWindow.get(), &Tfrm_yxjl::open);
    m_handOffNotice = new HandOffNotice(automation.handOff(), *m_tray, &m_window);
    m_resumeNotice = new ResumeNotice(automation.runResume(), m_window.ui().pgc1, &m_window);
    m_runEndNotice = new RunEndNotice(m_window.ui().pgc1, &m_window);
    QObject::connect(&automation.runTally(), &RunTally::ended, m_runEndNotice, &RunEndNotice::showSummary);
    QObject::connect(m_runEndNotice, &RunEndNotice::journalRequested, m_journalWindow.get(), &Tfrm_yxjl::open);
    // A new run's start leaves the last one's summary behind; the journal keeps it.
    QObject::connect(&automation.courseRun(), &CourseRun::started, m_runEndNotice, &QWidget::hide);
    m_queueDialog = new QueueDialog(m_dbase, m_lane->state(), &m_window);
    QObject::connect(m_window.ui().Btn_pdgj, &QPushButton::clicked, &m_window, [this] { startQueue(); });
    QObject::connect(m_tray, &TrayIcon::queueRequested, &m_window, [this] { startQueue(); });
    connectRunStop();
    connectLanes();

    // The window's close: the journal's window goes with it, and a login waiting for its page
    // ends its wait at once.
    QObject::connect(&m_window, &Tfrm_main::closing, m_journalWindow.get(), &QWidget::close);
    QObject::connect(&m_window, &Tfrm_main::closing, &automationWindow, &AutomationWindow::windowClosing);
}

void ProgramAssembly::connectRunStop()
{
    AutomationRoot &automation = m_lane->automation();
    RunStop *stop = &automation.runStop();
    QPushButton *button = m_window.ui().Btn_tzgj;
    QObject::connect(button, &QPushButton::clicked, stop, &RunStop::request);
    QObject::connect(m_tray, &TrayIcon::stopRequested, stop, &RunStop::request);
    QObject::connect(stop, &RunStop::availabilityChanged, button, &QPushButton::setEnabled);
    QObject::connect(stop, &RunStop::availabilityChanged, m_tray->stopEntry(), &QAction::setEnabled);
    // The panel and the tray's hint show what the run's summary tells, as it changes.
    RunStateSummary *summary = &automation.runState();
    QObject::connect(summary, &RunStateSummary::changed, m_tray, [this, summary] {
        m_window.ui().pnl_ts->setRunState(summary->panelText());
        m_tray->setRunState(summary->text());
    });
}

LanePanel &ProgramAssembly::lanePanel()
{
    return *m_window.ui().pnl_lanes;
}

void ProgramAssembly::connectLanes()
{
    QObject::connect(&m_laneBoard, &LaneBoard::changed, m_tray, [this] {
        m_window.ui().pnl_lanes->showRows(m_laneBoard.rows());
        m_tray->laneEntries()->showRows(m_laneBoard.rows());
        m_tray->setLanes(m_laneBoard.hintText());
    });
}

void ProgramAssembly::makeLaneQueue(const Timings &timings)
{
    AutomationRoot &automation = m_lane->automation();
    LaneLauncher *launcher = m_services.laneLauncher;
    if (!launcher) {
        m_laneLauncher = std::make_unique<ProcessLaneLauncher>(timings.laneStopGrace);
        launcher = m_laneLauncher.get();
    }
    m_laneQueue = std::make_unique<LaneQueue>(automation.context(), m_dbase, *launcher, automation.handOff(),
        automation.finishingActions(), m_services.sleepInhibitor);
    LaneQueue *lanes = m_laneQueue.get();
    LaneBoard *board = &m_laneBoard;
    QObject::connect(lanes, &LaneQueue::laneStarted, board, &LaneBoard::laneStarted);
    QObject::connect(lanes, &LaneQueue::laneMessage, board, &LaneBoard::apply);
    QObject::connect(lanes, &LaneQueue::laneRestarting, board, &LaneBoard::laneRestarting);
    QObject::connect(lanes, &LaneQueue::laneFree, board, &LaneBoard::laneFree);
    // The rows stay after the queue's end, with what each lane came to, until the next start; a
    // stop by hand leaves nothing to look at.
    QObject::connect(lanes, &LaneQueue::stopped, board, &LaneBoard::clear);
    QObject::connect(m_window.ui().pnl_lanes, &LanePanel::showRequested, lanes, &LaneQueue::show);
    QObject::connect(m_tray->laneEntries(), &LaneMenuEntries::showRequested, lanes, &LaneQueue::show);
    QObject::connect(lanes, &LaneQueue::stepTold, &automation.journal(), &RunJournal::stepTold);
    RunStop *stop = &automation.runStop();
    stop->setLanes(lanes);
    QObject::connect(lanes, &LaneQueue::laneStarted, stop, &RunStop::review);
    QObject::connect(lanes, &LaneQueue::laneFree, stop, &RunStop::review);
    QObject::connect(lanes, &LaneQueue::finished, stop, &RunStop::review);
    QObject::connect(lanes, &LaneQueue::stopped, stop, &RunStop::review);
}

void ProgramAssembly::startQueue()
{
    if (m_queueDialog->isVisible())
        return;
    if (m_queueDialog->exec() != QDialog::Accepted)
        return;
    if (m_laneQueue && m_queueDialog->laneCount() > 1) {
        m_laneBoard.clear();
        m_laneQueue->start(m_queueDialog->chosen(), m_queueDialog->finishAction(), m_queueDialog->minutesPerCourse(),
            m_queueDialog->laneCount());
        return;
    }
    m_lane->automation().studyQueue().start(
        m_queueDialog->chosen(), m_queueDialog->finishAction(), m_queueDialog->minutesPerCourse());
}

void ProgramAssembly::start()
{
    // The program ends with its main window, whatever is open over it: every loop of a box or a
    // dialog still running is ended with the main one. Quitting the application's way instead is
    // called off by any window that will not close (a box without a button that cancels it), and
    // a page's box in the making would keep the program on with no window at all.
    QObject::connect(
        &m_lane->window().loginEvents(), &LoginWindowEvents::closing, &m_window, [] { QCoreApplication::exit(0); });
    // Ending the session closes the window the way its close box does, and leaves what a run has
    // kept as a power cut would (see the closing handler above).
    m_termination = std::make_unique<TerminationSignals>();
    QObject::connect(m_termination.get(), &TerminationSignals::terminationRequested, &m_window, [this] {
        m_sessionEnding = true;
        // A lane ends without its student's ending, whatever its study comes to as it unwinds:
        // its student is studied again after the session's next start.
        if (m_laneReporter)
            m_laneReporter->silence();
        m_window.close();
        // A window that kept itself open (it would not take the close) does not keep the program.
        QCoreApplication::exit(0);
    });
    QObject::connect(&m_window, &Tfrm_main::startupFailed, &m_window, [this] {
        // A lane that could not start has not been closed by the person: it ends unclean.
        if (m_laneReporter)
            m_laneReporter->silence();
        m_window.close();
        QCoreApplication::exit(1);
    });
    m_lane->start();
    StartupTrace::mark("automation started");
    if (m_services.lane) {
        connectLane();
        // It studies unseen; the program that started it brings it forward on request.
        m_window.showMinimized();
        StartupTrace::mark("window shown");
        return;
    }
    // Without a window manager (a bare X server) "maximised" means nothing; filling the screen
    // beforehand gives the same picture.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        m_window.setGeometry(screen->availableGeometry());
    m_window.showMaximized();
    StartupTrace::mark("window shown");
}

void ProgramAssembly::connectLane()
{
    const LaneOptions &lane = *m_services.lane;
    AutomationRoot &automation = m_lane->automation();
    StudyQueue *queue = &automation.studyQueue();
    m_laneReporter = std::make_unique<LaneReporter>(lane.student(), automation.runState(), automation.handOff(),
        m_services.laneOutput ? m_services.laneOutput : LaneReporter::standardOutput());
    m_laneCommands = std::make_unique<LaneCommands>(m_services.laneInput < 0 ? STDIN_FILENO : m_services.laneInput);
    m_window.setCaptionNote(lane.caption());
    LaneReporter *reporter = m_laneReporter.get();
    QObject::connect(queue, &StudyQueue::studentSkipped, reporter,
        [reporter](const QString &, const QString &why) { reporter->studentSkipped(why); });
    QObject::connect(queue, &StudyQueue::stepTold, reporter, [reporter](RunStep::Kind step) {
        if (step == RunStep::Kind::NothingLeft)
            reporter->nothingLeft();
    });
    QObject::connect(queue, &StudyQueue::finished, reporter, &LaneReporter::queueFinished);
    // The student is studied as a queue of one, once the window stands and has read the store; the
    // program that started the lane runs the finishing action.
    QObject::connect(&m_window, &Tfrm_main::startedUp, reporter,
        [reporter, queue, student = lane.student(), minutes = lane.minutesPerCourse()] {
            reporter->begin();
            queue->start({student}, FinishAction::Stop, minutes);
        });
    // After its ending the lane ends by itself, once the queue's own end has returned.
    QObject::connect(
        reporter, &LaneReporter::ended, &m_window, [this] { endLane(); }, Qt::QueuedConnection);
    QObject::connect(m_laneCommands.get(), &LaneCommands::showRequested, &m_window, [this] {
        m_window.showNormal();
        m_window.raise();
        m_window.activateWindow();
    });
    // A stop, or the program that started the lane gone: the study stops as the person's stop
    // stops it, and the lane ends without a word more.
    const auto stop = [this, reporter] {
        reporter->silence();
        m_lane->automation().runStop().stop();
        endLane();
    };
    QObject::connect(m_laneCommands.get(), &LaneCommands::stopRequested, &m_window, stop);
    QObject::connect(m_laneCommands.get(), &LaneCommands::inputEnded, &m_window, stop);
}

void ProgramAssembly::endLane()
{
    m_laneReporter->silence();
    m_window.close();
    QCoreApplication::exit(0);
}
