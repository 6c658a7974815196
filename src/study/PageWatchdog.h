#pragma once

#include "study/Recovery.h"

#include <QObject>
#include <QPointer>
#include <QWebEnginePage>

#include <array>

class QTimer;
class SteadyClock;
class TabHost;
class WebPage;
struct StudyContext;

// Keeps the pages of both tabs alive while the automatic run is active or a course player is open
// in tab page 1. A render process that dies is noticed at once and its page reloaded; one that
// stops answering (an operation timed out, and a last look straight after got no answer either)
// is ended and its page reloaded. A tab is reloaded at most once per
// recovery spacing, measured on the steady clock it is given: a page that fails again sooner
// waits out the rest of it dead.
class PageWatchdog : public QObject
{
    Q_OBJECT
public:
    PageWatchdog(const StudyContext &context, TabHost &tabs, const SteadyClock &clock, QObject *parent = nullptr);

    // After each panel tick: the page of tab page 1, where the tick found a player, is one.
    void panelTicked();

Q_SIGNALS:
    // A page has been loaded again: HungPlayer, DeadPlayer, HungFirstPage or DeadFirstPage.
    void recovered(Recovery::Kind kind, const QString &text);

private:
    struct TabWatch {
        QTimer *hangTimer = nullptr;
        QPointer<WebPage> silentPage; // timed out, and no answer since
        QPointer<WebPage> endedByUs; // its render process was ended here for not answering
        QTimer *reloadTimer = nullptr; // a reload held back by the spacing
        QPointer<WebPage> deadPage; // waiting for that reload
        QString deadText;
        Recovery::Kind deadKind = Recovery::Kind::DeadPlayer;
        qint64 lastReload = -1; // on m_clock, which never reads below 0
    };

    bool watching() const;
    int tabOf(const WebPage *page) const;
    void noteTimeout(WebPage *page);
    void noteAnswer(WebPage *page);
    void hangIntervalOver(int tab);
    void endRenderProcess(int tab, WebPage *page);
    void noteProcessEnd(WebPage *page, QWebEnginePage::RenderProcessTerminationStatus status);
    void reloadWhenAllowed(int tab);
    // The reload of a page whose render process ended, as a tick of the sequencer.
    void reloadNow(int tab);
    void reloadTab(int tab);

    const StudyContext &m_context;
    TabHost &m_tabs;
    std::array<TabWatch, 2> m_watch;
    QPointer<WebPage> m_playerPage;
    const SteadyClock &m_clock;
};
