#pragma once

#include <QUrl>
#include <QVariant>

#include <functional>

class WebView;

// Waits in an event loop (no polling: the engine's work runs on this thread and every poll
// interval would slow each of its steps) until the view has finished loading url. True once the
// load was seen finished, as for waitUntil, while the view is still there.
bool waitForPage(WebView *view, const QUrl &url, int timeoutMs = 20000);

// Waits until the view's last load has finished, whatever its address.
bool waitUntilComplete(WebView *view, int timeoutMs = 20000);

// The sync point of a check that a view started no load: loads marker in the same view and
// waits for it. A load requested earlier would have started before the marker's, so afterwards
// a spy on loadStarted that was empty before must hold exactly the marker's one start.
bool loadMarker(WebView *view, const QUrl &marker);

// Waits in an event loop until done() holds, looking again every lookMs; false at the time limit.
// For states outside the program (the simulated platform's books) that raise no signal. True once
// a look has found done() holding, also when that look ran inside a loop of one of the program's
// handlers that undid the state before the wait could return.
bool waitUntil(const std::function<bool()> &done, int timeoutMs, int lookMs = 100);

// Runs script in the view's page and waits in an event loop for its value; "<no answer>" when none
// comes within the time limit.
QVariant runScript(WebView *view, const QString &script, int timeoutMs = 10000);

// Has the view's page raise an alert and runs during() inside the box's own loop, while the box
// holds the engine, then answers the box. False when no box came within the time limit.
bool whileBoxOpen(WebView *view, const std::function<void()> &during, int timeoutMs = 10000);
