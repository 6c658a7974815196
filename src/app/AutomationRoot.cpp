#include "app/AutomationRoot.h"

#include "accounts/StudentDialog.h"
#include "base/Settings.h"
#include "browser/DialogDismissal.h"
#include "courses/CourseDialog.h"
#include "courses/CourseReader.h"
#include "courses/CourseRun.h"
#include "courses/CourseWatchdog.h"
#include "courses/FailingRunTicks.h"
#include "login/LoginDialog.h"
#include "login/OneKeyLogin.h"
#include "login/RunRelogin.h"
#include "study/FinishingActions.h"
#include "study/HandOff.h"
#include "study/KeepAlive.h"
#include "study/PageWatchdog.h"
#include "study/RunJournal.h"
#include "study/StudyPanelWatch.h"
#include "study/UnansweredBoxWatch.h"

#include <QTimer>

AutomationRoot::AutomationRoot(const Timings &timings, const Services &services, QObject *parent)
    : QObject(parent)
    , m_timings(timings)
    , m_pageAccess(services.tabs, m_timings)
    , m_context{m_timings, services.window, m_pageAccess, services.wait, services.state}
    , m_journal(new RunJournal(RunJournal::kDefaultCapacity, this))
    , m_handOff(new HandOff(this))
    , m_dismissal(new DialogDismissal(m_timings, services.windows, services.mainWindow, this))
    , m_panelWatch(new StudyPanelWatch(m_context, this))
    , m_keepAlive(new KeepAlive(m_context, this))
    , m_finishing(std::make_unique<FinishingActions>(m_context, services.shutdown))
    , m_courseDialog(std::make_unique<Tfrm_cdfk>(services.state))
    , m_courseReader(std::make_unique<CourseReader>(m_context, m_courseDialog->courses()))
    , m_courseRun(new CourseRun(m_context, *m_courseReader, *m_courseDialog, *m_finishing, *m_keepAlive->saveTimer(),
                                this))
    , m_pageWatchdog(new PageWatchdog(m_context, services.tabs, this))
    , m_courseWatchdog(new CourseWatchdog(m_context, *m_courseRun, this))
    , m_failingTicks(new FailingRunTicks(m_timings, *m_courseRun, *m_handOff, this))
    , m_boxWatch(new UnansweredBoxWatch(m_timings, services.windows, services.mainWindow, *m_dismissal, *m_handOff, this))
    , m_login(std::make_unique<OneKeyLogin>(m_context, services.loginWindow, services.dbase))
    , m_loginDialog(std::make_unique<Tfrm_onelog>(services.dbase, services.window, *m_login))
    , m_relogin(new RunRelogin(m_context, services.loginWindow, *m_login, *m_handOff, this))
    , m_studentDialog(std::make_unique<Tfrm_xygl>(services.dbase, Settings::instance()))
{
    Q_ASSERT(m_timings.isConsistent());
    connect(m_courseRun, &CourseRun::courseOpened, m_journal, &RunJournal::courseOpened);
    connect(m_courseRun, &CourseRun::courseFoundFinished, m_journal, &RunJournal::courseFinished);
    // The watchdogs learn from the panel whether tab page 1 holds a course player.
    connect(m_panelWatch, &StudyPanelWatch::tickDone, m_pageWatchdog, &PageWatchdog::panelTicked);
    connect(m_panelWatch, &StudyPanelWatch::tickDone, m_courseWatchdog, &CourseWatchdog::panelTicked);
    auto recovery = [this](const QString &text) { m_journal->record(RunJournal::Kind::Recovery, text); };
    connect(m_pageWatchdog, &PageWatchdog::recovered, m_journal, recovery);
    connect(m_courseWatchdog, &CourseWatchdog::recovered, m_journal, recovery);
    // The run logs the one-click student in again when the platform has ended the session.
    m_courseRun->setSessionRecovery([this] { return m_relogin->recoverSession(); });
    connect(m_courseRun, &CourseRun::courseTableRead, m_relogin, &RunRelogin::courseTableRead);
    connect(m_loginDialog.get(), &Tfrm_onelog::loginSubmitted, m_relogin, &RunRelogin::rememberOneClickLogin);
    connect(m_relogin, &RunRelogin::reloggingIn, m_journal,
        [this](const QString &text) { m_journal->record(RunJournal::Kind::Relogin, text); });
    connect(m_handOff, &HandOff::handedOff, m_journal,
        [this](HandOff::Cause, const QString &text) { m_journal->record(RunJournal::Kind::HandOff, text); });
}

// The course run and the re-login go first: they work with the dialogs, the reader and the login,
// which go with the members.
AutomationRoot::~AutomationRoot()
{
    delete m_courseWatchdog;
    delete m_courseRun;
    delete m_relogin;
}

void AutomationRoot::start()
{
    for (QTimer *timer : {m_dismissal->timer(), m_panelWatch->timer(), m_keepAlive->saveTimer(),
                          m_keepAlive->keepAliveTimer()}) {
        timer->start();
    }
}

QTimer *AutomationRoot::timer(const QString &name) const
{
    return findChild<QTimer *>(name);
}
