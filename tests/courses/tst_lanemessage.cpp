// The lines a study lane and the program that started it tell each other: every kind of message
// written as a line and read back as it was; lines that are no such message (not JSON, not an
// object, a kind nobody knows, what something else in the lane printed) read as none; fields a
// reader does not know are passed over; an ending whose result cannot be read counts as skipped.

#include "courses/LaneMessage.h"

#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(LaneMessage)
Q_DECLARE_METATYPE(LaneMessage::Result)

using namespace Qt::StringLiterals;

class TestLaneMessage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void notAMessage_data();
    void notAMessage();
    void endingsResult_data();
    void endingsResult();
};

namespace {

LaneMessage stateMessage()
{
    LaneMessage m;
    m.kind = LaneMessage::Kind::State;
    m.student = u"李小红"_s;
    m.course = 2;
    m.courses = 3;
    m.progress = u"45%"_s;
    // Over a month of study, in milliseconds: more than 32 bits hold.
    m.elapsedMs = 3'000'000'000LL;
    m.activity = LaneMessage::Activity::Recovering;
    m.text = u"第 2/3 门  进度 45%  已学习 2小时05分"_s;
    return m;
}

} // namespace

void TestLaneMessage::roundTrip_data()
{
    QTest::addColumn<LaneMessage>("message");
    QTest::newRow("started") << LaneMessage::started(u"王小明"_s);
    QTest::newRow("state") << stateMessage();
    for (const auto activity : {LaneMessage::Activity::LoggingIn, LaneMessage::Activity::Studying,
             LaneMessage::Activity::HandedOff, LaneMessage::Activity::Ended}) {
        LaneMessage m = stateMessage();
        m.activity = activity;
        m.elapsedMs = 0;
        QTest::addRow("state, activity %d", int(activity)) << m;
    }
    QTest::newRow("ended done") << LaneMessage::ended(u"王小明"_s, LaneMessage::Result::Done);
    QTest::newRow("ended with nothing left") << LaneMessage::ended(u"王小明"_s, LaneMessage::Result::Nothing);
    QTest::newRow("ended skipped, with why")
        << LaneMessage::ended(u"张大力"_s, LaneMessage::Result::Skipped, u"登陆后打不开学员的课程列表。"_s);
    QTest::newRow("show") << LaneMessage::command(LaneMessage::Kind::Show);
    QTest::newRow("stop") << LaneMessage::command(LaneMessage::Kind::Stop);
}

void TestLaneMessage::roundTrip()
{
    QFETCH(LaneMessage, message);
    const QByteArray line = message.toLine();
    // One line: ends in its only line break, so that the reader can split the stream at them.
    QVERIFY(line.endsWith('\n'));
    QCOMPARE(line.count('\n'), 1);
    const std::optional<LaneMessage> read = LaneMessage::fromLine(line);
    QVERIFY(read.has_value());
    QCOMPARE(*read, message);
    // As the reader hands it over, without its line break.
    const std::optional<LaneMessage> bare = LaneMessage::fromLine(line.chopped(1));
    QVERIFY(bare.has_value());
    QCOMPARE(*bare, message);
}

void TestLaneMessage::notAMessage_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank") << QByteArray("  \n");
    QTest::newRow("a log line") << QByteArray("qt.qpa.xcb: could not connect to display\n");
    QTest::newRow("cut off") << QByteArray(R"({"kind":"started","student":"王)");
    QTest::newRow("an array") << QByteArray(R"([{"kind":"show"}])");
    QTest::newRow("a number") << QByteArray("42");
    QTest::newRow("a string") << QByteArray(R"("show")");
    QTest::newRow("no kind") << QByteArray(R"({"student":"王小明"})");
    QTest::newRow("unknown kind") << QByteArray(R"({"kind":"paused","student":"王小明"})");
    QTest::newRow("kind as a number") << QByteArray(R"({"kind":3})");
    QTest::newRow("kind in capitals") << QByteArray(R"({"kind":"SHOW"})");
}

void TestLaneMessage::notAMessage()
{
    QFETCH(QByteArray, line);
    QVERIFY(!LaneMessage::fromLine(line).has_value());
}

void TestLaneMessage::endingsResult_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<LaneMessage::Result>("result");
    QTest::newRow("done") << QByteArray(R"({"kind":"ended","student":"甲","result":"done"})")
                          << LaneMessage::Result::Done;
    QTest::newRow("nothing") << QByteArray(R"({"kind":"ended","student":"甲","result":"nothing"})")
                             << LaneMessage::Result::Nothing;
    QTest::newRow("fields nobody knows") << QByteArray(
        R"({"kind":"ended","student":"甲","result":"done","courses":[1,2],"later":{"a":1}})")
                                         << LaneMessage::Result::Done;
    QTest::newRow("result missing") << QByteArray(R"({"kind":"ended","student":"甲"})") << LaneMessage::Result::Skipped;
    QTest::newRow("result unknown") << QByteArray(R"({"kind":"ended","student":"甲","result":"finished"})")
                                    << LaneMessage::Result::Skipped;
    QTest::newRow("result as a number") << QByteArray(R"({"kind":"ended","student":"甲","result":0})")
                                        << LaneMessage::Result::Skipped;
}

void TestLaneMessage::endingsResult()
{
    QFETCH(QByteArray, line);
    QFETCH(LaneMessage::Result, result);
    const std::optional<LaneMessage> read = LaneMessage::fromLine(line);
    QVERIFY(read.has_value());
    QCOMPARE(read->kind, LaneMessage::Kind::Ended);
    QCOMPARE(read->student, u"甲"_s);
    QCOMPARE(read->result, result);
    QCOMPARE(read->activity, LaneMessage::Activity::Ended);
}

QTEST_GUILESS_MAIN(TestLaneMessage)
#include "tst_lanemessage.moc"
