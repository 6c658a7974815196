// The study lanes in the main window as the program puts it together: fed through the program's
// lane board, the panel below the tab set shows a row a lane with its state in colour and leaves
// every other control where it was, its "显示" names the lane, the tray's hint gives a line a lane
// in place of the single run's, and panel and lines go when the board is cleared.

#include "LocalPages.h"
#include "PageWaits.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/AnchoredPanel.h"
#include "app/LanePanel.h"
#include "app/MainWindow.h"
#include "app/StatusLine.h"
#include "app/TrayIcon.h"
#include "base/UserTexts.h"
#include "browser/MessageBoxes.h"
#include "browser/WebView.h"
#include "courses/LaneBoard.h"
#include "study/StudyPanel.h"

#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using Activity = LaneMessage::Activity;
using State = LaneBoard::State;

namespace {

LaneMessage stateMessage(const QString &student, int course, int courses, const QString &progress, Activity activity)
{
    LaneMessage m;
    m.kind = LaneMessage::Kind::State;
    m.student = student;
    m.course = course;
    m.courses = courses;
    m.progress = progress;
    m.elapsedMs = 7500000;
    m.activity = activity;
    return m;
}

// The three lanes of a night: one studying, one logging in, one handed off.
void feedThreeLanes(LaneBoard &board)
{
    board.laneStarted(1, u"张三"_s);
    board.apply(1, stateMessage(u"张三"_s, 2, 3, u"45%"_s, Activity::Studying));
    board.laneStarted(2, u"李四"_s);
    board.laneStarted(3, u"王小明"_s);
    board.apply(3, stateMessage(u"王小明"_s, 1, 4, u"80%"_s, Activity::HandedOff));
}

QStringList rowTexts(const QTableWidget *table, int row)
{
    QStringList texts {table->verticalHeaderItem(row)->text()};
    for (int column = LanePanel::StudentColumn; column <= LanePanel::StateColumn; ++column)
        texts << table->item(row, column)->text();
    return texts;
}

// What kind of colour a person sees.
enum class Shade { Green, Amber, Red, Grey };

Shade shadeOf(const QColor &colour)
{
    const QColor hsv = colour.toHsv();
    if (hsv.hsvSaturation() < 20)
        return Shade::Grey;
    const int hue = hsv.hsvHue();
    if (hue >= 80 && hue <= 160)
        return Shade::Green;
    if (hue >= 25 && hue <= 50)
        return Shade::Amber;
    if (hue <= 10 || hue >= 340)
        return Shade::Red;
    return Shade::Grey;
}

} // namespace

Q_DECLARE_METATYPE(Shade)

class TestLanePanel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void rowsAppearBelowTheTabs();
    void stateInColour_data();
    void stateInColour();
    void showNamesTheLane();
    void goesWhenCleared();
    void screenshot();

private:
    LaneBoard &board() { return m_f->program->laneBoard(); }
    LanePanel &panel() { return m_f->program->lanePanel(); }
    QTableWidget &table() { return *panel().table(); }

    std::unique_ptr<WindowFixture> m_f;
};

void TestLanePanel::init()
{
    MessageBoxes::clearTestState();
    m_f = std::make_unique<WindowFixture>();
    m_f->window->resize(1024, 600);
    m_f->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_f->window));
}

void TestLanePanel::cleanup()
{
    m_f.reset();
    MessageBoxes::clearTestState();
}

