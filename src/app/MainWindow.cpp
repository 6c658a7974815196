#include "app/MainWindow.h"

#include "accounts/StudentDialog.h"
#include "app/AnchoredPanel.h"
#include "app/AutomationRoot.h"
#include "app/ClickWatch.h"
#include "app/HandOffNotice.h"
#include "app/HelpDocument.h"
#include "app/JournalWindow.h"
#include "app/ProgramIcon.h"
#include "app/QueueDialog.h"
#include "app/ResumeNotice.h"
#include "app/StatusLine.h"
#include "app/TrayIcon.h"
#include "base/Settings.h"
#include "base/StartupTrace.h"
#include "base/TextRules.h"
#include "base/UserTexts.h"
#include "browser/GuardedStep.h"
#include "browser/MessageBoxes.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"
#include "courses/CourseRun.h"
#include "courses/StudyQueue.h"
#include "login/LoginDialog.h"
#include "store/Dbase.h"
#include "store/Pubdata.h"
#include "study/StudyPanel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Shown after the program's name in the caption once the window is first shown.
const QString kCaptionSuffix = QStringLiteral("Linux版");
// Before the detected student's name in the tray hint and the status line.

MainLayout builtLayout(QWidget *window)
{
    MainLayout layout;
    layout.build(window);
    return layout;
}

} // namespace

Tfrm_main::Tfrm_main(const Timings &timings, QWebEngineProfile *profile, QWidget *parent)
    : QWidget(parent)
    , m_timings(timings)
    , m_ui(builtLayout(this))
    , m_tabs(m_timings, m_ui.pgc1, profile, this)
    , m_tray(new TrayIcon(this))
{
    StartupTrace::mark("window widgets and tab page 0 made");
    setObjectName(QStringLiteral("frm_main"));
    setWindowTitle(MessageBoxes::programTitle());
    setWindowIcon(ProgramIcon::icon());
    resize(874, 466);
    move(286, 143);

    m_ui.pgc1->installEventFilter(this);
    placeCloseButton();
    m_ui.closexx->hide();
    m_appFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');

    connect(&m_tabs, &TabController::addressChanged, m_ui.lbledit_url, &QLineEdit::setText);
    connect(&m_tabs, &TabController::secondPageChanged, this, &Tfrm_main::showCloseButton);
    connect(&m_tabs, &TabController::activeSecondPageClosed, this, [this] {
        statusLine()->setNormal();
        statusLine()->setText(QString());
    });
    connect(&m_tabs, &TabController::documentCompleted, this, &Tfrm_main::getcurruser);
    connect(&m_tabs, &TabController::documentHandled, this, &Tfrm_main::documentHandled);

    connect(m_ui.lbledit_url, &QLineEdit::returnPressed, this, &Tfrm_main::Btn_refClick);
    connect(m_ui.Btn_ref, &QPushButton::clicked, this, &Tfrm_main::Btn_refClick);
    connect(m_ui.Btn_sethome, &QPushButton::clicked, this, &Tfrm_main::Btn_sethomeClick);
    connect(m_ui.Button10, &QPushButton::clicked, this, &Tfrm_main::Button10Click);
    connect(m_ui.Button11, &QPushButton::clicked, this, &Tfrm_main::Button11Click);
    connect(m_ui.Button12, &QPushButton::clicked, this, &Tfrm_main::Button12Click);
    connect(m_ui.Button13, &QPushButton::clicked, this, &Tfrm_main::Button13Click);
    connect(m_ui.closexx, &QPushButton::clicked, this, &Tfrm_main::closexxClick);
    connect(m_ui.pgc1->tabBar(), &QTabBar::tabBarDoubleClicked, this, &Tfrm_main::pgc1DoubleClick);

    connect(m_ui.Btn_xygn, &QPushButton::clicked, this, &Tfrm_main::Btn_xygnClick);
    connect(m_ui.Btn_onelog, &QPushButton::clicked, this, &Tfrm_main::Btn_onelogClick);
    connect(m_ui.Btn_useSM, &QPushButton::clicked, this, &Tfrm_main::Btn_useSMClick);
    connect(m_ui.Btn_myhome, &QPushButton::clicked, this, &Tfrm_main::Btn_myhomeClick);
    connect(m_ui.Btn_settings, &QPushButton::clicked, this, &Tfrm_main::Btn_settingsClick);
    connect(m_tray, &TrayIcon::settingsRequested, this, &Tfrm_main::Btn_settingsClick);
    auto *labelClicks = new ClickWatch(this);
    labelClicks->watch(m_ui.Label2);
    labelClicks->watch(m_ui.lbl_username);
    connect(labelClicks, &ClickWatch::clicked, this, &Tfrm_main::lbl_usernameClick);
    connect(m_tray, &TrayIcon::exitRequested, this, &Tfrm_main::closeMainWindow);
}

