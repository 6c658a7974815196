#include "PageWaits.h"

#include "browser/WebView.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

bool waitForPage(WebView *view, const QUrl &url, int timeoutMs)
{
    QPointer<WebView> guard(view);
    auto arrived = [&] { return guard && guard->url() == url && guard->isComplete(); };
    if (arrived())
        return true;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(view, &WebView::documentComplete, &loop, [&] {
        if (arrived())
            loop.quit();
    });
    QObject::connect(view, &QObject::destroyed, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    loop.exec();
    return arrived();
}
