// The study panel: the tick that finds whether tab page 1 holds a course player and shows the
// panel while it does, from what the player's page tells and without asking it while nothing
// changes, a page's box over the player, folding and dragging, and the switch of the tool strips.

#include "PlayerFixture.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/AnchoredPanel.h"
#include "browser/PageRoundTrip.h"
#include "browser/WebPage.h"
#include "study/StudyPanel.h"
#include "study/StudyPanelWatch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <csignal>
#include <optional>

namespace {

// The fixture's tab pages in a tab set of a window of their own, as the main window holds them,
// so that the player can be in front, behind, or in a window that is minimised or hidden.
class TabWindow
{
public:
    enum class State { Front, Behind, Minimised, Hidden };

    TabWindow(ViewList &views, State state)
        : m_views(views)
        , m_state(state)
        , m_tabs(new QTabWidget(&m_window))
    {
        m_window.resize(1000, 700);
        m_tabs->resize(m_window.size());
        adopt();
    }
    ~TabWindow()
    {
        // The views are the list's.
        while (m_tabs->count() > 0) {
            QWidget *page = m_tabs->widget(0);
            m_tabs->removeTab(0);
            page->setParent(nullptr);
        }
    }

    // Takes in the list's tab pages the tab set does not hold yet and puts the window in its state.
    void adopt()
    {
        for (int i = m_tabs->count(); i < m_views.pageCount(); ++i)
            m_tabs->addTab(m_views.tabView(i), QString::number(i));
        m_tabs->setCurrentIndex(m_state == State::Behind ? 0 : m_tabs->count() - 1);
        switch (m_state) {
        case State::Front:
        case State::Behind:
            m_window.showNormal();
            break;
        case State::Minimised:
            m_window.showMinimized();
            break;
        case State::Hidden:
            m_window.hide();
            break;
        }
    }

private:
    ViewList &m_views;
    State m_state;
    QWidget m_window;
    QTabWidget *m_tabs;
};

// The study panel watch on its own timer, at a short interval, over a player fixture.
struct RunningWatch {
    explicit RunningWatch(PlayerFixture &fixture)
        : f(fixture)
        , watch(scaled(fixture.context))
        , ticks(&watch, &StudyPanelWatch::tickDone)
    {
        watch.timer()->start();
    }
    static const StudyContext &scaled(StudyContext &context)
    {
        context.timings.panelTimer = std::chrono::milliseconds(20);
        return context;
    }

    // Waits until a tick has shown the panel with course, or hidden it for none, and then for three
    // ticks more that find nothing changed: they ask no page anything and change nothing.
    void expect(const std::optional<QString> &course)
    {
        const qsizetype before = ticks.size();
        QTRY_VERIFY_WITH_TIMEOUT(ticks.size() > before && f.window.panelVisible() == course.has_value(), 10000);
        QCOMPARE(f.state.playerPresent, course.has_value());
        if (course)
            QCOMPARE(f.window.panelCourse(), *course);
        const quint64 sent = PageRoundTrip::sent();
        const qsizetype from = ticks.size();
        QTRY_VERIFY(ticks.size() >= from + 3);
        QCOMPARE(PageRoundTrip::sent(), sent);
        QCOMPARE(f.window.panelVisible(), course.has_value());
        QCOMPARE(f.state.playerPresent, course.has_value());
        if (course)
            QCOMPARE(f.window.panelCourse(), *course);
    }

    PlayerFixture &f;
    StudyPanelWatch watch;
    QSignalSpy ticks;
};

bool killRenderer(WebView *view)
{
    QSignalSpy gone(view->page(), &QWebEnginePage::renderProcessTerminated);
    const qint64 pid = view->page()->renderProcessPid();
    return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0 && gone.wait(10000);
}

} // namespace

class TestStudyPanel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tickFollowsThePlayer();
    void portalPlayersAreFollowed_data();
    void portalPlayersAreFollowed();
    void panelFollowsThePlayersLife_data();
    void panelFollowsThePlayersLife();
    void boxOverThePlayer_data();
    void boxOverThePlayer();
    void foldAndRestore();
    void dragBySurfaceOnly();
    void toolStripsSwitch();
};

