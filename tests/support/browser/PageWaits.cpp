#include "PageWaits.h"

#include "browser/PageDialog.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>

#include <memory>

namespace {

template<typename Arrived> bool waitFor(WebView *view, Arrived arrived, int timeoutMs)
{
    if (arrived())
        return true;
    const QPointer<WebView> guard(view);
    bool seen = false;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(view, &WebView::documentComplete, &loop, [&] {
        if (arrived()) {
            seen = true;
            loop.quit();
        }
    });
    QObject::connect(view, &QObject::destroyed, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    loop.exec();
    // Seen inside a loop nested in a handler (see waitUntil), the page has arrived, even if the
    // handler has loaded another one since; a view that has gone has nothing to give the caller.
    return (seen && guard) || arrived();
}

} // namespace

bool waitForPage(WebView *view, const QUrl &url, int timeoutMs)
{
    QPointer<WebView> guard(view);
    return waitFor(
        view, [&] { return guard && guard->url() == url && guard->isComplete(); }, timeoutMs);
}

bool waitUntilComplete(WebView *view, int timeoutMs)
{
    QPointer<WebView> guard(view);
    return waitFor(
        view, [&] { return guard && guard->isComplete(); }, timeoutMs);
}

bool loadMarker(WebView *view, const QUrl &marker)
{
    view->load(marker);
    return waitForPage(view, marker);
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs, int lookMs)
{
    if (done())
        return true;
    // A look may come while one of the program's handlers waits in a loop of its own (a tick
    // waiting for a page): this loop then returns only once that handler has returned, and the
    // handler may have changed the state again meanwhile (a stall recovery that reloads the player
    // hides the study panel). The state was reached all the same, and that is the answer.
    bool seen = false;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done()) {
            seen = true;
            look.stop();
            loop.quit();
        }
    });
    limit.start(timeoutMs);
    look.start(lookMs);
    loop.exec();
    return seen || done();
}

QVariant runScript(WebView *view, const QString &script, int timeoutMs)
{
    // Shared with the engine's callback, which may come after the wait has given up.
    struct Answer {
        bool arrived = false;
        QVariant value;
        QPointer<QEventLoop> loop;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    answer->loop = &loop;
    view->page()->runJavaScript(script, [answer](const QVariant &value) {
        answer->arrived = true;
        answer->value = value;
        if (answer->loop)
            answer->loop->quit();
    });
    if (!answer->arrived) {
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(timeoutMs);
        loop.exec();
    }
    answer->loop = nullptr;
    return answer->arrived ? answer->value : QVariant(QStringLiteral("<no answer>"));
}

bool whileBoxOpen(WebView *view, const std::function<void()> &during, int timeoutMs)
{
    bool ran = false;
    QEventLoop loop;
    const QMetaObject::Connection opened
        = QObject::connect(view->webPage(), &WebPage::dialogOpened, &loop, [&](PageDialog *box) {
              // From inside the box's loop: the box holds the engine from there on.
              QTimer::singleShot(0, box, [&, box] {
                  during();
                  ran = true;
                  box->reject();
                  loop.quit();
              });
          });
    view->page()->runJavaScript(QStringLiteral("alert('已保存')"));
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    loop.exec();
    QObject::disconnect(opened);
    return ran;
}
