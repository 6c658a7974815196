#include "app/MainWindow.h"

#include "accounts/StudentDialog.h"
#include "app/AnchoredPanel.h"
#include "app/AutomationRoot.h"
#include "app/ClickWatch.h"
#include "app/HandOffNotice.h"
#include "app/HelpDocument.h"
#include "app/JournalWindow.h"
#include "app/ProgramIcon.h"
#include "app/StatusLine.h"
#include "app/TrayIcon.h"
#include "base/Settings.h"
#include "base/TextRules.h"
#include "base/UserTexts.h"
#include "browser/GuardedStep.h"
#include "browser/MessageBoxes.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"
#include "courses/CourseRun.h"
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
    , m_tabs(m_ui.pgc1, profile)
    , m_pageAccess(*this, m_timings)
    , m_studentReader(m_pageAccess)
    , m_tray(new TrayIcon(this))
{
    setObjectName(QStringLiteral("frm_main"));
    setWindowTitle(MessageBoxes::programTitle());
    setWindowIcon(ProgramIcon::icon());
    resize(874, 466);
    move(286, 143);

    // The boxes the pages raise belong to this window, where the dialog dismissal looks for them.
    m_tabs.setDialogOwner(this);
    // FormCreate: tab page 0 on the engine's own empty page; homeUrl replaces it once shown.
    WebView *first = makeTabPage();
    first->goHome();
    setActivePage(pageCount() - 1);
    m_ui.pgc1->installEventFilter(this);
    placeCloseButton();
    m_ui.closexx->hide();
    m_appFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');

    connect(m_ui.lbledit_url, &QLineEdit::returnPressed, this, &Tfrm_main::Btn_refClick);
    connect(m_ui.Btn_ref, &QPushButton::clicked, this, &Tfrm_main::Btn_refClick);
    connect(m_ui.Btn_sethome, &QPushButton::clicked, this, &Tfrm_main::Btn_sethomeClick);
    connect(m_ui.Button10, &QPushButton::clicked, this, &Tfrm_main::Button10Click);
    connect(m_ui.Button11, &QPushButton::clicked, this, &Tfrm_main::Button11Click);
    connect(m_ui.Button12, &QPushButton::clicked, this, &Tfrm_main::Button12Click);
    connect(m_ui.Button13, &QPushButton::clicked, this, &Tfrm_main::Button13Click);
    connect(m_ui.closexx, &QPushButton::clicked, this, &Tfrm_main::closexxClick);
    connect(&m_tabs, &BrowserTabs::userChangedPage, this, &Tfrm_main::pgc1Change);
    connect(m_ui.pgc1->tabBar(), &QTabBar::tabBarDoubleClicked, this, &Tfrm_main::pgc1DoubleClick);
    connect(this, &Tfrm_main::documentHandled, &m_loginEvents, [this] {
        if (m_navigationDone)
            Q_EMIT m_loginEvents.navigationDone();
    });

    connect(m_ui.Btn_xygn, &QPushButton::clicked, this, &Tfrm_main::Btn_xygnClick);
    connect(m_ui.Btn_onelog, &QPushButton::clicked, this, &Tfrm_main::Btn_onelogClick);
    connect(m_ui.Btn_useSM, &QPushButton::clicked, this, &Tfrm_main::Btn_useSMClick);
    connect(m_ui.Btn_myhome, &QPushButton::clicked, this, &Tfrm_main::Btn_myhomeClick);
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
    connect(statusLine(), &StatusLine::textWritten, &journal, &RunJournal::recordStatus);
    m_journalWindow = std::make_unique<Tfrm_yxjl>(journal, automation.studyReport());
    connect(m_tray, &TrayIcon::journalRequested, m_journalWindow.get(), &Tfrm_yxjl::open);
    connect(statusLine(), &StatusLine::lineDoubleClicked, m_journalWindow.get(), &Tfrm_yxjl::open);
    m_handOffNotice = new HandOffNotice(automation.handOff(), *m_tray, this);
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
}

// --- Tab pages ------------------------------------------------------------------------------

int Tfrm_main::pageCount() const
{
    return m_tabs.pageCount();
}

WebView *Tfrm_main::tabView(int i) const
{
    return m_tabs.tabView(i);
}

int Tfrm_main::activePageIndex() const
{
    return m_tabs.activeIndex();
}

WebView *Tfrm_main::activeView() const
{
    return m_tabs.activeView();
}

void Tfrm_main::setActivePage(int index)
{
    m_tabs.setActivePage(index);
}

WebView *Tfrm_main::makeTabPage()
{
    WebView *view = m_tabs.addPage();
    WebPage *page = view->webPage();
    page->setNewWindowHandler([this](WebPage *requester) { return webNewWindow2(requester); });
    connect(page, &WebPage::beforeNavigate, this, &Tfrm_main::webBeforeNavigate2);
    // Queued: the handler talks to the page and waits for its answers; it runs after the engine
    // has finished the task that reported the load, not inside it.
    connect(view, &WebView::documentComplete, this, &Tfrm_main::webDocumentComplete, Qt::QueuedConnection);
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this, page] { pageCloseRequested(page); });
    // Each tab's caption follows its own page, also while the other tab is in front: a page that
    // the platform sends elsewhere behind the player (its login page after the session ended)
    // must not keep the caption of the page it left.
    connect(page, &QWebEnginePage::titleChanged, this, [this, view] { followTitle(view); });
    return view;
}

void Tfrm_main::followTitle(WebView *view)
{
    for (int i = 0; i < pageCount(); ++i) {
        if (tabView(i) == view)
            m_ui.pgc1->setTabText(i, dealTitle(view->locationName()));
    }
}

