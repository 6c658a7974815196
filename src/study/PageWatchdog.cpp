#include "study/PageWatchdog.h"

#include "base/SteadyClock.h"
#include "base/UserTexts.h"
#include "browser/PageHealthReports.h"
#include "browser/TabHost.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"
#include "store/StudyState.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

#include <QTimer>
#include <QWebEngineScript>

#include <csignal>
#include <memory>

namespace {

QString diedText(int tab)
{
    return tab == 1 ? UserTexts::playerProcessRestarted : QStringLiteral("第一页面进程意外退出，已自动重新打开页面。");
}

QString hungText(int tab)
{
    return tab == 1 ? UserTexts::playerHungRestarted
                    : QStringLiteral("第一页面长时间没有响应，已结束其进程并重新打开页面。");
}

} // namespace

PageWatchdog::PageWatchdog(const StudyContext &context, TabHost &tabs, const SteadyClock &clock, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_tabs(tabs)
    , m_clock(clock)
{
    for (int tab = 0; tab < int(m_watch.size()); ++tab) {
        TabWatch &watch = m_watch[std::size_t(tab)];
        watch.hangTimer = new QTimer(this);
        watch.hangTimer->setSingleShot(true);
        connect(watch.hangTimer, &QTimer::timeout, this, [this, tab] { hangIntervalOver(tab); });
        watch.reloadTimer = new QTimer(this);
        watch.reloadTimer->setSingleShot(true);
        // A coarse timer may fire a twentieth early: the spacing is a lower bound.
        watch.reloadTimer->setTimerType(Qt::PreciseTimer);
        connect(watch.reloadTimer, &QTimer::timeout, this, [this, tab] { reloadWhenAllowed(tab); });
    }
    const PageHealthReports &reports = PageHealthReports::instance();
    connect(&reports, &PageHealthReports::timedOut, this, &PageWatchdog::noteTimeout);
    connect(&reports, &PageHealthReports::answered, this, &PageWatchdog::noteAnswer);
    connect(&reports, &PageHealthReports::renderProcessEnded, this, &PageWatchdog::noteProcessEnd);
}

void PageWatchdog::panelTicked()
{
    if (m_context.state.playerPresent && m_tabs.pageCount() > 1)
        m_playerPage = m_tabs.tabView(1)->webPage();
}

bool PageWatchdog::watching() const
{
    return m_context.state.autoSwitchMode || (m_playerPage && tabOf(m_playerPage) == 1);
}

int PageWatchdog::tabOf(const WebPage *page) const
{
    const int count = std::min(m_tabs.pageCount(), int(m_watch.size()));
    for (int tab = 0; tab < count; ++tab) {
        const WebView *view = m_tabs.tabView(tab);
        if (page && view && view->webPage() == page)
            return tab;
    }
    return -1;
}

void PageWatchdog::noteTimeout(WebPage *page)
{
    const int tab = tabOf(page);
    if (tab < 0 || !watching())
        return;
    TabWatch &watch = m_watch[std::size_t(tab)];
    // The first operation that got no answer has the page looked at once more, straight away: a
    // player that hangs costs one page-script limit and one look, not a whole keep-alive interval
    // of unsaved study. Later timeouts while that look is due do not add another.
    if (watch.silentPage == page && watch.hangTimer->isActive())
        return;
    watch.silentPage = page;
    watch.hangTimer->start(0);
}

void PageWatchdog::noteAnswer(WebPage *page)
{
    for (TabWatch &watch : m_watch) {
        if (watch.silentPage == page) {
            watch.silentPage = nullptr;
            watch.hangTimer->stop();
        }
    }
}

void PageWatchdog::hangIntervalOver(int tab)
{
    TabWatch &watch = m_watch[std::size_t(tab)];
    QPointer<WebPage> page = watch.silentPage;
    if (!page || tabOf(page) != tab || !watching() || page->isRenderProcessGone()) {
        watch.silentPage = nullptr;
        return;
    }
    // While a page's box is open the engine answers no page at all: that silence is the box's,
    // and the page is looked at again an interval later.
    if (WebPage::engineHeldByBox()) {
        watch.hangTimer->start(m_context.timings.keepAliveTimer);
        return;
    }
    // One last look, without waiting in a loop of its own: a page that was only busy for a while
    // and has not been asked anything since answers it and is left alone.
    struct Look {
        bool answered = false;
    };
    auto look = std::make_shared<Look>();
    QPointer<PageWatchdog> self(this);
    const auto answered = [look, self, page](const QVariant &value) {
        look->answered = true;
        // The engine also calls back, with no value, from inside the page's destructor, when the
        // object is no longer a WebPage: the guard must not be read then.
        if (value.isValid() && self && page)
            self->noteAnswer(page);
    };
    page->runJavaScript(QStringLiteral("1"), QWebEngineScript::ApplicationWorld, answered);
    QTimer::singleShot(m_context.timings.hangLookLimit, this, [this, tab, page, look] {
        if (look->answered || !page || m_watch[std::size_t(tab)].silentPage != page || tabOf(page) != tab)
            return;
        if (WebPage::engineHeldByBox()) {
            m_watch[std::size_t(tab)].hangTimer->start(m_context.timings.keepAliveTimer);
            return;
        }
        endRenderProcess(tab, page);
    });
}

void PageWatchdog::endRenderProcess(int tab, WebPage *page)
{
    TabWatch &watch = m_watch[std::size_t(tab)];
    watch.silentPage = nullptr;
    const qint64 pid = page->renderProcessPid();
    if (pid <= 0)
        return;
    watch.endedByUs = page;
    // A renderer caught in an endless script does not stop when asked; the engine reports the end
    // like any other, and the reload follows from there.
    ::kill(pid_t(pid), SIGKILL);
}

void PageWatchdog::noteProcessEnd(WebPage *page, QWebEnginePage::RenderProcessTerminationStatus status)
{
    const int tab = tabOf(page);
    if (tab < 0)
        return;
    TabWatch &watch = m_watch[std::size_t(tab)];
    const bool endedHere = watch.endedByUs == page;
    watch.endedByUs = nullptr;
    watch.silentPage = nullptr;
    watch.hangTimer->stop();
    if (!endedHere && (status == QWebEnginePage::NormalTerminationStatus || !watching()))
        return;
    watch.deadPage = page;
    watch.deadText = endedHere ? hungText(tab) : diedText(tab);
    if (tab == 1)
        watch.deadKind = endedHere ? Recovery::Kind::HungPlayer : Recovery::Kind::DeadPlayer;
    else
        watch.deadKind = endedHere ? Recovery::Kind::HungFirstPage : Recovery::Kind::DeadFirstPage;
    reloadWhenAllowed(tab);
}

void PageWatchdog::reloadWhenAllowed(int tab)
{
    TabWatch &watch = m_watch[std::size_t(tab)];
    const qint64 spacing = m_context.timings.recoverySpacing.count();
    const qint64 since = m_clock.nowMs() - watch.lastReload;
    if (watch.lastReload >= 0 && since < spacing)
        watch.reloadTimer->start(std::chrono::milliseconds(spacing - since));
    else
        reloadNow(tab);
}

void PageWatchdog::reloadNow(int tab)
{
    // A tick under way may be on this very tab: the reload comes after it.
    m_context.ticks->run(
        TickSequencer::Tick::PageReload, [this, tab] { reloadTab(tab); }, tab);
}

void PageWatchdog::reloadTab(int tab)
{
    TabWatch &watch = m_watch[std::size_t(tab)];
    const QPointer<WebPage> page = watch.deadPage;
    watch.deadPage = nullptr;
    // Gone, replaced by another page, or loaded again by someone else meanwhile: nothing to do.
    if (!page || tabOf(page) != tab || !page->isRenderProcessGone())
        return;
    watch.lastReload = m_clock.nowMs();
    m_context.window.setStatusText(watch.deadText);
    // The engine's reload does nothing for a page whose renderer has gone; loading its address
    // again brings a new one.
    m_context.window.navigatePage(tab, m_context.window.pageLocation(tab));
    Q_EMIT recovered(watch.deadKind, watch.deadText);
}