// The tab pages go with m_tabs, before the widgets and before the profile, which outlives this window.
Tfrm_main::~Tfrm_main() = default;

void Tfrm_main::setModules(Tdm_Dbase *dbase, Tdm_Pubdata *pubdata)
{
    m_dbase = dbase;
    m_pubdata = pubdata;
}

void Tfrm_main::connectAutomation(AutomationRoot &automation)
{
    connect(m_ui.Btn_cdfk, &QPushButton::clicked, &automation.courseRun(), &CourseRun::Btn_cdfkClick);
    setStudentDialogs(&automation.studentDialog(), &automation.loginDialog());

    RunJournal &journal = automation.journal();
    connect(this, &Tfrm_main::stepTold, &journal, &RunJournal::stepTold);
    m_journalWindow = std::make_unique<Tfrm_yxjl>(journal, automation.studyReport());
    connect(m_tray, &TrayIcon::journalRequested, m_journalWindow.get(), &Tfrm_yxjl::open);
    connect(statusLine(), &StatusLine::lineDoubleClicked, m_journalWindow.get(), &Tfrm_yxjl::open);
    m_handOffNotice = new HandOffNotice(automation.handOff(), *m_tray, this);
    m_resumeNotice = new ResumeNotice(automation.runResume(), m_ui.pgc1, this);
    if (m_dbase && m_pubdata) {
        m_studyQueue = &automation.studyQueue();
        m_queueDialog = new QueueDialog(*m_dbase, m_pubdata->studyState(), this);
        connect(m_ui.Btn_pdgj, &QPushButton::clicked, this, &Tfrm_main::Btn_pdgjClick);
        connect(m_tray, &TrayIcon::queueRequested, this, &Tfrm_main::Btn_pdgjClick);
    }
}

void Tfrm_main::setStudentDialogs(QDialog *students, QDialog *login)
{
    m_studentsDialog = students;
    m_loginDialog = login;
}

// --- Start-up -------------------------------------------------------------------------------

void Tfrm_main::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_formShown)
        return;
    m_formShown = true;
    // Runs from the event loop, so that ending the program after the start-up message works.
    QMetaObject::invokeMethod(this, &Tfrm_main::FormShow, Qt::QueuedConnection);
}

void Tfrm_main::FormShow()
{
    StartupTrace::mark("first show handled");
    setWindowTitle(windowTitle() + QStringLiteral(" (") + kCaptionSuffix + QLatin1Char(')'));
    if (m_pubdata)
        m_pubdata->InitPubData();
    if (!m_dbase || !m_dbase->readSoftFlag()) {
        MessageBoxes::plain(this, QStringLiteral("读取数据库出错，请查看软件包是否全部解压。"));
        Q_EMIT startupFailed();
        return;
    }
    softFormShow();
}

void Tfrm_main::softFormShow()
{
    if (m_dbase)
        m_dbase->readMainURL(m_homeUrl);
    m_ui.lbledit_url->setText(m_homeUrl);
    WebView *view = activeView();
    if (view && view->locationUrl() != m_homeUrl)
        view->load(QUrl::fromUserInput(m_homeUrl));
    StartupTrace::mark("home page asked for");
    Q_EMIT startedUp();
    StartupTrace::mark("started up");
}

// --- Tab pages ------------------------------------------------------------------------------

void Tfrm_main::placeCloseButton()
{
    m_ui.closexx->move(2 * MainLayout::kTabWidth - 20, m_ui.pgc1->y());
    m_ui.closexx->raise();
}

void Tfrm_main::showCloseButton(bool shown)
{
    if (shown)
        placeCloseButton();
    m_ui.closexx->setVisible(shown);
}

bool Tfrm_main::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui.pgc1 && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeCloseButton();
    return QWidget::eventFilter(watched, event);
}

void Tfrm_main::Btn_refClick()
{
    const QString address = trimControl(m_ui.lbledit_url->text());
    if (address.isEmpty()) {
        MessageBoxes::plain(this, QStringLiteral("请输入网址！"));
        return;
    }
    m_tabs.loadActive(address);
}