void TestLanePanel::rowsAppearBelowTheTabs()
{
    const MainLayout &ui = m_f->window->ui();
    QVERIFY(panel().isHidden());
    const QRect tabsBefore = ui.pgc1->geometry();
    const QRect statusBefore = ui.StatusBar1->geometry();
    const QRect studyPanel = ui.pnl_ts->geometry();

    feedThreeLanes(board());
    QVERIFY(panel().isVisible());
    QCOMPARE(table().rowCount(), 3);
    QCOMPARE(rowTexts(&table(), 0), (QStringList {u"1"_s, u"张三"_s, u"第 2/3 门"_s, u"45%"_s, u"学习中"_s}));
    QCOMPARE(rowTexts(&table(), 1), (QStringList {u"2"_s, u"李四"_s, QString(), QString(), u"登陆中"_s}));
    QCOMPARE(rowTexts(&table(), 2), (QStringList {u"3"_s, u"王小明"_s, u"第 1/4 门"_s, u"80%"_s, u"需要您处理"_s}));
    QCOMPARE(table().horizontalHeaderItem(LanePanel::StudentColumn)->text(), u"学员"_s);
    QCOMPARE(table().horizontalHeaderItem(LanePanel::CourseColumn)->text(), u"课程"_s);
    QCOMPARE(table().horizontalHeaderItem(LanePanel::ProgressColumn)->text(), u"进度"_s);
    QCOMPARE(table().horizontalHeaderItem(LanePanel::StateColumn)->text(), u"状态"_s);

    // Between the tab set and the status line: the tool strips, the tabs' top and the floating
    // study panel stay where they were; the browser gives up only the panel's height, and every
    // row is seen whole.
    QTRY_VERIFY(ui.pgc1->height() < tabsBefore.height());
    QCOMPARE(ui.pgc1->geometry().topLeft(), tabsBefore.topLeft());
    QCOMPARE(ui.pnl4->y(), 0);
    QCOMPARE(ui.Pnl5->y(), ui.pnl4->height());
    QCOMPARE(ui.pnl_ts->geometry(), studyPanel);
    const QRect lanes(panel().mapTo(ui.pnl3, QPoint()), panel().size());
    QCOMPARE(lanes.top(), ui.pgc1->geometry().bottom() + 1);
    QCOMPARE(ui.StatusBar1->geometry().top(), lanes.bottom() + 1);
    QCOMPARE(ui.StatusBar1->geometry().bottom(), statusBefore.bottom());
    QCOMPARE(ui.pgc1->height() + panel().height(), tabsBefore.height());
    const QRect lastRow = table().visualRect(table().model()->index(2, LanePanel::StateColumn));
    QVERIFY(table().viewport()->rect().contains(lastRow));
    QVERIFY(table().viewport()->rect().contains(table().visualRect(table().model()->index(2, LanePanel::ShowColumn))));

    // A fourth lane: a row more, the panel grows by it.
    const int threeHigh = panel().height();
    board().laneFree(4);
    QCOMPARE(table().rowCount(), 4);
    QCOMPARE(rowTexts(&table(), 3), (QStringList {u"4"_s, QString(), QString(), QString(), u"空闲"_s}));
    QTRY_VERIFY(panel().height() > threeHigh);
    QVERIFY(table().viewport()->rect().contains(table().visualRect(table().model()->index(3, LanePanel::StateColumn))));
}

void TestLanePanel::stateInColour_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Shade>("shade");
    QTest::newRow("studying") << 0 << u"学习中"_s << Shade::Green;
    QTest::newRow("logging in") << 1 << u"登陆中"_s << Shade::Amber;
    QTest::newRow("restarting") << 2 << u"重新启动中"_s << Shade::Amber;
    QTest::newRow("recovering") << 3 << u"恢复中"_s << Shade::Amber;
    QTest::newRow("handed off") << 4 << u"需要您处理"_s << Shade::Red;
    QTest::newRow("ended") << 5 << u"已学完"_s << Shade::Grey;
    QTest::newRow("skipped") << 6 << u"已跳过"_s << Shade::Grey;
}

void TestLanePanel::stateInColour()
{
    QFETCH(int, step);
    QFETCH(QString, text);
    QFETCH(Shade, shade);
    const QString student = u"张三"_s;
    switch (step) {
    case 0:
        board().apply(1, stateMessage(student, 1, 2, u"5%"_s, Activity::Studying));
        break;
    case 1:
        board().laneStarted(1, student);
        break;
    case 2:
        board().laneRestarting(1, student);
        break;
    case 3:
        board().apply(1, stateMessage(student, 1, 2, u"5%"_s, Activity::Recovering));
        break;
    case 4:
        board().apply(1, stateMessage(student, 1, 2, u"5%"_s, Activity::HandedOff));
        break;
    case 5:
        board().apply(1, LaneMessage::ended(student, LaneMessage::Result::Done));
        break;
    case 6:
        board().apply(1, LaneMessage::ended(student, LaneMessage::Result::Skipped));
        break;
    }
    const QTableWidgetItem *state = table().item(0, LanePanel::StateColumn);
    QCOMPARE(state->text(), text);
    QCOMPARE(shadeOf(state->background().color()), shade);
    // The text stands out from its ground: dark on light.
    QVERIFY(state->foreground().color().lightness() + 100 < state->background().color().lightness());
    // The other cells keep the table's own colours.
    QCOMPARE(table().item(0, LanePanel::StudentColumn)->background().style(), Qt::NoBrush);
}

