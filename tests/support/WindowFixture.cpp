/*
 * Polls a view until it shows the wanted address, fully loaded.
 */
#include "WindowFixture.h"

#include "browser/WebView.h"

#include <QTest>

bool waitForPage(WebView *view, const QUrl &url, int timeoutMs)
{
    return QTest::qWaitFor([&] { return view->url() == url && view->isComplete(); }, timeoutMs);
}
