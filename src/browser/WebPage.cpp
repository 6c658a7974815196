#include "browser/WebPage.h"

WebPage::WebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::loadStarted, this, [this] { ++m_generation; });
    connect(this, &QWebEnginePage::renderProcessTerminated, this, [this] { ++m_generation; });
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
