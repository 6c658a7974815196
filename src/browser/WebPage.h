#pragma once

#include <QWebEnginePage>

#include <functional>

// The page of one tab. New-window requests go to the owner's handler, which builds the page that
// receives the new window; navigation requests are reported and always accepted.
class WebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    using NewWindowHandler = std::function<QWebEnginePage *(WebPage *requester)>;

    explicit WebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    void setNewWindowHandler(NewWindowHandler handler) { m_newWindowHandler = std::move(handler); }

    // Bumped whenever the page starts a new load, loses its render process or is told to stop
    // being used; the page-access layer compares it before and after each wait.
    quint64 generation() const { return m_generation; }
    // From the loss of the render process until the next load starts. Nothing runs in the page
    // meanwhile: a script sent to it is never answered, so the page-access layer must not wait.
    bool isRenderProcessGone() const { return m_renderProcessGone; }

Q_SIGNALS:
    void beforeNavigate(const QUrl &url, bool isMainFrame);

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

private:
    NewWindowHandler m_newWindowHandler;
    quint64 m_generation = 0;
    bool m_renderProcessGone = false;
};
