#pragma once

#include "browser/LoadFailure.h"
#include "study/Recovery.h"
#include "study/RunStep.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <array>
#include <chrono>
#include <optional>

class HandOff;
class QTimer;
class SteadyClock;
class TabHost;
class WebPage;
struct StudyContext;

// Brings the study back when the network or the platform's server has failed a load of the pages
// the study needs: either tab page during the automatic run, tab page 1 while a course player is
// open there. The failed page is loaded again after a pause that grows with every try (from
// networkRetryFirst to networkRetryMost, counted from the start of the try before, so a try that
// hung out its load limit is followed at once), and the first load that succeeds in either tab
// ends the outage: the other failed page is tried at once, and once none is left networkBack
// has the run look at its courses. Where the system tells that the network is back, the failed
// pages are tried at once. An outage that outlasts networkHandOffAfter is handed off once; the
// tries go on. While it lasts, StudyState::networkDown is set.
class NetworkRecovery : public QObject
{
    Q_OBJECT
public:
    NetworkRecovery(const StudyContext &context, TabHost &tabs, const SteadyClock &clock, HandOff &handOff,
        QObject *parent = nullptr);
    ~NetworkRecovery() override;

    // After each panel tick: the page of tab page 1, where the tick found a player, is one.
    void panelTicked();
    // Tries the failed pages again now (the system reported the network back).
    void retryNow();

Q_SIGNALS:
    // For the journal: an outage began (NetworkDown), or ended (NetworkBack).
    void recovered(Recovery::Kind kind, const QString &text);
    // The network is back after an outage: the run is to look at its courses now.
    void networkBack();
    // A try of the failed pages during an outage (NetworkRetrying), as the status line tells it.
    void stepTold(RunStep::Kind step, const QString &text);

private:
    struct Failed {
        QPointer<WebPage> page;
        QUrl url;
    };

    int tabOf(const WebPage *page) const;
    bool watching(int tab) const;
    void noteFailure(WebPage *page, const LoadFailure &failure);
    void noteSuccess(WebPage *page);
    // Drops failures whose page has left its tab; true when one is left.
    bool anyFailedLeft();
    void scheduleRetry();
    void retry();
    void outageOver();
    void followReachability();

    const StudyContext &m_context;
    TabHost &m_tabs;
    const SteadyClock &m_clock;
    HandOff &m_handOff;
    std::array<std::optional<Failed>, 2> m_failed;
    QPointer<WebPage> m_playerPage;
    QTimer *m_retryTimer;
    QTimer *m_handOffTimer;
    std::chrono::milliseconds m_pause;
    qint64 m_downSince = -1; // on m_clock
    qint64 m_lastAttempt = -1; // on m_clock
    int m_attempts = 0;
    bool m_reachabilityFollowed = false;
};
