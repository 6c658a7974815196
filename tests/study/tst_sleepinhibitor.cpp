// The sleep inhibitor against a stand-in login manager and a stand-in screen saver on a private
// bus of the test's own, which stands for the system and the session bus alike: what it asks for,
// that it holds nothing until asked, that every way of letting go really closes logind's
// descriptor and gives the cookie back, and that a bus or a logind that is missing or refuses is
// told once and nothing more.

#include "StandInLogin.h"
#include "StandInScreenSaver.h"
#include "TestMain.h"
#include "study/SleepInhibitor.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

enum class Logind { Present, Absent, Refuses, NoBus };

} // namespace

Q_DECLARE_METATYPE(Logind)

class TestSleepInhibitor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void holdAndLetGo_data();
    void holdAndLetGo();
    void answerAfterTheRelease();
    void suspendedHoldsNothing();

private:
    // A fresh stand-in pair and a client connection for each case, so that nothing carries over.
    struct Rig {
        std::unique_ptr<StandInLogin> login;
        std::unique_ptr<StandInScreenSaver> screenSaver;
        QString clientName;
        QDBusConnection client {QString()};
        ~Rig() { QDBusConnection::disconnectFromBus(clientName); }
    };
    void makeRig(Rig &rig, Logind logind, bool screenSaver);

    PrivateBus m_bus;
    int m_case = 0;
};

