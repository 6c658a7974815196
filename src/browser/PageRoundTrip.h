#pragma once

#include <QVariant>

#include <chrono>

class QString;
class WebPage;

// Runs one script in the application world of a page and waits for its answer in a local event
// loop, so that the automation can call the page synchronously. Everything else (timers, browser
// events, input) keeps running during the wait, as everywhere in this single-threaded program.
class PageRoundTrip
{
public:
    // The answer of the script. Raises PageError when the page is gone, has started a new load or
    // lost its render process since generation was taken (before or during the wait), or has not
    // answered within limit. A page without a render process raises at once, without waiting.
    static QVariant run(WebPage *page, quint64 generation, const QString &script, std::chrono::milliseconds limit);

    // How many scripts run() has sent to pages since the program started: what tells a caller
    // that something asked no page anything.
    static quint64 sent() { return s_sent; }

private:
    static inline quint64 s_sent = 0;
};
