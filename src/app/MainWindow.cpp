#include "app/MainWindow.h"

#include "app/ClickWatch.h"
#include "app/HelpDocument.h"
#include "app/ProgramIcon.h"
#include "app/StatusLine.h"
#include "base/Settings.h"
#include "base/StartupTrace.h"
#include "base/TextRules.h"
#include "browser/MessageBoxes.h"
#include "browser/WebView.h"
#include "store/Dbase.h"
#include "store/Pubdata.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Shown after the program's name in the caption once the window is first shown.
const QString kCaptionSuffix = QStringLiteral("Linux版");

MainLayout builtLayout(QWidget *window)
{
    // Lets the initialiser list fill m_ui in one step, before m_tabs is constructed with its pgc1.
    // The returned copy holds only pointers; the widgets belong to the window.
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
    auto *labelClicks = new ClickWatch(this);
    labelClicks->watch(m_ui.Label2);
    labelClicks->watch(m_ui.lbl_username);
    connect(labelClicks, &ClickWatch::clicked, this, &Tfrm_main::studentNameClicked);
}

// The tab pages go with m_tabs, before the widgets and before the profile, which outlives this window.
Tfrm_main::~Tfrm_main() = default;

// Keeps plain pointers without owning them. Either may be null; the start-up and home page code
// checks before use.
void Tfrm_main::setModules(Tdm_Dbase *dbase, Tdm_Pubdata *pubdata)
{
    m_dbase = dbase;
    m_pubdata = pubdata;
}

void Tfrm_main::setStudentDialogs(QDialog *students, QDialog *login)
{
    // Held as QPointer, which turns null when a dialog is destroyed; the click handlers' null
    // checks rely on that.
    m_studentsDialog = students;
    m_loginDialog = login;
}

// --- Start-up -------------------------------------------------------------------------------

void Tfrm_main::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window gets a show event each time it is shown again, but start-up may run only once. The
    // flag is set before the call is queued, so formShown() is already true while FormShow is
    // still waiting.
    if (m_formShown)
        return;
    m_formShown = true;
    // Runs from the event loop, so that ending the program after the start-up message works.
    QMetaObject::invokeMethod(this, &Tfrm_main::FormShow, Qt::QueuedConnection);
}

void Tfrm_main::FormShow()
{
    StartupTrace::mark("first show handled");
    m_captionComplete = true;
    showCaption();
    if (m_pubdata)
        m_pubdata->InitPubData();
    if (!m_dbase || !m_dbase->readSoftFlag()) {
        MessageBoxes::plain(this, QStringLiteral("读取数据库出错，请查看软件包是否全部解压。"));
        Q_EMIT startupFailed();
        return;
    }
    softFormShow();
}

void Tfrm_main::setCaptionNote(const QString &note)
{
    m_captionNote = note;
    showCaption();
}

void Tfrm_main::showCaption()
{
    QString caption = MessageBoxes::programTitle();
    if (m_captionComplete)
        caption += QStringLiteral(" (") + kCaptionSuffix + QLatin1Char(')');
    if (!m_captionNote.isEmpty())
        caption += QStringLiteral("  ") + m_captionNote;
    setWindowTitle(caption);
}

void Tfrm_main::softFormShow()
{
    if (m_dbase)
        m_dbase->readMainURL(m_homeUrl);
    m_ui.lbledit_url->setText(m_homeUrl);
    WebView *view = m_tabs.activeView();
    if (view && view->locationUrl() != m_homeUrl)
        view->load(QUrl::fromUserInput(m_homeUrl));
    StartupTrace::mark("home page asked for");
    Q_EMIT startedUp();
    StartupTrace::mark("started up");
}

// --- Tab pages ------------------------------------------------------------------------------

void Tfrm_main::placeCloseButton()
{
    // Two headers end at 2 * 240 = 480, so the 19-pixel button starts at 460 and leaves one pixel
    // free at the end of the second. The raise keeps it above pgc1, its sibling.
    m_ui.closexx->move(2 * MainLayout::kTabWidth - 20, m_ui.pgc1->y());
    m_ui.closexx->raise();
}

void Tfrm_main::showCloseButton(bool shown)
{
    // Moved before it becomes visible, so it does not appear in an old place first.
    if (shown)
        placeCloseButton();
    m_ui.closexx->setVisible(shown);
}

bool Tfrm_main::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui.pgc1 && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeCloseButton();
    // The event is only observed, not consumed, so pgc1 still handles its own move or resize.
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
    // Stores first and loads second: if the address cannot be saved, the page stays as it is.
    if (!m_dbase || !m_dbase->saveMainURL(address))
        return;
    m_tabs.loadActive(address);
}

void Tfrm_main::Button10Click()
{
    if (WebView *view = m_tabs.activeView())
        view->forward();
}

void Tfrm_main::Button11Click()
{
    if (WebView *view = m_tabs.activeView())
        view->back();
}

void Tfrm_main::Button12Click()
{
    if (WebView *view = m_tabs.activeView())
        view->reload();
}

void Tfrm_main::Button13Click()
{
    if (WebView *view = m_tabs.activeView())
        view->stop();
}

void Tfrm_main::showStudent(const QString &name)
{
    m_ui.lbl_username->setText(name);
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
    // Centred over the window, or over the screen while the window is not shown (the tray).
    m_loginDialog->adjustSize();
    const QRect over
        = isVisible() && !isMinimized() ? frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (over.isValid()) {
        QRect placed(QPoint(), m_loginDialog->frameGeometry().size());
        placed.moveCenter(over.center());
        m_loginDialog->move(placed.topLeft());
    }
    m_loginDialog->exec();
}

void Tfrm_main::Btn_settingsClick()
{
    // Once open, a second request (the tray while the button's dialog is up) only brings it forward.
    if (!m_settingsDialog)
        return;
    if (m_settingsDialog->isVisible()) {
        // A dialog already inside exec() must not enter it again. raise puts it on top,
        // activateWindow gives it the keyboard.
        m_settingsDialog->raise();
        m_settingsDialog->activateWindow();
        return;
    }
    m_settingsDialog->exec();
}

void Tfrm_main::Btn_useSMClick()
{
    HelpDocument::open(m_appFolder, this);
}

void Tfrm_main::Btn_myhomeClick()
{
    // Read from the settings at each click, so a changed value counts without reconnecting
    // anything.
    m_tabs.loadActive(Settings::instance().authorHomeUrl);
}

// Told once, when the close is taken: a login waiting for its page ends its wait at once.
void Tfrm_main::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted() || m_closing)
        return;
    m_closing = true;
    Q_EMIT closing();
}
