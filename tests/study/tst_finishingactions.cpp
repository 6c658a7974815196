// The finishing actions on a fake window: what each choice does to the status line, the panel,
// the tab pages and the run, in which order around its one wait, and what it closes or shuts down.

#include "FakeStudyWindow.h"
#include "FakeWait.h"
#include "TestMain.h"
#include "base/UserTexts.h"
#include "browser/BrowserProfile.h"
#include "browser/PageAccess.h"
#include "store/StudyState.h"
#include "study/FinishingActions.h"
#include "study/StudyContext.h"
#include "study/SystemShutdown.h"

#include <QHash>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using std::chrono::milliseconds;

class TestFinishingActions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lastKC_data();
    void lastKC();
};

namespace {

const QString kLastCourse = UserTexts::lastCourseFailed;
const QString kStopped = UserTexts::timeUsedUpStopped;
const QString kClosing = UserTexts::timeUsedUpClosing;
const QString kShuttingDown = UserTexts::timeUsedUpShuttingDown;

// What the window, the wait and the shutdown were asked to do, in one sequence, so that the order
// around the wait shows.
using Log = QStringList;

class LoggingWindow : public FakeStudyWindow
{
public:
    LoggingWindow(QWebEngineProfile *profile, Log &log)
        : FakeStudyWindow(profile)
        , m_log(log)
    {
    }
    void closeSecondPage() override
    {
        m_log << QStringLiteral("closeSecondPage");
        FakeStudyWindow::closeSecondPage();
    }
    void hidePanel() override
    {
        m_log << QStringLiteral("hidePanel");
        FakeStudyWindow::hidePanel();
    }
    void closeMainWindow() override
    {
        m_log << QStringLiteral("closeMainWindow");
        FakeStudyWindow::closeMainWindow();
    }

private:
    Log &m_log;
};

// What the window showed while the program waited: the other timers run then.
struct SeenDuringWait {
    QString status;
    bool failed = false;
    int pages = 0;
    bool panel = false;
    bool player = false;
};

class LoggingWait : public FakeWait
{
public:
    LoggingWait(const FakeStudyWindow &window, Log &log)
        : m_window(window)
        , m_log(log)
    {
    }
    void wait(milliseconds ms, WaitPoint point) override
    {
        m_log << QStringLiteral("wait");
        seen = {m_window.statusText(), m_window.statusFailed(), m_window.pageCount(), m_window.panelVisible(),
            state && state->playerPresent};
        FakeWait::wait(ms, point);
    }
    SeenDuringWait seen;
    const StudyState *state = nullptr;

private:
    const FakeStudyWindow &m_window;
    Log &m_log;
};

class FakeShutdown : public SystemShutdown
{
public:
    FakeShutdown(Log &log, bool succeeds)
        : m_log(log)
        , m_succeeds(succeeds)
    {
    }
    bool powerOff() override
    {
        m_log << QStringLiteral("powerOff");
        return m_succeeds;
    }

private:
    Log &m_log;
    bool m_succeeds;
};

// A length no other entry of the table has, so a wait taken from the wrong entry shows.
Timings testTimings()
{
    Timings t;
    t.finishStepWait = milliseconds(37);
    return t;
}

} // namespace

void TestFinishingActions::lastKC_data()
{
    QTest::addColumn<int>("finishAction");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("shutdownSucceeds");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Log>("actions");
    QTest::addColumn<int>("pagesAfter");
    QTest::addColumn<bool>("panelAfter");
    QTest::addColumn<bool>("autoSwitchAfter");

    const Log stopOne {QStringLiteral("hidePanel"), QStringLiteral("wait")};
    const Log stopTwo {QStringLiteral("hidePanel"), QStringLiteral("closeSecondPage"), QStringLiteral("wait")};
    const Log close {QStringLiteral("wait"), QStringLiteral("closeMainWindow")};
    const Log shutdown {QStringLiteral("wait"), QStringLiteral("powerOff")};

    // Stopping idles the window; closing and shutting down leave run, panel and pages as they are.
    QTest::newRow("stop, one page") << 0 << 1 << true << kStopped << stopOne << 1 << false << false;
    QTest::newRow("stop, two pages") << 0 << 2 << true << kStopped << stopTwo << 1 << false << false;
    QTest::newRow("close, one page") << 1 << 1 << true << kClosing << close << 1 << true << true;
    QTest::newRow("close, two pages") << 1 << 2 << true << kClosing << close << 2 << true << true;
    QTest::newRow("shut down, one page") << 2 << 1 << true << kShuttingDown << shutdown << 1 << true << true;
    QTest::newRow("shut down, two pages") << 2 << 2 << true << kShuttingDown << shutdown << 2 << true << true;
    QTest::newRow("3 shuts down") << 3 << 2 << true << kShuttingDown << shutdown << 2 << true << true;
    QTest::newRow("-1 shuts down") << -1 << 1 << true << kShuttingDown << shutdown << 1 << true << true;
    QTest::newRow("lowest value shuts down")
        << std::numeric_limits<int>::min() << 2 << true << kShuttingDown << shutdown << 2 << true << true;
    // A refused shutdown is neither retried nor replaced by closing the program; the message stays.
    QTest::newRow("shutdown refused") << 2 << 2 << false << kShuttingDown << shutdown << 2 << true << true;
}