void TestStudyPanel::tickFollowsThePlayer()
{
    PlayerFixture f;
    QVERIFY(f.ok);
    StudyPanelWatch watch(f.context);
    watch.TSTimerTimer();
    QVERIFY(f.window.panelVisible());
    QVERIFY(f.state.playerPresent);
    QCOMPARE(f.window.panelCourse(), QStringLiteral("高等数学（一）"));

    // The student opens another course in the player: the next tick shows its name.
    QVERIFY(f.tell(QStringLiteral("document.getElementById('lblCourseName').textContent = '大学英语';")));
    watch.TSTimerTimer();
    QCOMPARE(f.window.panelCourse(), QStringLiteral("大学英语"));

    // Empty name: shown, empty.
    QVERIFY(f.tell(QStringLiteral("document.getElementById('lblCourseName').textContent = '';")));
    watch.TSTimerTimer();
    QVERIFY(f.window.panelVisible());
    QVERIFY(f.state.playerPresent);
    QCOMPARE(f.window.panelCourse(), QString());

    // Not a player: hidden, the name kept.
    f.window.setPanelCourse(QStringLiteral("上一门"));
    QVERIFY(f.tell(QStringLiteral("document.getElementById('lblCourseName').remove();")));
    watch.TSTimerTimer();
    QVERIFY(!f.window.panelVisible());
    QVERIFY(!f.state.playerPresent);
    QCOMPARE(f.window.panelCourse(), QStringLiteral("上一门"));

    // A tab page 1 that has shown nothing yet, then none at all.
    for (const bool closed : {false, true}) {
        f.window.showPanel();
        f.state.playerPresent = true;
        if (closed) {
            f.window.closeSecondPage();
        } else {
            f.window.views().remove(1);
            f.window.views().add();
        }
        watch.TSTimerTimer();
        QVERIFY(!f.window.panelVisible());
        QVERIFY(!f.state.playerPresent);
    }
}

// Players in the forms real portals take: the page around the course name holds a form of its own,
// frames with their own documents, a second element of the same name in a frame. The panel shows
// the top document's name, as the page tells it.
void TestStudyPanel::portalPlayersAreFollowed_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("course");
    const auto variant = [](const char *file) {
        QFile f(QStringLiteral(VARNELLE_PAGE_VARIANTS_DIR "/player/") + QLatin1String(file));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    QTest::newRow("player in a form with its frames")
        << variant("p04-player.html") << QStringLiteral("专业技术人员职业道德与诚信建设");
    QTest::newRow("last chapter's player")
        << variant("p05-player-last.html") << QStringLiteral("专业技术人员创新能力培养与提高");
    QTest::newRow("search form, a second table and a frame with a name of its own") << QStringLiteral(
        "<!DOCTYPE html><title>课程播放</title><form action=\"/search\"><input name=\"q\">"
        "<input type=\"submit\" value=\"搜索\"></form><table><tr><td>目录</td></tr></table>"
        "<table><tr><td>课程：<span id=\"lblCourseName\">安全生产知识</span></td></tr></table>"
        "<iframe srcdoc=\"<span id='lblCourseName'>别的课程</span>\"></iframe>") << QStringLiteral("安全生产知识");
}

void TestStudyPanel::portalPlayersAreFollowed()
{
    QFETCH(QString, html);
    QFETCH(QString, course);
    QVERIFY2(!html.isEmpty(), "the page variant could not be read");
    PlayerFixture f;
    QVERIFY(f.ok);
    f.server.set(QStringLiteral("/variant.html"), html);
    QVERIFY(load(f.window.views().tabView(1), f.server.url(QStringLiteral("/variant.html"))));
    StudyPanelWatch watch(f.context);
    QTRY_VERIFY((watch.TSTimerTimer(), f.window.panelCourse() == course));
    QVERIFY(f.window.panelVisible());
    QVERIFY(f.state.playerPresent);
}

