#include "browser/WebPage.h"

WebPage::WebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    // A new load brings a new render process with it.
    connect(this, &QWebEnginePage::loadStarted, this, [this] {
        ++m_generation;
        m_renderProcessGone = false;
    });
    connect(this, &QWebEnginePage::renderProcessTerminated, this, [this] {
        ++m_generation;
        m_renderProcessGone = true;
    });
}

QWebEnginePage *WebPage::createWindow(WebWindowType)
{
    return m_newWindowHandler ? m_newWindowHandler(this) : nullptr;
}

bool WebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    Q_EMIT beforeNavigate(url, isMainFrame);
    return true;
}
