#include "app/TabController.h"

#include "base/TextRules.h"
#include "browser/GuardedStep.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"

#include <QUrl>

TabController::TabController(
    const Timings &timings, QTabWidget *tabs, QWebEngineProfile *profile, QWidget *dialogOwner, QObject *parent)
    : QObject(parent)
    , m_timings(timings)
    , m_tabs(tabs, profile)
    , m_pageAccess(*this, m_timings)
    , m_studentReader(m_pageAccess)
{
    // The boxes the pages raise belong to the window, where the dialog dismissal looks for them.
    m_tabs.setDialogOwner(dialogOwner);
    // Tab page 0 starts on the engine's own empty page; the home page replaces it once shown.
    WebView *first = makeTabPage();
    first->goHome();
    setActivePage(pageCount() - 1);
    connect(&m_tabs, &BrowserTabs::userChangedPage, this, [this] { guardedStep([&] { showActiveAddress(); }); });
    connect(this, &TabController::documentHandled, &m_loginEvents, [this] {
        if (m_navigationDone)
            Q_EMIT m_loginEvents.navigationDone();
    });
}

int TabController::pageCount() const
{
    return m_tabs.pageCount();
}

WebView *TabController::tabView(int i) const
{
    return m_tabs.tabView(i);
}

int TabController::activeIndex() const
{
    return m_tabs.activeIndex();
}

WebView *TabController::activeView() const
{
    return m_tabs.activeView();
}

void TabController::setActivePage(int index)
{
    m_tabs.setActivePage(index);
}

WebView *TabController::makeTabPage()
{
    WebView *view = m_tabs.addPage();
    WebPage *page = view->webPage();
    page->setNewWindowHandler([this](WebPage *requester) { return webNewWindow2(requester); });
    connect(page, &WebPage::beforeNavigate, this, &TabController::webBeforeNavigate2);
    // Queued: the handler talks to the page and waits for its answers; it runs after the engine
    // has finished the task that reported the load, not inside it.
    connect(view, &WebView::documentComplete, this, &TabController::webDocumentComplete, Qt::QueuedConnection);
    connect(
        view, &WebView::documentComplete, this,
        [this](WebView *done) {
            for (int i = 0; i < pageCount(); ++i) {
                if (tabView(i) == done)
                    Q_EMIT pageLoaded(i);
            }
        },
        Qt::QueuedConnection);
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this, page] { pageCloseRequested(page); });
    // Each tab's caption follows its own page, also while the other tab is in front: a page that
    // the platform sends elsewhere behind the player (its login page after the session ended)
    // must not keep the caption of the page it left.
    connect(page, &QWebEnginePage::titleChanged, this, [this, view] { followTitle(view); });
    return view;
}

void TabController::followTitle(WebView *view)
{
    for (int i = 0; i < pageCount(); ++i) {
        if (tabView(i) == view)
            m_tabs.setCaption(i, dealTitle(view->locationName()));
    }
}

void TabController::showActiveAddress()
{
    if (WebView *view = activeView())
        Q_EMIT addressChanged(view->locationUrl());
}

QWebEnginePage *TabController::addIEPage()
{
    WebView *view = makeTabPage();
    // The engine gives a page it opens as a new window the focus, and with it would make the
    // window the active one, over whatever window of the program the person has in front. A view
    // that is not enabled is not given the focus; it takes input once its first page is there.
    view->setEnabled(false);
    connect(
        view, &QWebEngineView::loadFinished, view, [view] { view->setEnabled(true); }, Qt::SingleShotConnection);
    setActivePage(pageCount() - 1);
    return view->webPage();
}

QWebEnginePage *TabController::webNewWindow2(WebPage *)
{
    QWebEnginePage *target = nullptr;
    guardedStep([&] {
        if (pageCount() == 2) {
            setActivePage(1);
            pgc1Close();
            setActivePage(0);
        }
        target = addIEPage();
        if (pageCount() >= 2)
            Q_EMIT secondPageChanged(true);
    });
    return target;
}

void TabController::webBeforeNavigate2()
{
    guardedStep([&] {
        WebView *view = activeView();
        if (!view)
            return;
        m_tabs.setCaption(activeIndex(), dealTitle(view->locationName()));
        Q_EMIT addressChanged(view->locationUrl());
    });
}

void TabController::webDocumentComplete()
{
    guardedStep([&] {
        WebView *view = activeView();
        if (!view || !view->isComplete())
            return;
        // No document yet, or one of another kind (plain text, an image): nothing changes.
        if (m_pageAccess.TabDocument(activeIndex()).isNull())
            return;
        view = activeView(); // the wait may have changed the tabs
        if (!view)
            return;
        m_tabs.setCaption(activeIndex(), dealTitle(view->webPage()->title()));
        Q_EMIT addressChanged(view->locationUrl());
        m_navigationDone = true;
        Q_EMIT documentCompleted();
    });
    Q_EMIT documentHandled();
}

void TabController::pgc1Close()
{
    guardedStep([&] {
        if (pageCount() <= 1)
            return;
        const int i = activeIndex();
        if (i > 0) {
            m_tabs.removePage(i);
            setActivePage(i - 1);
            Q_EMIT activeSecondPageClosed();
            Q_EMIT secondPageChanged(false);
        }
        showActiveAddress();
    });
}

void TabController::closeSecondPage()
{
    if (pageCount() <= 1)
        return;
    removeSecondPage(1);
}

void TabController::closePageAt(int index)
{
    if (pageCount() != 2 || index < 1)
        return;
    removeSecondPage(index);
}

void TabController::removeSecondPage(int index)
{
    guardedStep([&] {
        m_tabs.removePage(index);
        setActivePage(index - 1);
    });
    Q_EMIT secondPageChanged(false);
    guardedStep([&] { showActiveAddress(); });
}

// A page asking to close its own window: the browser of the tab in front stays; tab page 1 in the
// background is closed.
void TabController::pageCloseRequested(WebPage *page)
{
    const bool second = pageCount() == 2 && tabView(1) && tabView(1)->webPage() == page;
    const int active = activeIndex();
    if (!(tabView(active) && tabView(active)->webPage() == page) && second) {
        m_tabs.removePage(1);
        setActivePage(0);
        Q_EMIT secondPageChanged(false);
    }
    if (second)
        Q_EMIT secondPageCloseRequested();
}

void TabController::reloadPage(int i)
{
    if (WebView *view = tabView(i))
        view->reload();
}

void TabController::navigatePage(int i, const QString &address)
{
    if (WebView *view = tabView(i))
        view->load(QUrl::fromUserInput(address));
}

void TabController::stopPage(int i)
{
    if (WebView *view = tabView(i))
        view->stop();
}

QString TabController::pageLocation(int i) const
{
    WebView *view = tabView(i);
    return view ? view->locationUrl() : QString();
}

void TabController::loadActive(const QString &address)
{
    navigatePage(activeIndex(), address);
}
