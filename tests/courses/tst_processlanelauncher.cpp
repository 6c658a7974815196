// The study lanes as processes, with a stand-in program in place of the study assistant: what a
// lane writes reaches the listener message by message, a line written in two parts too; the
// lane is started with its number, student and minutes and the launcher's own arguments, and
// dies with the program that started it; a command reaches its standard input. Only a lane that
// ends well after its ending is clean: a crash, an error, an end without an ending, a program
// that cannot be started are not. Asked to stop, a lane ends by itself, or by force after the
// grace time.

#include "courses/ProcessLaneLauncher.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

Q_DECLARE_METATYPE(LaneMessage)

namespace {

const QString kStandIn = QStringLiteral(VARNELLE_LANE_STAND_IN);
// Long enough that a lane that ends only by force cannot pass for one that ended by itself.
const milliseconds kLongGrace {600000};

QList<LaneMessage> messagesOf(const QSignalSpy &spy, int lane)
{
    QList<LaneMessage> messages;
    for (const QList<QVariant> &call : spy) {
        if (call.at(0).toInt() == lane)
            messages.append(call.at(1).value<LaneMessage>());
    }
    return messages;
}

QStringList kindsOf(const QList<LaneMessage> &messages)
{
    QStringList kinds;
    for (const LaneMessage &m : messages)
        kinds << QJsonDocument::fromJson(m.toLine()).object().value(u"kind"_s).toString();
    return kinds;
}

} // namespace

class TestProcessLaneLauncher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void tellsAndHears();
    void endings_data();
    void endings();
    void stopping_data();
    void stopping();
    void lanesAreApart();
};

void TestProcessLaneLauncher::initTestCase()
{
    qRegisterMetaType<LaneMessage>();
}

void TestProcessLaneLauncher::tellsAndHears()
{
    ProcessLaneLauncher launcher(kLongGrace, kStandIn, {u"--extra"_s, u"tells"_s});
    QSignalSpy messages(&launcher, &LaneLauncher::message);
    QSignalSpy ended(&launcher, &LaneLauncher::ended);
    launcher.start(2, u"王小明"_s, 45);
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 2, 20000);
    const QList<LaneMessage> first = messagesOf(messages, 2);
    QCOMPARE(first.at(0), LaneMessage::started(u"王小明"_s));
    const LaneMessage state = first.at(1);
    QCOMPARE(state.kind, LaneMessage::Kind::State);
    QCOMPARE(state.text, u"--lane 2 --lane-student 王小明 --lane-minutes 45 --extra tells"_s);
    QCOMPARE(state.course, 2);
    QCOMPARE(state.courses, 45);
#ifdef Q_OS_LINUX
    // The signal the lane is sent should this program end without a word.
    QCOMPARE(state.progress, QString::number(SIGTERM));
#endif
    // The lane's ending is written in two parts around the command it waits for.
    QVERIFY(launcher.isRunning(2));
    QCOMPARE(ended.size(), 0);
    launcher.send(2, LaneMessage::command(LaneMessage::Kind::Show));
    QVERIFY(ended.wait(20000));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended[0][0].toInt(), 2);
    QCOMPARE(ended[0][1].toBool(), true);
    // The line after the ending is no message: passed over.
    const QList<LaneMessage> all = messagesOf(messages, 2);
    QCOMPARE(kindsOf(all), (QStringList {u"started"_s, u"state"_s, u"ended"_s}));
    QCOMPARE(all.at(2), LaneMessage::ended(u"王小明"_s, LaneMessage::Result::Skipped));
    QVERIFY(!launcher.isRunning(2));
}

void TestProcessLaneLauncher::endings_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QStringList>("kinds"); // of the messages told, in order
    QTest::addColumn<bool>("cleanly");
    QTest::newRow("crash") << kStandIn << u"crashes"_s << QStringList {u"started"_s} << false;
    QTest::newRow("ends well without an ending") << kStandIn << u"quits"_s << QStringList {u"started"_s} << false;
    QTest::newRow("an ending, then an error")
        << kStandIn << u"fails"_s << QStringList {u"started"_s, u"ended"_s} << false;
    QTest::newRow("the last line without its end") << kStandIn << u"trails"_s << QStringList {u"ended"_s} << true;
    QTest::newRow("no such program") << (kStandIn + u".missing"_s) << u"tells"_s << QStringList() << false;
}

