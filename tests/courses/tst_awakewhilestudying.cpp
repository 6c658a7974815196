// When the computer is kept awake: the course run and the panel watch as the program has them,
// on the course pages, with the sleep inhibitor on a private bus whose stand-in logind shows
// which inhibitors are open. Held from the run's first course or a player found in tab page 1
// until both have stopped (a box over the player, which hides the panel, stops neither), let go
// when the program ends, never held by a start that studies nothing.

#include "CourseFixture.h"
#include "StandInLogin.h"
#include "WindowTestMain.h"
#include "courses/AwakeWhileStudying.h"
#include "study/CourseHistory.h"
#include "study/RunJournal.h"
#include "study/SleepInhibitor.h"
#include "study/StudyPanelWatch.h"

#include <QDBusMessage>

#include <memory>

class TestAwakeWhileStudying : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void runHoldsUntilItEnds_data();
    void runHoldsUntilItEnds();
    void startsThatStudyNothing_data();
    void startsThatStudyNothing();
    void keepAliveAloneAndProgramEnd();
    void unavailableIsJournalledOnce();

private:
    // What the composition root adds to the run: the panel watch, the journal and this.
    struct Awake {
        Awake(CourseFixture &f, const QDBusConnection &bus)
            : inhibitor(bus, bus)
            , panel(f.context)
            , awake(std::make_unique<AwakeWhileStudying>(f.context, f.run, panel, inhibitor, journal))
        {
        }
        SleepInhibitor inhibitor;
        StudyPanelWatch panel;
        CourseHistory history;
        RunJournal journal {history};
        std::unique_ptr<AwakeWhileStudying> awake;
    };

    // Inhibitors the stand-in holds open, once every call sent before has reached it: the
    // inhibitor's calls do not wait, but a blocking call on the same connection comes after them.
    int openInhibitors();
    int inhibitCalls();
    // A course player in tab page 1, with a frame as the platform's has, and the panel's tick.
    void showPlayer(CourseFixture &f, Awake &a);

    PrivateBus m_bus;
    int m_case = 0;
    std::unique_ptr<StandInLogin> m_login;
    QString m_clientName;
    QDBusConnection m_client {QString()};
};

namespace {

const QString kDone = QStringLiteral("已完成");

QList<CourseTableRow> courses(const QStringList &progress)
{
    QList<CourseTableRow> rows;
    for (qsizetype k = 0; k < progress.size(); ++k)
        rows.append({QStringLiteral("课程%1").arg(k + 1), progress.at(k)});
    return rows;
}

} // namespace

void TestAwakeWhileStudying::initTestCase()
{
    const QString problem = m_bus.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestAwakeWhileStudying::init()
{
    ++m_case;
    m_login = std::make_unique<StandInLogin>(m_bus.address(), QStringLiteral("login-%1").arg(m_case), StandInScript {});
    QVERIFY(m_login->publish());
    m_clientName = QStringLiteral("client-%1").arg(m_case);
    m_client = QDBusConnection::connectToBus(m_bus.address(), m_clientName);
    QVERIFY(m_client.isConnected());
}

void TestAwakeWhileStudying::cleanup()
{
    m_client = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(m_clientName);
    m_login.reset();
}

int TestAwakeWhileStudying::openInhibitors()
{
    m_client.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("CanPowerOff")));
    return m_login->manager().openInhibitors();
}

int TestAwakeWhileStudying::inhibitCalls()
{
    openInhibitors();
    return int(m_login->manager().inhibitCalls().size());
}

void TestAwakeWhileStudying::showPlayer(CourseFixture &f, Awake &a)
{
    f.site.server.set(QStringLiteral("/player.html"),
        QStringLiteral("<title>课程播放</title><span id=\"lblCourseName\">课程1</span>"
                       "<iframe src=\"/home.html\"></iframe>"));
    QVERIFY(load(f.tab(1), f.site.url(QStringLiteral("/player.html"))));
    a.panel.TSTimerTimer();
    QVERIFY(f.state.playerPresent);
}

void TestAwakeWhileStudying::runHoldsUntilItEnds_data()
{
    QTest::addColumn<bool>("lastCourse"); // the run ends at its last course, else by a new start that is cancelled
    QTest::addColumn<bool>("playerShown"); // the study panel shows as the run ends

    QTest::newRow("last course finished") << true << false;
    QTest::newRow("new start cancelled") << false << false;
    QTest::newRow("new start cancelled, the player studies on") << false << true;
}

