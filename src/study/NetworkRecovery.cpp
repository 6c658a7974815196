#include "study/NetworkRecovery.h"

#include "base/SteadyClock.h"
#include "browser/PageHealthReports.h"
#include "browser/TabHost.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"
#include "store/StudyState.h"
#include "study/HandOff.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

#include <QNetworkInformation>
#include <QTimer>

#include <algorithm>

namespace {

QString causeText(const LoadFailure &failure)
{
    QString what;
    switch (failure.cause) {
    case LoadFailure::Cause::Network:
        what = QStringLiteral("网络连接失败");
        break;
    case LoadFailure::Cause::Server:
        what = QStringLiteral("平台服务器出错");
        break;
    case LoadFailure::Cause::NoAnswer:
        what = QStringLiteral("网络长时间没有应答");
        break;
    }
    return failure.text.isEmpty() ? what : QStringLiteral("%1（%2）").arg(what, failure.text);
}

} // namespace

NetworkRecovery::NetworkRecovery(
    const StudyContext &context, TabHost &tabs, const SteadyClock &clock, HandOff &handOff, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_tabs(tabs)
    , m_clock(clock)
    , m_handOff(handOff)
    , m_retryTimer(new QTimer(this))
    , m_handOffTimer(new QTimer(this))
    , m_pause(context.timings.networkRetryFirst)
{
    m_retryTimer->setSingleShot(true);
    // The tries load pages a tick may be loading too: they come between ticks.
    connect(m_retryTimer, &QTimer::timeout, this,
        [this] { m_context.ticks->run(TickSequencer::Tick::NetworkRetry, [this] { retry(); }); });
    m_handOffTimer->setSingleShot(true);
    connect(m_handOffTimer, &QTimer::timeout, this, [this] {
        if (m_downSince < 0)
            return;
        const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(m_context.timings.networkHandOffAfter);
        m_handOff.raise(HandOff::Cause::NetworkDown,
            QStringLiteral("网络已中断%1分钟，程序仍在不断重试，恢复后自动继续学习；请检查网络连接。")
                .arg(std::max<long long>(1, minutes.count())));
    });
    const PageHealthReports &reports = PageHealthReports::instance();
    connect(&reports, &PageHealthReports::loadFailed, this, &NetworkRecovery::noteFailure);
    connect(&reports, &PageHealthReports::loadSucceeded, this, &NetworkRecovery::noteSuccess);
}

NetworkRecovery::~NetworkRecovery() = default;

void NetworkRecovery::panelTicked()
{
    if (m_context.state.playerPresent && m_tabs.pageCount() > 1)
        m_playerPage = m_tabs.tabView(1)->webPage();
}

int NetworkRecovery::tabOf(const WebPage *page) const
{
    const int count = std::min(m_tabs.pageCount(), int(m_failed.size()));
    for (int tab = 0; tab < count; ++tab) {
        const WebView *view = m_tabs.tabView(tab);
        if (page && view && view->webPage() == page)
            return tab;
    }
    return -1;
}

bool NetworkRecovery::watching(int tab) const
{
    // Outside a run tab page 0 is the person's; the player in tab page 1 is still studied.
    if (m_context.state.autoSwitchMode)
        return true;
    return tab == 1 && m_playerPage && tabOf(m_playerPage) == 1;
}

void NetworkRecovery::noteFailure(WebPage *page, const LoadFailure &failure)
{
    const int tab = tabOf(page);
    if (tab < 0 || !watching(tab))
        return;
    m_failed[std::size_t(tab)] = Failed {page, failure.url};
    if (m_downSince < 0) {
        m_downSince = m_clock.nowMs();
        m_pause = m_context.timings.networkRetryFirst;
        m_lastAttempt = -1;
        m_attempts = 0;
        m_context.state.networkDown = true;
        m_handOffTimer->start(m_context.timings.networkHandOffAfter);
        followReachability();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_pause).count();
        const QString text
            = QStringLiteral("%1，%2秒后重新打开页面。").arg(causeText(failure)).arg(std::max<long long>(1, seconds));
        m_context.window.setStatusText(text);
        Q_EMIT recovered(Recovery::Kind::NetworkDown, text);
    }
    scheduleRetry();
}