void Tfrm_main::removePage(int index)
{
    m_tabs.removePage(index);
}

void Tfrm_main::placeCloseButton()
{
    m_ui.closexx->move(2 * MainLayout::kTabWidth - 20, m_ui.pgc1->y());
    m_ui.closexx->raise();
}

bool Tfrm_main::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui.pgc1 && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeCloseButton();
    return QWidget::eventFilter(watched, event);
}

void Tfrm_main::setAddressFromActive()
{
    if (WebView *view = activeView())
        m_ui.lbledit_url->setText(view->locationUrl());
}

QWebEnginePage *Tfrm_main::addIEPage()
{
    WebView *view = makeTabPage();
    setActivePage(pageCount() - 1);
    return view->webPage();
}

QWebEnginePage *Tfrm_main::webNewWindow2(WebPage *)
{
    QWebEnginePage *target = nullptr;
    guardedStep([&] {
        if (pageCount() == 2) {
            setActivePage(1);
            pgc1Close();
            setActivePage(0);
        }
        target = addIEPage();
        if (pageCount() >= 2) {
            placeCloseButton();
            m_ui.closexx->show();
        }
    });
    return target;
}

void Tfrm_main::webBeforeNavigate2()
{
    guardedStep([&] {
        WebView *view = activeView();
        if (!view)
            return;
        m_ui.pgc1->setTabText(activePageIndex(), dealTitle(view->locationName()));
        m_ui.lbledit_url->setText(view->locationUrl());
    });
}

void Tfrm_main::webDocumentComplete()
{
    guardedStep([&] {
        WebView *view = activeView();
        if (!view || !view->isComplete())
            return;
        // No document yet, or one of another kind (plain text, an image): nothing changes.
        if (m_pageAccess.TabDocument(activePageIndex()).isNull())
            return;
        view = activeView(); // the wait may have changed the tabs
        if (!view)
            return;
        m_ui.pgc1->setTabText(activePageIndex(), dealTitle(view->webPage()->title()));
        m_ui.lbledit_url->setText(view->locationUrl());
        m_navigationDone = true;
        getcurruser();
    });
    Q_EMIT documentHandled();
}

void Tfrm_main::pgc1Change()
{
    guardedStep([&] { setAddressFromActive(); });
}

void Tfrm_main::pgc1Close()
{
    guardedStep([&] {
        if (pageCount() <= 1)
            return;
        const int i = activePageIndex();
        if (i > 0) {
            removePage(i);
            setActivePage(i - 1);
            statusLine()->setNormal();
            statusLine()->setText(QString());
            m_ui.closexx->hide();
        }
        setAddressFromActive();
    });
}

void Tfrm_main::closexxClick()
{
    if (pageCount() <= 1)
        return;
    guardedStep([&] {
        removePage(1);
        setActivePage(0);
    });
    m_ui.closexx->hide();
    guardedStep([&] { setAddressFromActive(); });
}

void Tfrm_main::pgc1DoubleClick(int index)
{
    if (pageCount() != 2 || index < 1)
        return;
    guardedStep([&] {
        removePage(index);
        setActivePage(index - 1);
        m_ui.closexx->hide();
        setAddressFromActive();
    });
}

// A page asking to close its own window: the browser of the tab in front stays; tab page 1 in the
// background is closed.
void Tfrm_main::pageCloseRequested(WebPage *page)
{
    const int active = activePageIndex();
    if (tabView(active) && tabView(active)->webPage() == page)
        return;
    if (pageCount() == 2 && tabView(1) && tabView(1)->webPage() == page) {
        removePage(1);
        setActivePage(0);
        m_ui.closexx->hide();
    }
}

void Tfrm_main::Btn_refClick()
{
    const QString address = trimControl(m_ui.lbledit_url->text());
    if (address.isEmpty()) {
        MessageBoxes::plain(this, QStringLiteral("请输入网址！"));
        return;
    }
    if (WebView *view = activeView())
        view->load(QUrl::fromUserInput(address));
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
    if (WebView *view = activeView())
        view->load(QUrl::fromUserInput(address));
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
    const std::optional<QString> name = m_studentReader.readName();
    if (!name)
        return false;
    statusLine()->setNormal();
    m_ui.lbl_username->setText(*name);
    m_tray->setHint(UserTexts::currentStudent + *name);
    statusLine()->setText(UserTexts::currentStudent + *name);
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

void Tfrm_main::Btn_useSMClick()
{
    HelpDocument::open(m_appFolder);
}

void Tfrm_main::Btn_myhomeClick()
{
    if (WebView *view = activeView())
        view->load(QUrl::fromUserInput(Settings::instance().authorHomeUrl));
}

void Tfrm_main::lbl_usernameClick()
{
    getcurruser();
}

// --- What the automation may do -------------------------------------------------------------

void Tfrm_main::closeSecondPage()
{
    closexxClick();
}

void Tfrm_main::reloadPage(int i)
{
    if (WebView *view = tabView(i))
        view->reload();
}

void Tfrm_main::navigatePage(int i, const QString &address)
{
    if (WebView *view = tabView(i))
        view->load(QUrl::fromUserInput(address));
}

QString Tfrm_main::pageLocation(int i) const
{
    WebView *view = tabView(i);
    return view ? view->locationUrl() : QString();
}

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

void Tfrm_main::stopPage(int i)
{
    if (WebView *view = tabView(i))
        view->stop();
}

// A login waiting for its page ends its wait at once and leaves the page alone.
void Tfrm_main::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted() || m_closing)
        return;
    m_closing = true;
    if (m_journalWindow)
        m_journalWindow->close();
    Q_EMIT m_loginEvents.closing();
}