void TestSleepInhibitor::initTestCase()
{
    const QString problem = m_bus.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestSleepInhibitor::makeRig(Rig &rig, Logind logind, bool screenSaver)
{
    ++m_case;
    StandInScript script;
    script.inhibitFails = logind == Logind::Refuses;
    rig.login = std::make_unique<StandInLogin>(m_bus.address(), QStringLiteral("login-%1").arg(m_case), script);
    if (logind == Logind::Present || logind == Logind::Refuses)
        QVERIFY(rig.login->publish());
    rig.screenSaver
        = std::make_unique<StandInScreenSaver>(m_bus.address(), QStringLiteral("screensaver-%1").arg(m_case));
    if (screenSaver)
        QVERIFY(rig.screenSaver->publish());
    rig.clientName = QStringLiteral("client-%1").arg(m_case);
    rig.client = logind == Logind::NoBus ? QDBusConnection(QStringLiteral("never connected"))
                                         : QDBusConnection::connectToBus(m_bus.address(), rig.clientName);
}

void TestSleepInhibitor::holdAndLetGo_data()
{
    QTest::addColumn<Logind>("logind");
    QTest::addColumn<bool>("screenSaver");
    QTest::addColumn<bool>("destroyed"); // let go by going away rather than by release()

    QTest::newRow("logind and a screen saver, released") << Logind::Present << true << false;
    QTest::newRow("logind and a screen saver, destroyed") << Logind::Present << true << true;
    QTest::newRow("logind alone, destroyed") << Logind::Present << false << true;
    QTest::newRow("no logind, a screen saver") << Logind::Absent << true << false;
    QTest::newRow("logind refuses") << Logind::Refuses << false << false;
    QTest::newRow("no bus at all") << Logind::NoBus << false << true;
}

void TestSleepInhibitor::holdAndLetGo()
{
    QFETCH(Logind, logind);
    QFETCH(bool, screenSaver);
    QFETCH(bool, destroyed);
    Rig rig;
    makeRig(rig, logind, screenSaver);
    const StandInLoginManager &manager = rig.login->manager();
    const StandInScreenSaverObject &saver = rig.screenSaver->screenSaver();
    const bool logindAsked = logind == Logind::Present || logind == Logind::Refuses;
    const bool logindHolds = logind == Logind::Present;
    const bool saverHolds = screenSaver && logind != Logind::NoBus;

    auto inhibitor = std::make_unique<SleepInhibitor>(rig.client, rig.client);
    QSignalSpy unavailable(inhibitor.get(), &SleepInhibitor::unavailable);
    // Made and left alone, it asks for nothing: whatever it had sent would have been handled before
    // a round trip of the same connection.
    if (logind != Logind::NoBus) {
        if (logindAsked)
            QVERIFY(rig.login->roundTrip(rig.client));
        if (screenSaver)
            QVERIFY(rig.screenSaver->roundTrip(rig.client));
    }
    QVERIFY(manager.inhibitCalls().isEmpty());
    QVERIFY(saver.inhibitCalls().isEmpty());

    // Held twice over, two rounds: each round asks once, and a failure is told only in the first.
    for (int round = 1; round <= 2; ++round) {
        inhibitor->hold();
        inhibitor->hold();
        if (logindAsked)
            QTRY_COMPARE(manager.inhibitCalls().size(), round);
        if (logindHolds)
            QTRY_VERIFY(inhibitor->holdsDescriptor());
        else
            QTRY_COMPARE(unavailable.count(), 1);
        if (saverHolds)
            QTRY_VERIFY(inhibitor->holdsCookie());
        QCOMPARE(manager.openInhibitors(), logindHolds ? 1 : 0);
        QCOMPARE(saver.heldCookies().size(), saverHolds ? 1 : 0);
        if (round == 2 && destroyed)
            inhibitor.reset();
        else
            inhibitor->release();
        QTRY_COMPARE(manager.openInhibitors(), 0);
        QTRY_VERIFY(saver.heldCookies().isEmpty());
    }
    QCOMPARE(unavailable.count(), logindHolds ? 0 : 1);
    if (!unavailable.isEmpty())
        QCOMPARE(unavailable.constFirst().constFirst().toString(), SleepInhibitor::kUnavailableText);

    QCOMPARE(manager.inhibitCalls().size(), logindAsked ? 2 : 0);
    for (const StandInInhibitCall &call : manager.inhibitCalls()) {
        QCOMPARE(call.what, QStringLiteral("sleep:idle"));
        QCOMPARE(call.who, QStringLiteral("Varnelle挂机助手"));
        QCOMPARE(call.why, QStringLiteral("自动挂机学习中"));
        QCOMPARE(call.mode, QStringLiteral("block"));
    }
    QCOMPARE(saver.inhibitCalls().size(), saverHolds ? 2 : 0);
    for (const StandInScreenSaverObject::Call &call : saver.inhibitCalls()) {
        QCOMPARE(call.application, QStringLiteral("Varnelle挂机助手"));
        QCOMPARE(call.reason, QStringLiteral("自动挂机学习中"));
    }
    // Each cookie handed out came back, and nothing else did.
    QCOMPARE(saver.uninhibited(), saverHolds ? (QList<quint32> {41, 42}) : QList<quint32> {});
}

void TestSleepInhibitor::answerAfterTheRelease()
{
    // Let go before the answers are in: what they bring is let go as it comes.
    Rig rig;
    makeRig(rig, Logind::Present, true);
    SleepInhibitor inhibitor(rig.client, rig.client);
    inhibitor.hold();
    inhibitor.release();
    QTRY_COMPARE(rig.login->manager().inhibitCalls().size(), 1);
    QTRY_COMPARE(rig.screenSaver->screenSaver().uninhibited(), QList<quint32> {41});
    QTRY_COMPARE(rig.login->manager().openInhibitors(), 0);
    QVERIFY(!inhibitor.holdsDescriptor());
    QVERIFY(!inhibitor.holdsCookie());

    // Held again while an answer is on its way: that answer is the one kept, no second is asked.
    inhibitor.hold();
    inhibitor.release();
    inhibitor.hold();
    QTRY_VERIFY(inhibitor.holdsDescriptor() && inhibitor.holdsCookie());
    QCOMPARE(rig.login->manager().inhibitCalls().size(), 2);
    QCOMPARE(rig.login->manager().openInhibitors(), 1);
}

void TestSleepInhibitor::suspendedHoldsNothing()
{
    Rig rig;
    makeRig(rig, Logind::Present, true);
    SleepInhibitor inhibitor(rig.client, rig.client);
    inhibitor.hold();
    QTRY_VERIFY(inhibitor.holdsDescriptor() && inhibitor.holdsCookie());
    inhibitor.setSuspended(true);
    QCOMPARE(rig.login->manager().openInhibitors(), 0); // closed at once, not later
    QTRY_VERIFY(rig.screenSaver->screenSaver().heldCookies().isEmpty());
    // A hold asked for meanwhile waits until the suspension is lifted.
    inhibitor.release();
    inhibitor.hold();
    QVERIFY(rig.login->roundTrip(rig.client));
    QCOMPARE(rig.login->manager().inhibitCalls().size(), 1);
    inhibitor.setSuspended(false);
    QTRY_VERIFY(inhibitor.holdsDescriptor() && inhibitor.holdsCookie());
    QCOMPARE(rig.login->manager().openInhibitors(), 1);
}

VARNELLE_TEST_MAIN(TestSleepInhibitor)
#include "tst_sleepinhibitor.moc"
