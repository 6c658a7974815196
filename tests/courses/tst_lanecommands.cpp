// The commands a study lane reads from the program that started it, over a pipe as its standard
// input is one: each command as its line comes, in pieces or several at once, lines it does not
// know passed over, and the end of the input told once.

#include "WindowTestMain.h"
#include "courses/LaneCommands.h"
#include "courses/LaneMessage.h"

#include <QSignalSpy>
#include <QTest>

#include <sys/ioctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A pipe whose reading end the commands read; the test writes and closes the other.
struct Pipe {
    Pipe() { ok = ::pipe(ends) == 0; }
    ~Pipe()
    {
        closeWriting();
        if (ok)
            ::close(ends[0]);
    }
    void write(const QByteArray &bytes)
    {
        const ssize_t written = ::write(ends[1], bytes.constData(), static_cast<std::size_t>(bytes.size()));
        QCOMPARE(written, static_cast<ssize_t>(bytes.size()));
    }
    // What is written and not read yet.
    int waiting() const
    {
        int bytes = -1;
        return ::ioctl(ends[0], FIONREAD, &bytes) == 0 ? bytes : -1;
    }
    void closeWriting()
    {
        if (ok && ends[1] >= 0) {
            ::close(ends[1]);
            ends[1] = -1;
        }
    }
    int ends[2] {-1, -1};
    bool ok = false;
};

} // namespace

class TestLaneCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsEachCommandAsItComes();
    void theEndOfTheInputIsToldOnce_data();
    void theEndOfTheInputIsToldOnce();
};

void TestLaneCommands::readsEachCommandAsItComes()
{
    Pipe pipe;
    QVERIFY(pipe.ok);
    LaneCommands commands(pipe.ends[0]);
    QSignalSpy show(&commands, &LaneCommands::showRequested);
    QSignalSpy stop(&commands, &LaneCommands::stopRequested);
    QSignalSpy ended(&commands, &LaneCommands::inputEnded);

    pipe.write(LaneMessage::command(LaneMessage::Kind::Show).toLine());
    QVERIFY(show.wait(10000));
    QCOMPARE(stop.size(), 0);

    // A line in two pieces is one command, once it is whole.
    const QByteArray line = LaneMessage::command(LaneMessage::Kind::Stop).toLine();
    pipe.write(line.left(5));
    QTRY_COMPARE_WITH_TIMEOUT(pipe.waiting(), 0, 10000);
    QCOMPARE(stop.size(), 0);
    pipe.write(line.mid(5));
    QVERIFY(stop.wait(10000));

    // Several lines at once, among them some that are no command of a lane.
    pipe.write("not json\n" + LaneMessage::started(u"王小明"_s).toLine() + "{\"kind\":\"dance\"}\n"
        + LaneMessage::command(LaneMessage::Kind::Show).toLine()
        + LaneMessage::command(LaneMessage::Kind::Show).toLine());
    QTRY_COMPARE_WITH_TIMEOUT(show.size(), 3, 10000);
    QCOMPARE(stop.size(), 1);
    QCOMPARE(ended.size(), 0);
}

void TestLaneCommands::theEndOfTheInputIsToldOnce_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("stops");
    QTest::newRow("nothing before") << QByteArray() << 0;
    QTest::newRow("a stop without its line's end") << QByteArray(R"({"kind":"stop"})") << 1;
    QTest::newRow("half a line") << QByteArray(R"({"kind":"st)") << 0;
}

void TestLaneCommands::theEndOfTheInputIsToldOnce()
{
    QFETCH(QByteArray, before);
    QFETCH(int, stops);
    Pipe pipe;
    QVERIFY(pipe.ok);
    LaneCommands commands(pipe.ends[0]);
    QSignalSpy stop(&commands, &LaneCommands::stopRequested);
    QSignalSpy ended(&commands, &LaneCommands::inputEnded);
    if (!before.isEmpty())
        pipe.write(before);
    pipe.closeWriting();
    QVERIFY(ended.wait(10000));
    QCOMPARE(stop.size(), stops);
    // Once only: the end is not read again.
    QCoreApplication::processEvents();
    QCOMPARE(ended.size(), 1);
}

VARNELLE_WINDOW_TEST_MAIN(TestLaneCommands)
#include "tst_lanecommands.moc"
