#pragma once

#include "browser/LoadFailure.h"

#include <QObject>
#include <QUrl>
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
    // The document at url raised boxes faster than they were answered: it gets no more of them.
    void boxesStopped(WebPage *page, const QUrl &url);
    // A load of the page's main document brought no document (see LoadFailure), or brought one:
    // the platform's page or the server's own, not the engine's error page.
    void loadFailed(WebPage *page, const LoadFailure &failure);
    void loadSucceeded(WebPage *page);

private:
    PageHealthReports() = default;
};
