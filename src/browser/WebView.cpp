#include "browser/WebView.h"

#include "browser/PaintSplitter.h"
#include "browser/WebPage.h"

#include <QQuickWindow>

WebView::WebView(QWebEngineProfile *profile, QWidget *parent)
    : QWebEngineView(parent)
    , m_page(new WebPage(profile, this))
{
    setPage(m_page);
    // The study panel floats over the page, and without a GPU the window copies the page's picture.
    if (QQuickWindow::sceneGraphBackend() == QLatin1String("software"))
        new PaintSplitter(this, "QQuickWidget");
    // Keep studying while the tab is hidden or the window sits in the tray.
    m_page->setVisible(true);
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
        ++m_loadsStarted;
        m_loading = true;
    });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool) {
        m_loading = false;
        Q_EMIT documentComplete(this);
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] { m_loading = false; });
}

WebView::~WebView()
{
    // A page with an open box is inside one of the engine's calls, which needs it until it returns:
    // the page leaves this view and goes after that call.
    if (m_page->hasOpenDialogs()) {
        m_page->setParent(nullptr);
        m_page->deleteAfterDialogs();
    }
}

void WebView::load(const QUrl &url)
{
    m_page->closeOpenDialogs();
    m_page->load(url);
}

QString WebView::locationUrl() const
{
    return m_page->url().toString();
}

QString WebView::locationName() const
{
    return m_page->title();
}

void WebView::goHome()
{
    load(QUrl(QStringLiteral("about:blank")));
}

void WebView::hideEvent(QHideEvent *event)
{
    QWebEngineView::hideEvent(event);
    // A page in a hidden tab or a window in the tray must still count as visible to the page,
    // or the platform's study clock stops.
    m_page->setVisible(true);
}