void TestStudyPanel::panelFollowsThePlayersLife_data()
{
    QTest::addColumn<TabWindow::State>("state");
    QTest::newRow("player in front") << TabWindow::State::Front;
    QTest::newRow("player behind") << TabWindow::State::Behind;
    QTest::newRow("window minimised") << TabWindow::State::Minimised;
    QTest::newRow("window hidden") << TabWindow::State::Hidden;
}

// The player comes, changes, is reloaded, loses its render process, is replaced by another page
// and by another browser, and is closed; each time the running ticks follow it from what the page
// told, and in between, while nothing changes, they ask no page anything.
void TestStudyPanel::panelFollowsThePlayersLife()
{
    QFETCH(TabWindow::State, state);
    PlayerFixture f;
    QVERIFY(f.ok);
    const QString course = QStringLiteral("高等数学（一）");
    const QUrl list = f.server.url(QStringLiteral("/list.html"));
    TabWindow tabs(f.window.views(), state);
    QVERIFY(load(f.window.tabView(1), list));
    RunningWatch run(f);
    run.expect(std::nullopt);
    QVERIFY(!QTest::currentTestFailed());

    // Opened, renamed, the name taken away and given back without a load.
    QVERIFY(load(f.window.tabView(1), f.playerUrl()));
    run.expect(course);
    QVERIFY(!QTest::currentTestFailed());
    f.eval(1, QStringLiteral("document.getElementById('lblCourseName').textContent = '大学英语';"));
    run.expect(QStringLiteral("大学英语"));
    QVERIFY(!QTest::currentTestFailed());
    f.eval(1, QStringLiteral("window.kept = document.getElementById('lblCourseName'); kept.remove();"));
    run.expect(std::nullopt);
    QVERIFY(!QTest::currentTestFailed());
    f.eval(1, QStringLiteral("document.body.append(kept);"));
    run.expect(QStringLiteral("大学英语"));
    QVERIFY(!QTest::currentTestFailed());

    // Reloaded: the page's own name again.
    QVERIFY(loadAndWait(f.window.tabView(1), [&] { f.window.reloadPage(1); }));
    run.expect(course);
    QVERIFY(!QTest::currentTestFailed());

    // The render process ends: nothing tells, and the ticks see it themselves; a reload brings the
    // player back.
    QVERIFY(killRenderer(f.window.tabView(1)));
    run.expect(std::nullopt);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(loadAndWait(f.window.tabView(1), [&] { f.window.reloadPage(1); }));
    run.expect(course);
    QVERIFY(!QTest::currentTestFailed());

    // Replaced by another page, and back.
    QVERIFY(load(f.window.tabView(1), list));
    run.expect(std::nullopt);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(load(f.window.tabView(1), f.playerUrl()));
    run.expect(course);
    QVERIFY(!QTest::currentTestFailed());

    // Tab page 1 gets another browser, which shows the player too.
    f.window.views().remove(1);
    f.window.views().add();
    tabs.adopt();
    run.expect(std::nullopt);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(load(f.window.tabView(1), f.playerUrl()));
    run.expect(course);
    QVERIFY(!QTest::currentTestFailed());

    // Closed.
    f.window.closeSecondPage();
    run.expect(std::nullopt);
}

// A box the player raises holds the engine, and the tick cannot read the player: the panel goes
// while the box is up, but the player is still there, and so it stays for the other parts.
void TestStudyPanel::boxOverThePlayer_data()
{
    QTest::addColumn<bool>("playerBefore");
    QTest::newRow("over a player") << true;
    QTest::newRow("over a page that is none") << false;
}