void Tfrm_main::Btn_sethomeClick()
{
    const QString address = trimControl(m_ui.lbledit_url->text());
    if (address.isEmpty()) {
        MessageBoxes::plain(this, QStringLiteral("请输入网址！"));
        return;
    }
    if (!m_dbase || !m_dbase->saveMainURL(address))
        return;
    m_tabs.loadActive(address);
}

void Tfrm_main::Button10Click()
{
    if (WebView *view = activeView())
        view->forward();
}

void Tfrm_main::Button11Click()
{
    if (WebView *view = activeView())
        view->back();
}

void Tfrm_main::Button12Click()
{
    if (WebView *view = activeView())
        view->reload();
}

void Tfrm_main::Button13Click()
{
    if (WebView *view = activeView())
        view->stop();
}

bool Tfrm_main::getcurruser()
{
    // Tab page 0 holds the platform's own pages, whichever tab is in front.
    const std::optional<QString> name = m_tabs.readCurrentStudent();
    if (!name)
        return false;
    statusLine()->setNormal();
    m_ui.lbl_username->setText(*name);
    const QString text = UserTexts::currentStudent + *name;
    m_tray->setHint(text);
    statusLine()->setText(text);
    Q_EMIT stepTold(RunStep::Kind::StudentShown, text);
    return true;
}

// --- The remaining tool buttons -------------------------------------------------------------

void Tfrm_main::Btn_xygnClick()
{
    if (m_studentsDialog)
        m_studentsDialog->exec();
}

void Tfrm_main::Btn_onelogClick()
{
    if (!m_loginDialog)
        return;
    m_loginDialog->move(pos() + QPoint(100, 60));
    m_loginDialog->exec();
}

void Tfrm_main::Btn_settingsClick()
{
    // Once open, a second request (the tray while the button's dialog is up) only brings it forward.
    if (!m_settingsDialog)
        return;
    if (m_settingsDialog->isVisible()) {
        m_settingsDialog->raise();
        m_settingsDialog->activateWindow();
        return;
    }
    m_settingsDialog->exec();
}

void Tfrm_main::Btn_pdgjClick()
{
    if (!m_queueDialog || !m_studyQueue || m_queueDialog->isVisible())
        return;
    if (m_queueDialog->exec() == QDialog::Accepted)
        m_studyQueue->start(m_queueDialog->chosen(), m_queueDialog->finishAction(), m_queueDialog->minutesPerCourse());
}

void Tfrm_main::Btn_useSMClick()
{
    HelpDocument::open(m_appFolder, this);
}

void Tfrm_main::Btn_myhomeClick()
{
    m_tabs.loadActive(Settings::instance().authorHomeUrl);
}

void Tfrm_main::lbl_usernameClick()
{
    getcurruser();
}

// --- What the automation may do -------------------------------------------------------------

void Tfrm_main::setStatusText(const QString &text)
{
    statusLine()->setText(text);
}

QString Tfrm_main::statusText() const
{
    return statusLine()->text();
}

void Tfrm_main::setStatusFailed(bool failed)
{
    if (failed)
        statusLine()->setFailed();
    else
        statusLine()->setNormal();
}

void Tfrm_main::showPanel()
{
    m_ui.pnl_ts->show();
}

void Tfrm_main::hidePanel()
{
    m_ui.pnl_ts->hide();
}

bool Tfrm_main::panelVisible() const
{
    return !m_ui.pnl_ts->isHidden();
}

void Tfrm_main::setPanelCourse(const QString &name)
{
    m_ui.pnl_ts->pnl_ts_curKC->setText(name);
}

void Tfrm_main::setPanelStudent(const QString &text)
{
    m_ui.pnl_ts->setStudent(text);
}

void Tfrm_main::setbuttonok(bool enabled)
{
    m_ui.pnl4->setEnabled(enabled);
    m_ui.Pnl5->setEnabled(enabled);
}

void Tfrm_main::closeMainWindow()
{
    // Closing the main window ends the program. The application's rule of quitting when its last
    // window closes is not enough: a window the browser engine shows in that moment cancels the
    // pending quit, and the program would go on running with no window at all.
    if (close())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

// --- What the one-click login needs -------------------------------------------------------------

// A login waiting for its page ends its wait at once and leaves the page alone.
void Tfrm_main::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted() || m_closing)
        return;
    m_closing = true;
    if (m_journalWindow)
        m_journalWindow->close();
    Q_EMIT m_tabs.loginEvents().closing();
}
