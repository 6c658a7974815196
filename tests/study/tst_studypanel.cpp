// The study panel: the tick that finds whether tab page 1 holds a course player and shows the
// panel while it does, a page's box over the player, folding and dragging, and the switch of the
// tool strips.

#include "PlayerFixture.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/AnchoredPanel.h"
#include "study/StudyPanel.h"
#include "study/StudyPanelWatch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

class TestStudyPanel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tickFollowsThePlayer();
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
    f.eval(1, QStringLiteral("document.getElementById('lblCourseName').textContent = '大学英语';"));
    watch.TSTimerTimer();
    QCOMPARE(f.window.panelCourse(), QStringLiteral("大学英语"));

    // Empty name: shown, empty.
    f.eval(1, QStringLiteral("document.getElementById('lblCourseName').textContent = '';"));
    watch.TSTimerTimer();
    QVERIFY(f.window.panelVisible());
    QVERIFY(f.state.playerPresent);
    QCOMPARE(f.window.panelCourse(), QString());

    // Not a player: hidden, the name kept.
    f.window.setPanelCourse(QStringLiteral("上一门"));
    f.eval(1, QStringLiteral("document.getElementById('lblCourseName').remove();"));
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
