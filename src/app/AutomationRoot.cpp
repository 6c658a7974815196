#include "app/AutomationRoot.h"

#include "accounts/StudentDialog.h"
#include "base/Settings.h"
#include "browser/DialogDismissal.h"
#include "courses/AwakeWhileStudying.h"
#include "courses/CourseDialog.h"
#include "courses/CourseReader.h"
#include "courses/CourseRun.h"
#include "courses/CourseWatchdog.h"
#include "courses/FailingRunTicks.h"
#include "login/LoginDialog.h"
#include "login/LoginPageWatch.h"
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
    , m_context {m_timings, services.window, services.pages, services.wait, services.state}
    , m_journal(std::make_unique<RunJournal>(RunJournal::kDefaultCapacity))
    , m_handOff(std::make_unique<HandOff>())
    , m_dismissal(std::make_unique<DialogDismissal>(m_timings, services.windows, services.mainWindow))
    , m_panelWatch(std::make_unique<StudyPanelWatch>(m_context))
    , m_keepAlive(std::make_unique<KeepAlive>(m_context))
    , m_finishing(std::make_unique<FinishingActions>(m_context, services.shutdown))
    , m_courseDialog(std::make_unique<Tfrm_cdfk>(services.state))
    , m_courseReader(std::make_unique<CourseReader>(m_context, m_courseDialog->courses()))
    , m_courseRun(std::make_unique<CourseRun>(m_context, *m_courseReader, *m_courseDialog, *m_finishing))
    , m_pageWatchdog(std::make_unique<PageWatchdog>(m_context, services.tabs, services.clock))
    , m_courseWatchdog(std::make_unique<CourseWatchdog>(m_context, *m_courseRun))
    , m_failingTicks(std::make_unique<FailingRunTicks>(m_timings, *m_courseRun, *m_handOff))
    , m_boxWatch(std::make_unique<UnansweredBoxWatch>(
          m_timings, services.windows, services.mainWindow, *m_dismissal, *m_handOff, services.clock))
    , m_login(std::make_unique<OneKeyLogin>(m_context, services.loginWindow, services.dbase))
    , m_loginDialog(std::make_unique<Tfrm_onelog>(services.dbase, services.window, *m_login))
    , m_relogin(std::make_unique<RunRelogin>(m_context, services.loginWindow, *m_login, *m_handOff, services.clock))
    , m_loginPageWatch(std::make_unique<LoginPageWatch>(m_context))
    , m_studentDialog(std::make_unique<Tfrm_xygl>(services.dbase, Settings::instance()))
{
    Q_ASSERT(m_timings.isConsistent());
    connect(m_courseRun.get(), &CourseRun::courseOpened, m_journal.get(), &RunJournal::courseOpened);
    connect(m_courseRun.get(), &CourseRun::courseFoundFinished, m_journal.get(), &RunJournal::courseFinished);
    // The watchdogs learn from the panel whether tab page 1 holds a course player.
    connect(m_panelWatch.get(), &StudyPanelWatch::tickDone, m_pageWatchdog.get(), &PageWatchdog::panelTicked);
    connect(m_panelWatch.get(), &StudyPanelWatch::tickDone, m_courseWatchdog.get(), &CourseWatchdog::panelTicked);
    auto recovery = [this](const QString &text) { m_journal->record(RunJournal::Kind::Recovery, text); };
    connect(m_pageWatchdog.get(), &PageWatchdog::recovered, m_journal.get(), recovery);
    connect(m_courseWatchdog.get(), &CourseWatchdog::recovered, m_journal.get(), recovery);
    // The run holds the keep-alive's save off while it sets a course up.
    connect(m_courseRun.get(), &CourseRun::savingHeld, m_keepAlive.get(), &KeepAlive::holdSaving);
    // The run logs the one-click student in again when the platform has ended the session.
    m_courseRun->setSessionRecovery([this] { return m_relogin->recoverSession(); });
    connect(m_courseRun.get(), &CourseRun::courseTableRead, m_relogin.get(), &RunRelogin::courseTableRead);
    // A page sent to the login page during the run: the tick, and with it the re-login, now.
    connect(m_loginPageWatch.get(), &LoginPageWatch::loginPageSeen, m_courseRun.get(), [this](int tab) {
        if (m_courseRun->checkNow()) {
            m_journal->record(RunJournal::Kind::Recovery,
                QStringLiteral("第%1页面转到了登录页面，立即检查课程。")
                    .arg(tab == 0 ? QStringLiteral("一") : QStringLiteral("二")));
        }
    });
    connect(m_loginDialog.get(), &Tfrm_onelog::loginSubmitted, m_relogin.get(), &RunRelogin::rememberOneClickLogin);
    connect(m_relogin.get(), &RunRelogin::reloggingIn, m_journal.get(),
        [this](const QString &text) { m_journal->record(RunJournal::Kind::Relogin, text); });
    connect(m_handOff.get(), &HandOff::handedOff, m_journal.get(),
        [this](HandOff::Cause, const QString &text) { m_journal->record(RunJournal::Kind::HandOff, text); });
    if (services.sleepInhibitor) {
        m_awake = std::make_unique<AwakeWhileStudying>(
            m_context, *m_courseRun, *m_panelWatch, *services.sleepInhibitor, *m_journal);
    }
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