void TestAwakeWhileStudying::runHoldsUntilItEnds()
{
    QFETCH(bool, lastCourse);
    QFETCH(bool, playerShown);
    CourseFixture f(courses({QStringLiteral("0%"), QStringLiteral("10%")}));
    QVERIFY(f.ok);
    Awake a(f, m_client);
    QCOMPARE(inhibitCalls(), 0);

    f.startWith({0}, 1);
    QVERIFY(f.state.autoSwitchMode);
    // The run alone: tab page 1 shows no player, the panel stays hidden.
    QVERIFY(!f.window.panelVisible());
    QTRY_COMPARE(openInhibitors(), 1);
    // Its ticks while the course goes on change nothing.
    f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
    f.run.fkTimerTimer();
    QCOMPARE(openInhibitors(), 1);

    if (playerShown)
        showPlayer(f, a);
    if (lastCourse) {
        f.site.setProgress(1, kDone);
        f.arriveDuring(WaitPoint::TickCourseList, QStringLiteral("/list.html"));
        f.run.fkTimerTimer();
    } else {
        f.cancelChoice();
        f.run.Btn_cdfkClick();
    }
    QVERIFY(!f.state.autoSwitchMode);
    if (playerShown) {
        // The keep-alive still studies: held until the player goes too.
        QCOMPARE(openInhibitors(), 1);
        f.window.closeSecondPage();
        a.panel.TSTimerTimer();
    }
    QTRY_COMPARE(openInhibitors(), 0);
    QCOMPARE(inhibitCalls(), 1);
}

void TestAwakeWhileStudying::startsThatStudyNothing_data()
{
    QTest::addColumn<QStringList>("progress");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("choice cancelled") << QStringList {QStringLiteral("0%")} << true;
    QTest::newRow("every chosen course finished") << QStringList {kDone, QStringLiteral("0%")} << false;
}

void TestAwakeWhileStudying::startsThatStudyNothing()
{
    QFETCH(QStringList, progress);
    QFETCH(bool, cancelled);
    CourseFixture f(courses(progress));
    QVERIFY(f.ok);
    Awake a(f, m_client);
    // The run is marked active while the person chooses, and the panel ticks on meanwhile: that
    // is not studying yet.
    bool activeDuringChoice = false;
    bool wantedDuringChoice = true;
    f.onDialog([&](Tfrm_cdfk &) {
        a.panel.TSTimerTimer();
        activeDuringChoice = f.state.autoSwitchMode;
        wantedDuringChoice = a.inhibitor.isWanted();
    });
    if (cancelled)
        f.cancelChoice();
    else
        f.choose({0});
    f.run.Btn_cdfkClick();
    QVERIFY(activeDuringChoice);
    QVERIFY(!wantedDuringChoice);
    a.panel.TSTimerTimer();
    QCOMPARE(inhibitCalls(), 0);
    QVERIFY(!a.inhibitor.isWanted());
}

void TestAwakeWhileStudying::keepAliveAloneAndProgramEnd()
{
    CourseFixture f(courses({QStringLiteral("0%")}));
    QVERIFY(f.ok);
    Awake a(f, m_client);
    a.panel.TSTimerTimer();
    QCOMPARE(inhibitCalls(), 0);

    showPlayer(f, a);
    QTRY_COMPARE(openInhibitors(), 1);
    // A box over the player hides the panel; the player studies on behind it.
    bool shown = true;
    bool studying = false;
    QVERIFY(whileBoxOpen(f.tab(1), [&] {
        a.panel.TSTimerTimer();
        shown = f.window.panelVisible();
        studying = a.awake->studying() && a.inhibitor.isWanted();
    }));
    QVERIFY(!shown);
    QVERIFY(studying);
    QCOMPARE(openInhibitors(), 1);
    f.window.closeSecondPage();
    a.panel.TSTimerTimer();
    QTRY_COMPARE(openInhibitors(), 0);

    // Studying again when the program ends: its going lets go.
    f.window.views().add();
    showPlayer(f, a);
    QTRY_COMPARE(openInhibitors(), 1);
    a.awake.reset();
    QTRY_COMPARE(openInhibitors(), 0);
    QCOMPARE(inhibitCalls(), 2);
}

void TestAwakeWhileStudying::unavailableIsJournalledOnce()
{
    // No bus to ask: the run goes on, and the journal says once that the computer may sleep.
    CourseFixture f(courses({QStringLiteral("0%"), QStringLiteral("0%")}));
    QVERIFY(f.ok);
    Awake a(f, QDBusConnection(QStringLiteral("never connected")));
    f.startWith({0, 1}, 1);
    showPlayer(f, a);
    f.window.closeSecondPage();
    a.panel.TSTimerTimer();
    f.window.views().add();
    showPlayer(f, a);
    QVERIFY(f.state.autoSwitchMode);
    QVERIFY(f.run.timer()->isActive());
    QCOMPARE(a.journal.entries().size(), 1);
    QCOMPARE(a.journal.entries().constFirst().kind, RunJournal::Kind::Status);
    QCOMPARE(a.journal.entries().constFirst().text, SleepInhibitor::kUnavailableText);
}

VARNELLE_WINDOW_TEST_MAIN(TestAwakeWhileStudying)
#include "tst_awakewhilestudying.moc"