void TestFinishingActions::lastKC()
{
    QFETCH(int, finishAction);
    QFETCH(int, pages);
    QFETCH(bool, shutdownSucceeds);
    QFETCH(QString, message);
    QFETCH(Log, actions);
    QFETCH(int, pagesAfter);
    QFETCH(bool, panelAfter);
    QFETCH(bool, autoSwitchAfter);

    BrowserProfile profile {QString(), true};
    Log log;
    LoggingWindow window(profile.profile(), log);
    while (window.pageCount() < pages)
        window.views().add();
    // A course was being studied when the run ran out of courses.
    window.showPanel();
    window.setStatusFailed(false);
    LoggingWait wait(window, log);
    FakeShutdown shutdown(log, shutdownSucceeds);
    StudyState state;
    // By its number: a number no action has is forced in, as a state gone wrong would hold it.
    state.finishAction = static_cast<FinishAction>(finishAction);
    state.autoSwitchMode = true;
    state.playerPresent = true;
    wait.state = &state;
    const Timings timings = testTimings();

    const PageAccess pageAccess(window, timings);
    const StudyContext context {timings, window, pageAccess, wait, state};
    FinishingActions finishing(context, shutdown);
    QSignalSpy steps(&finishing, &FinishingActions::stepTold);
    finishing.lastKC();

    QCOMPARE(log, actions);
    QCOMPARE(window.statusHistory(), QStringList({kLastCourse, message}));
    // Each text is told as a step of its own, for the journal.
    const QHash<QString, RunStep::Kind> kindOf {{kStopped, RunStep::Kind::IdlingStopped},
        {kClosing, RunStep::Kind::Closing}, {kShuttingDown, RunStep::Kind::ShuttingDown}};
    QCOMPARE(steps.size(), 2);
    QCOMPARE(steps.at(0).at(0).value<RunStep::Kind>(), RunStep::Kind::NoCourseLeft);
    QCOMPARE(steps.at(1).at(0).value<RunStep::Kind>(), kindOf.value(message));
    QCOMPARE(steps.at(0).at(1).toString(), kLastCourse);
    QCOMPARE(steps.at(1).at(1).toString(), message);
    QCOMPARE(wait.waits(), QList<milliseconds> {timings.finishStepWait});
    // Everything but closing or shutting down is done before the wait, in red.
    QCOMPARE(wait.seen.status, message);
    QVERIFY(wait.seen.failed);
    QCOMPARE(wait.seen.pages, pagesAfter);
    QCOMPARE(wait.seen.panel, panelAfter);
    // The player goes with the panel: the keep-alive's ticks during the wait find none.
    QCOMPARE(wait.seen.player, panelAfter);

    QVERIFY(window.statusFailed());
    QCOMPARE(window.statusText(), message);
    QCOMPARE(window.pageCount(), pagesAfter);
    QCOMPARE(window.panelVisible(), panelAfter);
    QCOMPARE(state.playerPresent, panelAfter);
    QCOMPARE(state.autoSwitchMode, autoSwitchAfter);
    QCOMPARE(window.closed(), finishAction == 1);
    QCOMPARE(finishActionNumber(state.finishAction), finishAction);
}

VARNELLE_TEST_MAIN(TestFinishingActions)
#include "tst_finishingactions.moc"
