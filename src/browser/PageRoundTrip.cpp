#include "browser/PageRoundTrip.h"

#include "browser/PageHealthReports.h"
#include "browser/PageLeftError.h"
#include "browser/WebPage.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEngineScript>

#include <memory>

namespace {

// Shared with the engine's callback, which may arrive after the wait has given up (time limit,
// page gone) or never; it must then find nothing to write to but this.
struct Answer {
    bool arrived = false;
    QVariant value;
    QPointer<QEventLoop> loop;
};

} // namespace

QVariant PageRoundTrip::run(WebPage *page, quint64 generation, const QString &script, std::chrono::milliseconds limit)
{
    if (!page)
        throw PageError(QStringLiteral("the page is gone"));
    if (page->generation() != generation)
        throw PageError(QStringLiteral("stale handle: the page has loaded another document"));
    if (page->isRenderProcessGone())
        throw PageError(QStringLiteral("the page has lost its render process and not loaded again since"));

    // A step that runs while a page's box is open (a timer firing inside the box) would wait its
    // whole limit and keep the box from closing after it is answered: it fails at once instead.
    if (WebPage::engineHeldByBox())
        throw PageError(QStringLiteral("a page's box holds the engine"));

    QPointer<WebPage> guard(page);
    QEventLoop loop;
    auto answer = std::make_shared<Answer>();
    answer->loop = &loop;

    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(page, &QObject::destroyed, &loop, &QEventLoop::quit);
    bool loadStarted = false;
    bool renderProcessLost = false;
    QObject::connect(page, &QWebEnginePage::loadStarted, &loop, [&] {
        loadStarted = true;
        loop.quit();
    });
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, &loop, [&] {
        renderProcessLost = true;
        loop.quit();
    });

    ++s_sent;
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer](const QVariant &value) {
        answer->arrived = true;
        answer->value = value;
        if (answer->loop)
            answer->loop->quit();
    });
    if (!answer->arrived) {
        timer.start(limit);
        loop.exec();
    }
    answer->loop = nullptr;

    if (!guard)
        throw PageError(QStringLiteral("the page was closed during the wait"));
    if (guard->generation() != generation) {
        // Nothing but the load stood in the answer's way: the caller may take it as the script's
        // own doing (a click on a link).
        if (loadStarted && !renderProcessLost)
            throw PageLeftError(QStringLiteral("the page started a new load during the wait"));
        throw PageError(QStringLiteral("the page started a new load or lost its render process during the wait"));
    }
    if (!answer->arrived) {
        Q_EMIT PageHealthReports::instance().timedOut(guard);
        throw PageError(QStringLiteral("the page did not answer in time"));
    }
    Q_EMIT PageHealthReports::instance().answered(guard);
    return answer->value;
}
