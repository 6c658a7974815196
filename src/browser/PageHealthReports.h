#pragma once

#include <QObject>
#include <QWebEnginePage>

class WebPage;

// Where every page of the program reports how it answers: a round trip of the page-access layer
// that got its answer or ran out of time, and the end of a render process. A watchdog listens
// here once instead of following each tab page as pages come and go.
class PageHealthReports : public QObject
{
    Q_OBJECT
public:
    static PageHealthReports &instance();

Q_SIGNALS:
    void answered(WebPage *page);
    // The page's document was still there but gave no answer within the page-script limit.
    void timedOut(WebPage *page);
    void renderProcessEnded(WebPage *page, QWebEnginePage::RenderProcessTerminationStatus status);

private:
    PageHealthReports() = default;
};
