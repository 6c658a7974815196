// The near-end test on the player's progress text, without a window or a page.

#include "study/ProgressRules.h"

#include <QTest>

// Checks the two functions of ProgressRules from tables: readClockTime, which gives the seconds of
// a clock time or no value, and isNearEnd, which looks at a "watched/total" text. Each slot ending
// in _data fills the rows, and QTest then runs the slot of the same name once for each row. No
// state passes from row to row.
class TestProgressRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clockTimes_data();
    void clockTimes();
    void nearEnd_data();
    void nearEnd();
};

void TestProgressRules::clockTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds"); // -1: not a clock time
    QTest::newRow("h:mm:ss") << QStringLiteral("0:45:00") << 2700;
    QTest::newRow("hh:mm:ss") << QStringLiteral("12:01:02") << 43262;
    // Two parts are hours and minutes, not minutes and seconds: 1 * 3600 + 30 * 60 = 5400.
    QTest::newRow("h:mm") << QStringLiteral("1:30") << 5400;
    QTest::newRow("blanks around") << QStringLiteral(" \t0:00:05\n") << 5;
    QTest::newRow("last second of a day") << QStringLiteral("23:59:59") << 86399;
    QTest::newRow("24 hours") << QStringLiteral("24:00:00") << -1;
    QTest::newRow("60 minutes") << QStringLiteral("0:60:00") << -1;
    QTest::newRow("words") << QStringLiteral("已学 0:10:00") << -1;
    QTest::newRow("three digits") << QStringLiteral("0:100:00") << -1;
    QTest::newRow("no colon") << QStringLiteral("45") << -1;
    QTest::newRow("four parts") << QStringLiteral("0:0:0:0") << -1;
    QTest::newRow("empty part") << QStringLiteral("0::00") << -1;
    QTest::newRow("empty") << QString() << -1;
    // These are digits to Unicode too, but only the ASCII ones may be read as a time.
    QTest::newRow("full-width digits") << QStringLiteral("０:４５:００") << -1;
}

void TestProgressRules::clockTimes()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    const auto read = ProgressRules::readClockTime(text);
    // The expected -1 never meets a read value: a row with -1 demands an empty result, and the
    // seconds are compared only when there is one.
    QCOMPARE(read.has_value(), seconds >= 0);
    if (read)
        QCOMPARE(*read, seconds);
}

void TestProgressRules::nearEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("near");
    // The bound is inclusive: 2700 - 2640 = 60 seconds left is near, and the 61 seconds of the
    // next row are not.
    QTest::newRow("exactly one minute left") << QStringLiteral("0:44:00/0:45:00") << true;
    QTest::newRow("one second more") << QStringLiteral("0:43:59/0:45:00") << false;
    QTest::newRow("finished") << QStringLiteral("0:45:00/0:45:00") << true;
    // A negative rest, here -60 seconds, counts as near the end as well.
    QTest::newRow("past the end") << QStringLiteral("0:46:00/0:45:00") << true;
    QTest::newRow("far from the end") << QStringLiteral("0:01:00/0:45:00") << false;
    QTest::newRow("text after the 8 characters") << QStringLiteral("0:44:30/0:45:00 已学习") << true;
    // Only the first 8 characters after the slash count: "00:45:00" is 2700 seconds, 30 more than
    // the 2670 before it.
    QTest::newRow("second time longer than 8") << QStringLiteral("0:44:30/00:45:000") << true;
    QTest::newRow("no separator") << QStringLiteral("0:44:30 0:45:00") << false;
    QTest::newRow("first not a time") << QStringLiteral("已学习/0:45:00") << false;
    QTest::newRow("second not a time") << QStringLiteral("0:44:30/共45分钟") << false;
    QTest::newRow("empty second") << QStringLiteral("0:44:30/") << false;
    QTest::newRow("waiting text") << QStringLiteral("请稍候") << false;
}

void TestProgressRules::nearEnd()
{
    QFETCH(QString, text);
    QFETCH(bool, near);
    QCOMPARE(ProgressRules::isNearEnd(text), near);
}

QTEST_GUILESS_MAIN(TestProgressRules)
#include "tst_progressrules.moc"
