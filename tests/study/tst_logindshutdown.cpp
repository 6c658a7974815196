// The shutdown through logind against a stand-in login manager on a private bus of the test's
// own: what it asks, with which flag it powers off, and which box each failing step shows.
// Nothing here reaches the real system bus; the process's idea of the system bus is pointed at
// the private one as well, and that is checked before any case runs.

#include "StandInLogin.h"
#include "TestMain.h"
#include "browser/MessageBoxes.h"
#include "study/LogindShutdown.h"
#include "study/SleepInhibitor.h"

#include <QDBusConnection>
#include <QTest>

class TestLogindShutdown : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void powerOff_data();
    void powerOff();
    void unconnectedBus();
    void ownInhibitorLetGoForPowerOff_data();
    void ownInhibitorLetGoForPowerOff();

private:
    PrivateBus m_bus;
    int m_case = 0;
};

void TestLogindShutdown::initTestCase()
{
    const QString problem = m_bus.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestLogindShutdown::init()
{
    MessageBoxes::clearTestState();
}

void TestLogindShutdown::powerOff_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("canPowerOff");
    QTest::addColumn<bool>("canPowerOffFails");
    QTest::addColumn<bool>("powerOffFails");
    QTest::addColumn<QList<bool>>("powerOffCalls");
    QTest::addColumn<QString>("failedStep");

    const QString can = QStringLiteral("CanPowerOff() Failed");
    const QString power = QStringLiteral("PowerOff() Failed");
    const QList<bool> none;
    const QList<bool> plain {false};
    const QList<bool> interactive {true};

    QTest::newRow("yes") << true << QStringLiteral("yes") << false << false << plain << QString();
    QTest::newRow("challenge asks for authorisation")
        << true << QStringLiteral("challenge") << false << false << interactive << QString();
    // Not allowed, not available, or an answer logind does not give: nothing is powered off.
    QTest::newRow("no") << true << QStringLiteral("no") << false << false << none << can;
    QTest::newRow("na") << true << QStringLiteral("na") << false << false << none << can;
    QTest::newRow("unknown answer") << true << QStringLiteral("maybe") << false << false << none << can;
    QTest::newRow("empty answer") << true << QString() << false << false << none << can;
    QTest::newRow("CanPowerOff error") << true << QStringLiteral("yes") << true << false << none << can;
    QTest::newRow("no login manager") << false << QStringLiteral("yes") << false << false << none << can;
    QTest::newRow("PowerOff refused") << true << QStringLiteral("yes") << false << true << plain << power;
    QTest::newRow("authorisation refused")
        << true << QStringLiteral("challenge") << false << true << interactive << power;
}

void TestLogindShutdown::powerOff()
{
    QFETCH(bool, present);
    QFETCH(QString, canPowerOff);
    QFETCH(bool, canPowerOffFails);
    QFETCH(bool, powerOffFails);
    QFETCH(QList<bool>, powerOffCalls);
    QFETCH(QString, failedStep);

    ++m_case;
    const StandInScript script {canPowerOff, canPowerOffFails, powerOffFails};
    StandInLogin standIn(m_bus.address(), QStringLiteral("stand-in-%1").arg(m_case), script);
    if (present)
        QVERIFY(standIn.publish());
    const QString clientName = QStringLiteral("client-%1").arg(m_case);
    const QDBusConnection client = QDBusConnection::connectToBus(m_bus.address(), clientName);
    QVERIFY(client.isConnected());
    if (!failedStep.isEmpty())
        MessageBoxes::setNextAnswer(QMessageBox::Ok);

    LogindShutdown shutdown(client);
    const bool poweredOff = shutdown.powerOff();
    QDBusConnection::disconnectFromBus(clientName);

    QCOMPARE(poweredOff, failedStep.isEmpty());
    QCOMPARE(standIn.manager().canPowerOffCalls(), present ? 1 : 0);
    QCOMPARE(standIn.manager().powerOffCalls(), powerOffCalls);
    if (failedStep.isEmpty()) {
        QVERIFY(MessageBoxes::shown().isEmpty());
    } else {
        QVERIFY(!MessageBoxes::hasQueuedAnswers());
        QCOMPARE(MessageBoxes::shown().size(), 1);
        const MessageBoxes::Shown &box = MessageBoxes::shown().constFirst();
        QCOMPARE(box.kind, MessageBoxes::Kind::Plain);
        QCOMPARE(box.title, failedStep);
        QCOMPARE(box.text, QStringLiteral("Exit Error"));
    }
}

void TestLogindShutdown::unconnectedBus()
{
    // What the program gets when there is no system bus to reach.
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    LogindShutdown shutdown(QDBusConnection(QStringLiteral("never connected")));
    QVERIFY(!shutdown.powerOff());
    QCOMPARE(MessageBoxes::shown().size(), 1);
    QCOMPARE(MessageBoxes::shown().constFirst().title, QStringLiteral("CanPowerOff() Failed"));
    QCOMPARE(MessageBoxes::shown().constFirst().text, QStringLiteral("Exit Error"));
}

void TestLogindShutdown::ownInhibitorLetGoForPowerOff_data()
{
    QTest::addColumn<bool>("powerOffFails");
    QTest::newRow("powered off") << false;
    QTest::newRow("PowerOff refused") << true;
}

void TestLogindShutdown::ownInhibitorLetGoForPowerOff()
{
    // The run's finishing action while the program keeps the computer awake: PowerOff finds none
    // of the program's inhibitors open. A computer that stays on is kept awake again.
    QFETCH(bool, powerOffFails);
    ++m_case;
    StandInLogin standIn(m_bus.address(), QStringLiteral("stand-in-%1").arg(m_case),
        StandInScript {QStringLiteral("yes"), false, powerOffFails});
    QVERIFY(standIn.publish());
    const QString clientName = QStringLiteral("client-%1").arg(m_case);
    const QDBusConnection client = QDBusConnection::connectToBus(m_bus.address(), clientName);
    {
        SleepInhibitor inhibitor(client, client);
        inhibitor.hold();
        QTRY_VERIFY(inhibitor.holdsDescriptor());
        QCOMPARE(standIn.manager().openInhibitors(), 1);
        if (powerOffFails)
            MessageBoxes::setNextAnswer(QMessageBox::Ok);

        LogindShutdown shutdown(client, &inhibitor);
        QCOMPARE(shutdown.powerOff(), !powerOffFails);
        QCOMPARE(standIn.manager().openAtPowerOff(), QList<int> {0});
        QCOMPARE(inhibitor.isSuspended(), !powerOffFails);
        if (powerOffFails) {
            QTRY_VERIFY(inhibitor.holdsDescriptor());
            QCOMPARE(standIn.manager().openInhibitors(), 1);
        } else {
            QVERIFY(standIn.roundTrip(client));
            QVERIFY(!inhibitor.holdsDescriptor());
            QCOMPARE(standIn.manager().inhibitCalls().size(), 1);
        }
    }
    QDBusConnection::disconnectFromBus(clientName);
}

VARNELLE_TEST_MAIN(TestLogindShutdown)
#include "tst_logindshutdown.moc"