void TestStudyPanel::boxOverThePlayer()
{
    QFETCH(bool, playerBefore);
    PlayerFixture f;
    QVERIFY(f.ok);
    if (!playerBefore)
        f.eval(1, QStringLiteral("document.getElementById('lblCourseName').remove();"));
    StudyPanelWatch watch(f.context);
    watch.TSTimerTimer();
    QCOMPARE(f.state.playerPresent, playerBefore);
    bool shownDuringBox = true;
    bool presentDuringBox = !playerBefore;
    QVERIFY(whileBoxOpen(f.window.tabView(1), [&] {
        watch.TSTimerTimer();
        shownDuringBox = f.window.panelVisible();
        presentDuringBox = f.state.playerPresent;
    }));
    QVERIFY(!shownDuringBox);
    QCOMPARE(presentDuringBox, playerBefore);
    // Answered, the box lets the tick look again.
    watch.TSTimerTimer();
    QCOMPARE(f.window.panelVisible(), playerBefore);
    QCOMPARE(f.state.playerPresent, playerBefore);
}

void TestStudyPanel::foldAndRestore()
{
    QWidget host;
    host.resize(800, 600);
    auto *panel = new StudyPanel(&host);
    panel->show();
    const QPoint at = panel->pos();
    panel->Pnl_ts_btn->click();
    QCOMPARE(panel->Pnl_ts_btn->text(), QStringLiteral("口"));
    QCOMPARE(panel->Pnl_ts_btn->toolTip(), QStringLiteral("提示框最大化"));
    QCOMPARE(panel->size(), QSize(377, 40));
    panel->Pnl_ts_btn->click();
    QCOMPARE(panel->Pnl_ts_btn->text(), QStringLiteral("_"));
    QCOMPARE(panel->Pnl_ts_btn->toolTip(), QStringLiteral("提示框最小化"));
    QCOMPARE(panel->size(), QSize(377, 82));
    QCOMPARE(panel->pos(), at);
}

void TestStudyPanel::dragBySurfaceOnly()
{
    QWidget host;
    host.resize(800, 600);
    auto *panel = new StudyPanel(&host);
    host.show();
    panel->show();
    panel->Pnl_ts_btn->click(); // folded: dragging works at the title line's height
    const QPoint start = panel->pos();
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(200, 30));
    QTest::mouseMove(panel, QPoint(260, 20));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(260, 20));
    QCOMPARE(panel->pos(), start + QPoint(60, -10));
    // After the release, moving drags nothing.
    QTest::mouseMove(panel, QPoint(10, 10));
    QCOMPARE(panel->pos(), start + QPoint(60, -10));
    // Out of the window: nothing is clamped.
    panel->pnl_tsMouseDown(QPoint(5, 5));
    panel->pnl_tsMouseMove(QPoint(-1000, -1000));
    panel->pnl_tsMouseUp();
    QCOMPARE(panel->pos(), start + QPoint(60 - 1005, -10 - 1005));
    // A press on a label is the label's own.
    const QPoint before = panel->pos();
    QTest::mousePress(panel->Label1, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(panel->Label1, QPoint(50, 5));
    QTest::mouseRelease(panel->Label1, Qt::LeftButton, {}, QPoint(50, 5));
    QCOMPARE(panel->pos(), before);
    // Restoring keeps the dragged position.
    panel->Pnl_ts_btn->click();
    QCOMPARE(panel->pos(), before);
    QCOMPARE(panel->height(), 82);
}

void TestStudyPanel::toolStripsSwitch()
{
    WindowFixture f;
    Tfrm_main &w = *f.window;
    w.ui().Pnl5->setEnabled(false);
    f.lane->window().setbuttonok(false);
    QVERIFY(!w.ui().pnl4->isEnabled());
    QVERIFY(!w.ui().Pnl5->isEnabled());
    QVERIFY(!w.ui().Btn_cdfk->isEnabled());
    QVERIFY(!w.ui().lbledit_url->isEnabled());
    f.lane->window().setbuttonok(true);
    QVERIFY(w.ui().pnl4->isEnabled());
    QVERIFY(w.ui().Pnl5->isEnabled());
    QVERIFY(w.ui().Btn_cdfk->isEnabled());
}

VARNELLE_WINDOW_TEST_MAIN(TestStudyPanel)
#include "tst_studypanel.moc"