void NetworkRecovery::noteSuccess(WebPage *page)
{
    if (m_downSince < 0)
        return;
    const int tab = tabOf(page);
    if (tab < 0)
        return;
    m_failed[std::size_t(tab)].reset();
    // A load has come through: whatever else failed is tried at once.
    if (anyFailedLeft()) {
        m_pause = m_context.timings.networkRetryFirst;
        m_retryTimer->start(0);
        return;
    }
    outageOver();
}

bool NetworkRecovery::anyFailedLeft()
{
    bool left = false;
    for (int tab = 0; tab < int(m_failed.size()); ++tab) {
        std::optional<Failed> &failed = m_failed[std::size_t(tab)];
        if (failed && (!failed->page || tabOf(failed->page) != tab))
            failed.reset();
        left = left || failed.has_value();
    }
    return left;
}

void NetworkRecovery::scheduleRetry()
{
    if (m_retryTimer->isActive())
        return;
    const qint64 now = m_clock.nowMs();
    const qint64 due = m_lastAttempt < 0 ? now + m_pause.count() : m_lastAttempt + m_pause.count();
    m_retryTimer->start(std::chrono::milliseconds(std::max<qint64>(0, due - now)));
}

void NetworkRecovery::retryNow()
{
    if (m_downSince < 0)
        return;
    m_pause = m_context.timings.networkRetryFirst;
    m_retryTimer->start(0);
}

void NetworkRecovery::retry()
{
    if (m_downSince < 0)
        return;
    // The pages that failed have gone (the tab closed, the run ended): nothing is left to mend here.
    if (!anyFailedLeft() || !(m_context.state.autoSwitchMode || m_failed[1])) {
        outageOver();
        return;
    }
    m_lastAttempt = m_clock.nowMs();
    ++m_attempts;
    m_pause = std::min(m_pause * 2, m_context.timings.networkRetryMost);
    const QString text = QStringLiteral("网络仍未恢复，第%1次重新打开页面。").arg(m_attempts);
    m_context.window.setStatusText(text);
    Q_EMIT stepTold(RunStep::Kind::NetworkRetrying, text);
    for (int tab = 0; tab < int(m_failed.size()); ++tab) {
        if (const std::optional<Failed> &failed = m_failed[std::size_t(tab)])
            m_context.window.navigatePage(tab, failed->url.toString());
    }
    // The next try comes after the pause whether or not this one fails: a load that neither
    // succeeds nor fails (a box holds the page) does not end the tries.
    scheduleRetry();
}

void NetworkRecovery::outageOver()
{
    const qint64 seconds = (m_clock.nowMs() - m_downSince) / 1000;
    m_downSince = -1;
    m_lastAttempt = -1;
    m_attempts = 0;
    m_failed = {};
    m_pause = m_context.timings.networkRetryFirst;
    m_retryTimer->stop();
    m_handOffTimer->stop();
    m_context.state.networkDown = false;
    m_handOff.clear(HandOff::Cause::NetworkDown);
    const QString text = QStringLiteral("网络已恢复（中断%1秒），继续学习。").arg(seconds);
    m_context.window.setStatusText(text);
    Q_EMIT recovered(Recovery::Kind::NetworkBack, text);
    Q_EMIT networkBack();
}

void NetworkRecovery::followReachability()
{
    // Loaded with the first outage, not at every start: the backend asks the system's network
    // service, which a program that never loses its network need not wait for.
    if (m_reachabilityFollowed)
        return;
    m_reachabilityFollowed = true;
    if (!QNetworkInformation::instance()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
        [this](QNetworkInformation::Reachability reachability) {
            if (reachability == QNetworkInformation::Reachability::Online
                || reachability == QNetworkInformation::Reachability::Site)
                retryNow();
        });
}
