#include "app/MainWindow.h"

#include "app/MessageBoxes.h"
#include "app/StatusLine.h"
#include "browser/TextRules.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"
#include "store/Dbase.h"
#include "store/Pubdata.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

// Shown after the program's name in the caption once the window is first shown.
const QString kCaptionSuffix = QStringLiteral("Linux版");

QTimer *makeTimer(QObject *owner, const char *name, Timings::ms interval, bool running)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(interval);
    if (running)
        timer->start();
    return timer;
}

// Steps that the handlers may abandon: an error skips the rest of the handler and is dropped.
template<typename Step>
void ignoringErrors(Step &&step)
{
    try {
        step();
    } catch (const std::exception &) {
    }
}

} // namespace

Tfrm_main::Tfrm_main(const Timings &timings, QWebEngineProfile *profile, QWidget *parent)
    : QWidget(parent)
    , m_timings(timings)
    , m_profile(profile)
    , m_pageAccess(*this, m_timings)
{
    setObjectName(QStringLiteral("frm_main"));
    setWindowTitle(MessageBoxes::programTitle());
    resize(874, 466);
    move(286, 143);
    m_ui.build(this);

    // FormCreate: tab page 0 on the engine's own empty page; homeUrl replaces it once shown.
    WebView *first = makeTabPage();
    first->goHome();
    setActivePage(pageCount() - 1);
    m_ui.pgc1->installEventFilter(this);
    placeCloseButton();
    m_ui.closexx->hide();
    m_appFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');

    m_QDTimer = makeTimer(this, "QDTimer", m_timings.dialogTimer, true);
    m_TSTimer = makeTimer(this, "TSTimer", m_timings.panelTimer, true);
    m_GXTimer = makeTimer(this, "GXTimer", m_timings.saveTimer, true);
    m_fzjTimer = makeTimer(this, "fzjTimer", m_timings.keepAliveTimer, true);
    m_fkTimer = makeTimer(this, "fkTimer", m_timings.courseRunTimer, false);

    connect(m_ui.lbledit_url, &QLineEdit::returnPressed, this, &Tfrm_main::Btn_refClick);
    connect(m_ui.Btn_ref, &QPushButton::clicked, this, &Tfrm_main::Btn_refClick);
    connect(m_ui.Btn_sethome, &QPushButton::clicked, this, &Tfrm_main::Btn_sethomeClick);
    connect(m_ui.Button10, &QPushButton::clicked, this, &Tfrm_main::Button10Click);
    connect(m_ui.Button11, &QPushButton::clicked, this, &Tfrm_main::Button11Click);
    connect(m_ui.Button12, &QPushButton::clicked, this, &Tfrm_main::Button12Click);
    connect(m_ui.Button13, &QPushButton::clicked, this, &Tfrm_main::Button13Click);
    connect(m_ui.closexx, &QPushButton::clicked, this, &Tfrm_main::closexxClick);
    connect(m_ui.pgc1, &QTabWidget::currentChanged, this, [this] {
        if (!m_changingTab)
            pgc1Change();
    });
    connect(m_ui.pgc1->tabBar(), &QTabBar::tabBarDoubleClicked, this, &Tfrm_main::pgc1DoubleClick);
}

Tfrm_main::~Tfrm_main()
{
    // The views go before the profile their pages belong to, which outlives this window.
    while (m_ui.pgc1->count() > 0) {
        QWidget *page = m_ui.pgc1->widget(0);
        m_ui.pgc1->removeTab(0);
        delete page;
    }
}

void Tfrm_main::setModules(Tdm_Dbase *dbase, Tdm_Pubdata *pubdata)
{
    m_dbase = dbase;
    m_pubdata = pubdata;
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
    return m_ui.pgc1->count();
}

WebView *Tfrm_main::tabView(int i) const
{
    if (i < 0 || i >= pageCount())
        return nullptr;
    return m_ui.pgc1->widget(i)->findChild<WebView *>(QString(), Qt::FindDirectChildrenOnly);
}

int Tfrm_main::activePageIndex() const
{
    return m_ui.pgc1->currentIndex();
}

WebView *Tfrm_main::activeView() const
{
    return tabView(activePageIndex());
}

void Tfrm_main::setActivePage(int index)
{
    const bool wasChanging = std::exchange(m_changingTab, true);
    m_ui.pgc1->setCurrentIndex(index);
    m_changingTab = wasChanging;
}

// Every tab page is the same: one page holding one browser that fills it.
WebView *Tfrm_main::makeTabPage()
{
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TabSheet%1").arg(pageCount()));
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new WebView(m_profile, sheet);
    layout->addWidget(view);
    WebPage *page = view->webPage();
    page->setNewWindowHandler([this](WebPage *requester) { return webNewWindow2(requester); });
    connect(page, &WebPage::beforeNavigate, this, &Tfrm_main::webBeforeNavigate2);
    // Queued: the handler talks to the page and waits for its answers; it runs after the engine
    // has finished the task that reported the load, not inside it.
    connect(view, &WebView::documentComplete, this, &Tfrm_main::webDocumentComplete, Qt::QueuedConnection);
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this, page] { pageCloseRequested(page); });
    const bool wasChanging = std::exchange(m_changingTab, true);
    m_ui.pgc1->addTab(sheet, QString());
    m_changingTab = wasChanging;
    return view;
}

// Removes a tab page from the set at once; the page and its browser are destroyed only once the
// event being handled has returned, since the request may have come from that very browser.
void Tfrm_main::removePage(int index)
{
    QWidget *sheet = m_ui.pgc1->widget(index);
    const bool wasChanging = std::exchange(m_changingTab, true);
    m_ui.pgc1->removeTab(index);
    m_changingTab = wasChanging;
    if (!sheet)
        return;
    sheet->hide();
    sheet->setParent(nullptr);
    sheet->deleteLater();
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
    ignoringErrors([&] {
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
    ignoringErrors([&] {
        WebView *view = activeView();
        if (!view)
            return;
        m_ui.pgc1->setTabText(activePageIndex(), dealTitle(view->locationName()));
        m_ui.lbledit_url->setText(view->locationUrl());
    });
}

void Tfrm_main::webDocumentComplete()
{
    ignoringErrors([&] {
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
}

void Tfrm_main::pgc1Change()
{
    ignoringErrors([&] { setAddressFromActive(); });
}

void Tfrm_main::pgc1Close()
{
    ignoringErrors([&] {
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
    ignoringErrors([&] {
        removePage(1);
        setActivePage(0);
    });
    m_ui.closexx->hide();
    ignoringErrors([&] { setAddressFromActive(); });
}

void Tfrm_main::pgc1DoubleClick(int index)
{
    if (pageCount() != 2 || index < 1)
        return;
    ignoringErrors([&] {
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
    // The logged-in student is read from the platform's page once current-student detection lands.
    return false;
}
