#include "browser/BrowserTabs.h"

#include "browser/WebPage.h"
#include "browser/WebView.h"
#include "browser/WindowSight.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

BrowserTabs::BrowserTabs(QTabWidget *tabs, QWebEngineProfile *profile, QObject *parent)
    : QObject(parent)
    , m_tabs(tabs)
    , m_sight(new WindowSight(tabs->window(), this))
    , m_profile(profile)
{
    connect(m_sight, &WindowSight::seenChanged, this, &BrowserTabs::showBrowsers);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        if (!m_changing)
            Q_EMIT userChangedPage();
    });
}

BrowserTabs::~BrowserTabs()
{
    // Pages go before the profile, which outlives this object: those still in the set and those
    // removed but not yet destroyed because no event loop ran since.
    m_changing = true;
    for (const QPointer<QWidget> &sheet : std::as_const(m_retiring))
        delete sheet.data();
    m_retiring.clear();
    if (!m_tabs)
        return;
    while (m_tabs->count() > 0) {
        QWidget *sheet = m_tabs->widget(0);
        m_tabs->removeTab(0);
        delete sheet;
    }
}

int BrowserTabs::pageCount() const
{
    return m_tabs->count();
}

WebView *BrowserTabs::tabView(int i) const
{
    if (i < 0 || i >= pageCount())
        return nullptr;
    return m_tabs->widget(i)->findChild<WebView *>(QString(), Qt::FindDirectChildrenOnly);
}

int BrowserTabs::activeIndex() const
{
    return m_tabs->currentIndex();
}

WebView *BrowserTabs::activeView() const
{
    return tabView(activeIndex());
}

void BrowserTabs::setActivePage(int index)
{
    const bool was = std::exchange(m_changing, true);
    m_tabs->setCurrentIndex(index);
    m_changing = was;
}

WebView *BrowserTabs::addPage()
{
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TabSheet%1").arg(pageCount()));
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new WebView(m_profile, sheet);
    connect(view, &WebView::documentComplete, this, &BrowserTabs::hideIfUnseen);
    view->webPage()->setDialogOwner(m_dialogOwner);
    layout->addWidget(view);
    const bool was = std::exchange(m_changing, true);
    m_tabs->addTab(sheet, QString());
    m_changing = was;
    return view;
}

void BrowserTabs::showBrowsers(bool shown)
{
    if (shown) {
        for (const QPointer<WebView> &view : std::as_const(m_hidden)) {
            if (view)
                view->show();
        }
        m_hidden.clear();
        if (m_focus && m_focus->isVisible())
            m_focus->setFocus();
        return;
    }
    QWidget *focus = m_tabs->window()->focusWidget();
    m_focus = nullptr;
    for (int i = 0; i < pageCount(); ++i) {
        WebView *view = tabView(i);
        if (focus && view->isAncestorOf(focus))
            m_focus = focus;
        hideIfUnseen(view);
    }
}

void BrowserTabs::hideIfUnseen(WebView *view)
{
    // Only a browser that has been on the screen with its document: the engine takes the page of
    // one never shown for hidden, and then the page's scripts would see it so.
    if (m_sight->isSeen() || !view->isVisible() || !view->hasDocument())
        return;
    view->hide();
    m_hidden.removeAll(nullptr);
    m_hidden.append(view);
}

void BrowserTabs::setDialogOwner(QWidget *owner)
{
    m_dialogOwner = owner;
    for (int i = 0; i < pageCount(); ++i)
        tabView(i)->webPage()->setDialogOwner(owner);
}

void BrowserTabs::removePage(int i)
{
    QWidget *sheet = m_tabs->widget(i);
    const bool was = std::exchange(m_changing, true);
    m_tabs->removeTab(i);
    m_changing = was;
    if (!sheet)
        return;
    sheet->hide();
    sheet->setParent(nullptr);
    // The request may have come from this very browser: destroy it once that event has returned.
    m_retiring.removeAll(nullptr);
    m_retiring.append(sheet);
    sheet->deleteLater();
}

void BrowserTabs::setCaption(int i, const QString &caption)
{
    m_tabs->setTabText(i, caption);
}

QString BrowserTabs::caption(int i) const
{
    return m_tabs->tabText(i);
}
