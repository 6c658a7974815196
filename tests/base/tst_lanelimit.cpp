// How many students the machine may study at once: the memory the system says is available, at
// 400 MiB a lane, between one and eight, read from a file in the shape of /proc/meminfo.

#include "base/LaneLimit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The lines of a real /proc/meminfo around the one that counts.
QByteArray meminfo(const QByteArray &availableLine)
{
    return QByteArrayLiteral("MemTotal:       16312344 kB\n"
                             "MemFree:          812344 kB\n")
        + availableLine
        + QByteArrayLiteral("\nBuffers:          401200 kB\n"
                            "Cached:          5123456 kB\n"
                            "SwapTotal:       8388604 kB\n"
                            "SwapFree:        8388604 kB\n");
}

} // namespace

class TestLaneLimit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followsTheAvailableMemory_data();
    void followsTheAvailableMemory();
    void readsAgainAtEachCall();
    void unreadableFileAllowsOne();
    void readsTheSystemsOwn();
};

void TestLaneLimit::followsTheAvailableMemory_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("maximum");
    // 400 MiB is 409600 kB.
    QTest::newRow("one lane's worth less a kB") << meminfo("MemAvailable:     409599 kB") << 1;
    QTest::newRow("exactly one lane") << meminfo("MemAvailable:     409600 kB") << 1;
    QTest::newRow("just under two") << meminfo("MemAvailable:     819199 kB") << 1;
    QTest::newRow("exactly two") << meminfo("MemAvailable:     819200 kB") << 2;
    QTest::newRow("three and a half") << meminfo("MemAvailable:    1433600 kB") << 3;
    QTest::newRow("seven lanes") << meminfo("MemAvailable:    2867200 kB") << 7;
    QTest::newRow("eight lanes") << meminfo("MemAvailable:    3276800 kB") << 8;
    QTest::newRow("far more than eight") << meminfo("MemAvailable:   15000000 kB") << 8;
    QTest::newRow("nothing available") << meminfo("MemAvailable:          0 kB") << 1;
    // Only MemAvailable counts: free memory, caches and swap are not added to it.
    QTest::newRow("little available, much free swap") << meminfo("MemAvailable:     500000 kB") << 1;
    QTest::newRow("tab instead of spaces") << meminfo("MemAvailable:\t1638400 kB") << 4;
    QTest::newRow("last line without newline") << QByteArray("MemTotal: 16312344 kB\nMemAvailable: 2048000 kB") << 5;
    // What cannot be read as a number of kB is no reading.
    QTest::newRow("no MemAvailable line") << QByteArray("MemTotal: 16312344 kB\nMemFree: 9000000 kB\n") << 1;
    QTest::newRow("not a number") << meminfo("MemAvailable:     lots kB") << 1;
    QTest::newRow("no unit") << meminfo("MemAvailable:    3276800") << 1;
    QTest::newRow("other unit") << meminfo("MemAvailable:    3276800 MB") << 1;
    QTest::newRow("negative") << meminfo("MemAvailable:   -3276800 kB") << 1;
    QTest::newRow("beyond 64 bits of bytes") << meminfo("MemAvailable: 99999999999999999 kB") << 1;
    QTest::newRow("empty file") << QByteArray() << 1;
}

void TestLaneLimit::followsTheAvailableMemory()
{
    QFETCH(QByteArray, text);
    QFETCH(int, maximum);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("meminfo")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
    file.close();
    QCOMPARE(LaneLimit(file.fileName()).maximum(), maximum);
}

void TestLaneLimit::readsAgainAtEachCall()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("meminfo")));
    const LaneLimit limit(file.fileName());
    QCOMPARE(limit.maximum(), 1);
    for (const auto &[line, maximum] : {std::pair {"MemAvailable:    1228800 kB", 3},
             std::pair {"MemAvailable:    3276800 kB", 8}, std::pair {"MemAvailable:     819200 kB", 2}}) {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(meminfo(line));
        file.close();
        QCOMPARE(limit.maximum(), maximum);
    }
}

void TestLaneLimit::unreadableFileAllowsOne()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(LaneLimit(dir.filePath(QStringLiteral("no-such-file"))).maximum(), 1);
    // A folder where the file should be.
    QCOMPARE(LaneLimit(dir.path()).maximum(), 1);
}

void TestLaneLimit::readsTheSystemsOwn()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        QSKIP("this system has no /proc/meminfo");
    // The kernel's own lines, as they are, give a reading (their figure moves from one reading to
    // the next, so the lanes it allows are not compared).
    const std::optional<qint64> available = LaneLimit::availableBytes(file.readAll());
    QVERIFY(available);
    QVERIFY(*available > 0);
}

QTEST_GUILESS_MAIN(TestLaneLimit)
#include "tst_lanelimit.moc"
