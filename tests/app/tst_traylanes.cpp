// The tray's menu and the study lanes, as the program puts them together: while lanes are on the
// program's lane board, the menu has an entry a lane after "打开主窗口", "显示 1 张三", in the
// lanes' order, following the board as lanes come, change students, fall free and go; the other
// entries stay where they were. Choosing a lane's entry brings that lane's window forward: the
// queue of lanes sends the lane "show".

#include "FakeLaneLauncher.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/LaneMenuEntries.h"
#include "app/TrayIcon.h"
#include "browser/MessageBoxes.h"
#include "courses/LaneBoard.h"
#include "courses/LaneQueue.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The menu's entries as a person reads them, a disabled one in brackets; separators as "-".
QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            texts << u"-"_s;
        else
            texts << (action->isEnabled() ? action->text() : u"["_s + action->text() + u"]"_s);
    }
    return texts;
}

// The entries of the tray without lanes, after "打开主窗口".
const QStringList kOtherEntries {u"运行记录"_s, u"排队挂机…"_s, u"[停止挂机]"_s, u"设置…"_s, u"-"_s, u"退出"_s};

} // namespace

class TestTrayLanes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void entriesFollowTheBoard();
    void entryShowsTheLane_data();
    void entryShowsTheLane();

private:
    LaneBoard &board() { return m_f->program->laneBoard(); }
    TrayIcon &tray() { return m_f->program->tray(); }
    QStringList menu() { return menuTexts(tray().PopupMenu1()); }

    FakeLaneLauncher m_launcher;
    std::unique_ptr<WindowFixture> m_f;
};

void TestTrayLanes::init()
{
    MessageBoxes::clearTestState();
    m_launcher.starts.clear();
    m_launcher.sent.clear();
    m_launcher.running.clear();
    m_f = std::make_unique<WindowFixture>(true, WindowFixture::testTimings(), nullptr, nullptr,
        [this](ProgramAssembly::Services &services) { services.laneLauncher = &m_launcher; });
}

void TestTrayLanes::cleanup()
{
    m_f.reset();
    MessageBoxes::clearTestState();
}

void TestTrayLanes::entriesFollowTheBoard()
{
    QCOMPARE(menu(), QStringList {u"打开主窗口"_s} + kOtherEntries);
    QCOMPARE(tray().laneEntries()->entries().size(), 0);

    board().laneStarted(1, u"张三"_s);
    board().laneStarted(2, u"李四"_s);
    board().laneFree(3);
    QCOMPARE(menu(),
        (QStringList {u"打开主窗口"_s, u"显示 1 张三"_s, u"显示 2 李四"_s, u"[显示 3 空闲]"_s} + kOtherEntries));

    // What a lane tells leaves its entry as it is; a lane that takes its next student names them.
    LaneMessage state;
    state.student = u"李四"_s;
    state.course = 2;
    state.courses = 3;
    state.activity = LaneMessage::Activity::Studying;
    board().apply(2, state);
    board().apply(1, LaneMessage::ended(u"张三"_s, LaneMessage::Result::Done));
    board().laneStarted(3, u"王小明"_s);
    QCOMPARE(menu(),
        (QStringList {u"打开主窗口"_s, u"显示 1 张三"_s, u"显示 2 李四"_s, u"显示 3 王小明"_s} + kOtherEntries));
    board().laneStarted(1, u"赵六"_s);
    board().laneRestarting(2, u"李四"_s);
    board().laneFree(3);
    QCOMPARE(menu(),
        (QStringList {u"打开主窗口"_s, u"显示 1 赵六"_s, u"显示 2 李四"_s, u"[显示 3 空闲]"_s} + kOtherEntries));

    // Each entry names its own lane, whichever row it sits in.
    QSignalSpy shown(tray().laneEntries(), &LaneMenuEntries::showRequested);
    tray().laneEntries()->entry(2)->trigger();
    tray().laneEntries()->entry(1)->trigger();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0][0].toInt(), 2);
    QCOMPARE(shown[1][0].toInt(), 1);
    QCOMPARE(tray().laneEntries()->entry(4), nullptr);

    // The queue over: no entries left, the menu as it was.
    board().clear();
    QCOMPARE(menu(), QStringList {u"打开主窗口"_s} + kOtherEntries);
    QCOMPARE(tray().laneEntries()->entries().size(), 0);
    QCOMPARE(tray().laneEntries()->entry(1), nullptr);
    board().laneStarted(1, u"钱七"_s);
    QCOMPARE(menu(), (QStringList {u"打开主窗口"_s, u"显示 1 钱七"_s} + kOtherEntries));
}

void TestTrayLanes::entryShowsTheLane_data()
{
    QTest::addColumn<int>("lane");
    QTest::newRow("the first lane") << 1;
    QTest::newRow("the last lane") << 3;
}

void TestTrayLanes::entryShowsTheLane()
{
    QFETCH(int, lane);
    LaneQueue &queue = *m_f->program->laneQueue();
    const QStringList students {u"张三"_s, u"李四"_s, u"王小明"_s, u"赵六"_s};
    QVERIFY(queue.start(students, FinishAction::Stop, 45, 3));
    QCOMPARE(m_launcher.starts.size(), 3);
    QCOMPARE(menu(),
        (QStringList {u"打开主窗口"_s, u"显示 1 张三"_s, u"显示 2 李四"_s, u"显示 3 王小明"_s} + kOtherEntries)
            .replaceInStrings(u"[停止挂机]"_s, u"停止挂机"_s));

    QAction *entry = tray().laneEntries()->entry(lane);
    QVERIFY(entry);
    entry->trigger();
    QCOMPARE(m_launcher.sent, (QList<QPair<int, LaneMessage::Kind>> {{lane, LaneMessage::Kind::Show}}));

    // The lane's next student: the same entry names them and still shows that lane.
    m_launcher.finish(lane, LaneMessage::Result::Done);
    QCOMPARE(queue.laneStudent(lane), students[3]);
    QCOMPARE(tray().laneEntries()->entry(lane)->text(), u"显示 %1 赵六"_s.arg(lane));
    tray().laneEntries()->entry(lane)->trigger();
    QCOMPARE(m_launcher.sent.size(), 2);
    QCOMPARE(m_launcher.sent[1], (QPair<int, LaneMessage::Kind> {lane, LaneMessage::Kind::Show}));
}

VARNELLE_WINDOW_TEST_MAIN(TestTrayLanes)
#include "tst_traylanes.moc"
