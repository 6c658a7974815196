// The shutdown through logind against a stand-in login manager on a private bus of the test's
// own: what it asks, with which flag it powers off, and which box each failing step shows.
// Nothing here reaches the real system bus; the process's idea of the system bus is pointed at
// the private one as well, and that is checked before any case runs.

#include "TestMain.h"
#include "browser/MessageBoxes.h"
#include "study/LogindShutdown.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");

// What the stand-in answers; the recorded calls come back the other way. It answers on a thread
// of its own, as logind answers from a process of its own, so the caller may block on the bus.
struct Script {
    QString canPowerOff;
    bool canPowerOffFails = false;
    bool powerOffFails = false;
};

} // namespace

class StandInLoginManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit StandInLoginManager(const Script &script)
        : m_script(script)
    {
    }

    int canPowerOffCalls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_canPowerOffCalls;
    }
    QList<bool> powerOffCalls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_powerOffCalls;
    }

public Q_SLOTS:
    QString CanPowerOff()
    {
        QMutexLocker lock(&m_mutex);
        ++m_canPowerOffCalls;
        if (m_script.canPowerOffFails)
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("stand-in refuses CanPowerOff"));
        return m_script.canPowerOff;
    }
    void PowerOff(bool interactive)
    {
        QMutexLocker lock(&m_mutex);
        m_powerOffCalls << interactive;
        if (m_script.powerOffFails)
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("stand-in refuses PowerOff"));
    }

private:
    mutable QMutex m_mutex;
    const Script m_script;
    int m_canPowerOffCalls = 0;
    QList<bool> m_powerOffCalls;
};

namespace {

// The stand-in on its own connection under logind's name, for one case.
class StandIn
{
public:
    StandIn(const QString &address, const QString &connectionName, const Script &script)
        : m_name(connectionName)
        , m_manager(new StandInLoginManager(script))
        , m_bus(QDBusConnection::connectToBus(address, connectionName))
    {
        m_manager->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_manager, &QObject::deleteLater);
        m_thread.start();
    }
    ~StandIn()
    {
        m_bus.unregisterService(kService);
        m_bus.unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(m_name);
        m_thread.quit();
        m_thread.wait();
    }
    StandIn(const StandIn &) = delete;
    StandIn &operator=(const StandIn &) = delete;

    bool publish()
    {
        return m_bus.isConnected() && m_bus.registerObject(kPath, m_manager, QDBusConnection::ExportAllSlots)
            && m_bus.registerService(kService);
    }
    const StandInLoginManager &manager() const { return *m_manager; }

private:
    QString m_name;
    QThread m_thread;
    StandInLoginManager *m_manager;
    QDBusConnection m_bus;
};

QString busId(const QDBusConnection &bus)
{
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString() : QString();
}

} // namespace

class TestLogindShutdown : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void powerOff_data();
    void powerOff();
    void unconnectedBus();

private:
    QString m_address;
    QTemporaryDir m_dir;
    QProcess m_daemon;
    int m_case = 0;
};

void TestLogindShutdown::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A bus of the test's own: no activation of services, anybody may own any name.
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                   .arg(m_dir.path())
                   .toUtf8());
    file.close();

    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"),
                    QStringLiteral("--nofork")});
    QVERIFY2(m_daemon.waitForStarted(), "dbus-daemon (Debian package dbus-daemon) is needed");
    while (!m_daemon.canReadLine())
        QVERIFY2(m_daemon.waitForReadyRead(10000), "dbus-daemon printed no address");
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());

    // Should anything in this process reach for the system bus after all, it finds the private one.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
    const QDBusConnection probe = QDBusConnection::connectToBus(m_address, QStringLiteral("probe"));
    const QString privateId = busId(probe);
    QVERIFY(!privateId.isEmpty());
    QCOMPARE(busId(QDBusConnection::systemBus()), privateId);
    QDBusConnection::disconnectFromBus(QStringLiteral("probe"));
}

void TestLogindShutdown::init()
{
    MessageBoxes::clearTestState();
}

void TestLogindShutdown::cleanupTestCase()
{
    m_daemon.terminate();
    m_daemon.waitForFinished();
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
    const QList<bool> plain{false};
    const QList<bool> interactive{true};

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
    const Script script{canPowerOff, canPowerOffFails, powerOffFails};
    StandIn standIn(m_address, QStringLiteral("stand-in-%1").arg(m_case), script);
    if (present)
        QVERIFY(standIn.publish());
    const QString clientName = QStringLiteral("client-%1").arg(m_case);
    const QDBusConnection client = QDBusConnection::connectToBus(m_address, clientName);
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

VARNELLE_TEST_MAIN(TestLogindShutdown)
#include "tst_logindshutdown.moc"
