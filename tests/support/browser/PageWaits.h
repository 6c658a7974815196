#pragma once

#include <QUrl>

class WebView;

// Waits in an event loop (no polling: the engine's work runs on this thread and every poll
// interval would slow each of its steps) until the view has finished loading url.
bool waitForPage(WebView *view, const QUrl &url, int timeoutMs = 20000);