void TestProcessLaneLauncher::endings()
{
    QFETCH(QString, program);
    QFETCH(QString, behaviour);
    QFETCH(QStringList, kinds);
    QFETCH(bool, cleanly);
    ProcessLaneLauncher launcher(kLongGrace, program, {behaviour});
    QSignalSpy messages(&launcher, &LaneLauncher::message);
    QSignalSpy ended(&launcher, &LaneLauncher::ended);
    // What the launcher told, in its order: the messages' counts at each end.
    QList<qsizetype> messagesAtEnd;
    connect(&launcher, &LaneLauncher::ended, this, [&] { messagesAtEnd.append(messages.size()); });
    launcher.start(1, u"李小红"_s, 30);
    QVERIFY(ended.wait(20000));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended[0][0].toInt(), 1);
    QCOMPARE(ended[0][1].toBool(), cleanly);
    QCOMPARE(kindsOf(messagesOf(messages, 1)), kinds);
    QVERIFY(!launcher.isRunning(1));
    // The number is free again.
    launcher.start(1, u"李小红"_s, 30);
    QVERIFY(ended.wait(20000));
    QCOMPARE(ended.size(), 2);
    // Every message of a run came before its end, none after it.
    QCOMPARE(messagesAtEnd, (QList<qsizetype> {kinds.size(), 2 * kinds.size()}));
    QCOMPARE(messages.size(), 2 * kinds.size());
}

void TestProcessLaneLauncher::stopping_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<int>("graceMs");
    // One that ends at "stop" does so long before the grace time; one that does not is killed.
    QTest::newRow("ends when told") << u"obeys"_s << int(kLongGrace.count());
    QTest::newRow("killed after the grace time") << u"ignores"_s << 50;
}

void TestProcessLaneLauncher::stopping()
{
    QFETCH(QString, behaviour);
    QFETCH(int, graceMs);
    ProcessLaneLauncher launcher(milliseconds(graceMs), kStandIn, {behaviour});
    QSignalSpy messages(&launcher, &LaneLauncher::message);
    QSignalSpy ended(&launcher, &LaneLauncher::ended);
    launcher.start(1, u"张大力"_s, 30);
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 20000);
    launcher.stop(1);
    // Asked twice, as a person may press twice: the grace time runs from the first.
    launcher.stop(1);
    QVERIFY(ended.wait(20000));
    QCOMPARE(ended.size(), 1);
    // Stopped before its student's end: not clean.
    QCOMPARE(ended[0][1].toBool(), false);
    QVERIFY(!launcher.isRunning(1));
}

void TestProcessLaneLauncher::lanesAreApart()
{
    ProcessLaneLauncher launcher(kLongGrace, kStandIn, {u"obeys"_s});
    QSignalSpy messages(&launcher, &LaneLauncher::message);
    QSignalSpy ended(&launcher, &LaneLauncher::ended);
    launcher.start(1, u"王小明"_s, 30);
    launcher.start(3, u"李小红"_s, 30);
    // A number that runs already is not started twice.
    QTest::ignoreMessage(QtWarningMsg, "lane 3 is started while it still runs; the start is left out");
    launcher.start(3, u"张大力"_s, 30);
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 2, 20000);
    QCOMPARE(messagesOf(messages, 1), QList<LaneMessage> {LaneMessage::started(u"王小明"_s)});
    QCOMPARE(messagesOf(messages, 3), QList<LaneMessage> {LaneMessage::started(u"李小红"_s)});
    launcher.stop(3);
    QVERIFY(ended.wait(20000));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended[0][0].toInt(), 3);
    QVERIFY(launcher.isRunning(1));
    QVERIFY(!launcher.isRunning(3));
    launcher.stop(1);
    QVERIFY(ended.wait(20000));
    QCOMPARE(ended[1][0].toInt(), 1);
    QCOMPARE(messages.size(), 2);
}

QTEST_GUILESS_MAIN(TestProcessLaneLauncher)
#include "tst_processlanelauncher.moc"