void TestLanePanel::showNamesTheLane()
{
    feedThreeLanes(board());
    QSignalSpy shown(&panel(), &LanePanel::showRequested);
    for (int lane : {2, 3, 1}) {
        QPushButton *button = panel().showButton(lane);
        QVERIFY(button);
        QCOMPARE(button->text(), u"显示"_s);
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0][0].toInt(), 2);
    QCOMPARE(shown[1][0].toInt(), 3);
    QCOMPARE(shown[2][0].toInt(), 1);
    QVERIFY(!panel().showButton(4));

    // The rows change under the buttons: each still names its row's lane.
    board().clear();
    board().laneStarted(5, u"赵六"_s);
    board().laneStarted(6, u"钱七"_s);
    QTest::mouseClick(panel().showButton(6), Qt::LeftButton);
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown[3][0].toInt(), 6);
    // A free lane has no window to show.
    board().laneFree(5);
    QVERIFY(!panel().showButton(5)->isEnabled());
}

void TestLanePanel::goesWhenCleared()
{
    TrayIcon &tray = m_f->program->tray();
    tray.setHint(UserTexts::currentStudent + u"张三"_s);
    tray.setRunState(u"第 1/2 门  进度 5%  已学习 0小时01分"_s);
    feedThreeLanes(board());
    // A line a lane where the single run's line was.
    QCOMPARE(tray.hint(),
        u"当前登陆学员：张三\n"
        "1  张三  第 2/3 门  进度 45%  学习中\n"
        "2  李四  登陆中\n"
        "3  王小明  第 1/4 门  进度 80%  需要您处理"_s);
    board().apply(2, stateMessage(u"李四"_s, 1, 1, u"0%"_s, Activity::Studying));
    QVERIFY(tray.hint().contains(u"2  李四  第 1/1 门  进度 0%  学习中"_s));

    board().clear();
    QVERIFY(panel().isHidden());
    QCOMPARE(table().rowCount(), 0);
    QCOMPARE(tray.hint(), u"当前登陆学员：张三\n第 1/2 门  进度 5%  已学习 0小时01分"_s);
    QTRY_COMPARE(m_f->window->ui().StatusBar1->geometry().top(), m_f->window->ui().pgc1->geometry().bottom() + 1);
}

// A picture of the window with three lanes for a person to look at; taken only when a folder is
// named.
void TestLanePanel::screenshot()
{
    const QString folder = qEnvironmentVariable("VARNELLE_SHOTS_DIR");
    if (folder.isEmpty())
        QSKIP("VARNELLE_SHOTS_DIR names no folder for the pictures");
    QVERIFY(QDir().mkpath(folder));
    LocalPages pages;
    pages.set(u"/home.html"_s,
        u"<!DOCTYPE html><title>继续教育网络学院</title><body style=\"font-family:sans-serif\">"
        "<h2>继续教育网络学院</h2><p>排队挂机中：每名学员在自己的窗口中学习。</p></body>"_s);
    m_f->window->resize(1280, 720);
    WebView *view = m_f->window->tabs().activeView();
    QVERIFY(view);
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    view->load(pages.url(u"/home.html"_s));
    QVERIFY(loaded.wait(20000));
    m_f->window->showStudent(QString());
    feedThreeLanes(board());
    board().laneRestarting(4, u"赵六"_s);
    QTRY_COMPARE(m_f->window->size(), QSize(1280, 720));
    QTRY_VERIFY(panel().isVisible() && panel().height() > 0);
    // The layouts the rows asked for are applied before the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QVERIFY(m_f->window->grab().save(folder + u"/lanes-in-main-window.png"_s));
}

VARNELLE_WINDOW_TEST_MAIN(TestLanePanel)
#include "tst_lanepanel.moc"
