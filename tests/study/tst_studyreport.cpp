// The study report fed scripted runs, as the keep-alive, the course history, the watchdogs and the
// re-login feed it, on a clock the test turns: what was played, credited and lost to each kind of
// recovery, the lag, and the credited time of each course over the run. And how a reading of the
// course table turns into credited time.

#include "study/CourseHistory.h"
#include "study/CreditReading.h"
#include "study/StudyReport.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using Fault = StudyReport::Fault;

namespace {

// Script times are offsets from this moment. The latest one used is 32:00, so a run stays within
// one evening.
const QDateTime kStart(QDate(2024, 3, 1), QTime(22, 0, 0));
// The rows that expect lag, or its absence, are worked out from this value, so changing it means
// recomputing them.
constexpr std::chrono::minutes kSavePeriod(5);

// A missing column needs a word of its own in the script: the words are taken by position, so
// leaving it out would shift those after it. The dash is turned into no value here and never
// reaches the time parser.
std::optional<qint64> timeOrNone(const QString &text)
{
    return text == QLatin1String("-") ? std::nullopt : CreditReading::durationSeconds(text);
}

// Plays a script into the report in the order of its times, lines of the same time in the order
// given. Each line is the wall time since the start (MM:SS), then:
//   open NAME | finish NAME | start
//   read NAME PROGRESS STUDIED REQUIRED    a table reading; "-" for a column the table lacks
//   play H:MM:SS/H:MM:SS                   the player's progress text
//   chapter
//   fault hung|dead|closed|session|stall
void play(CourseHistory &history, StudyReport &report, QDateTime &now, const QStringList &script)
{
    const QMap<QString, Fault> faults {{QStringLiteral("hung"), Fault::HungPlayer},
        {QStringLiteral("dead"), Fault::DeadRenderer}, {QStringLiteral("closed"), Fault::ClosedPlayer},
        {QStringLiteral("session"), Fault::SessionEnded}, {QStringLiteral("stall"), Fault::Stall}};
    const auto secondsOf = [](const QString &line) {
        const QStringList at = line.section(QLatin1Char(' '), 0, 0).split(QLatin1Char(':'));
        return at.at(0).toInt() * 60 + at.at(1).toInt();
    };
    QStringList lines = script;
    std::stable_sort(
        lines.begin(), lines.end(), [&](const QString &a, const QString &b) { return secondsOf(a) < secondsOf(b); });
    for (const QString &line : std::as_const(lines)) {
        const QStringList words = line.split(QLatin1Char(' '));
        now = kStart.addSecs(secondsOf(line));
        const QString &command = words.at(1);
        if (command == QLatin1String("open"))
            history.courseOpened(words.at(2));
        else if (command == QLatin1String("finish"))
            history.courseFinished(words.at(2));
        else if (command == QLatin1String("start"))
            report.runStarted();
        else if (command == QLatin1String("read"))
            history.creditRead(words.at(2), {words.at(3), timeOrNone(words.at(5)), timeOrNone(words.at(4))});
        else if (command == QLatin1String("play"))
            report.playerProgressRead(words.at(2));
        else if (command == QLatin1String("chapter"))
            report.chapterAdvanced();
        else if (command == QLatin1String("fault") && faults.contains(words.at(2)))
            report.faultRecovered(faults.value(words.at(2)));
        else
            QFAIL(qPrintable(QStringLiteral("bad script line: ") + line));
    }
}

// The player's clock moving a minute a minute from one position to another, from a wall time on.
QStringList playing(int fromWallMinute, int fromMinute, int toMinute, const QString &length = QStringLiteral("0:30:00"))
{
    // Both ends are included: 0 to 10 gives eleven lines but ten minutes of movement, as the first
    // line only sets the position. With 9, 5, 7 the lines fall at 09:00, 10:00 and 11:00 and show
    // minutes 5, 6 and 7.
    QStringList lines;
    for (int m = fromMinute; m <= toMinute; ++m) {
        // The hour is fixed at 0, so positions must stay below 60 minutes.
        lines << QStringLiteral("%1:00 play 0:%2:00/%3")
                     .arg(fromWallMinute + m - fromMinute, 2, 10, QLatin1Char('0'))
                     .arg(m, 2, 10, QLatin1Char('0'))
                     .arg(length);
    }
    return lines;
}

// Adding a half before the cut rounds to the nearest second, so a product that lands just under a
// whole number is not a second short. This holds for amounts from zero up; -1 would give -59.
qint64 seconds(double minutes)
{
    return qint64(minutes * 60.0 + 0.5);
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. creditOverTime
// has no such partner and runs once.
class TestStudyReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scriptedRuns_data();
    void scriptedRuns();
    void creditOverTime();
    void creditFromTheTable_data();
    void creditFromTheTable();
};

void TestStudyReport::scriptedRuns_data()
{
    // Each row must stream its values in this order and in exactly these types, which is why
    // minutes are written 10.0 and not 10.
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<double>("played");
    QTest::addColumn<double>("credited");
    // Lost minutes by kind: hung, dead, closed, session, stall.
    QTest::addColumn<QList<double>>("lost");
    // The state when the script ends, while the next column counts every change on the way: lag
    // that comes and goes again is false with 2.
    QTest::addColumn<bool>("lagging");
    QTest::addColumn<int>("lagChanges");
    // Indexed by the number of the fault, so the places must follow the order of the enum.
    const QList<double> none {0, 0, 0, 0, 0};

    // The first reading is the base from which credit is counted. The two later ones add 5 minutes
    // each, which matches the 10 played, and with no recovery nothing is claimed as lost.
    QTest::newRow("steady study, every save credited")
        << (QStringList {QStringLiteral("00:00 read A 0% 0:00:00 1:00:00"), QStringLiteral("00:00 open A")}
               + playing(0, 0, 10)
               + QStringList {QStringLiteral("05:10 read A 8% 0:05:00 1:00:00"),
                   QStringLiteral("10:10 read A 16% 0:10:00 1:00:00")})
        << 10.0 << 10.0 << none << false << 0;

    // The counted steps are 4 + 1 + 3 + 1 = 9. The first position has nothing to be compared with.
    // The jump from 3:30 to 9:30 has the same length on both sides and is left out only because of
    // the chapter line before it. With no reading, credit stays 0.
    QTest::newRow("only forward movement within a chapter counts")
        << QStringList {QStringLiteral("00:00 open A"), QStringLiteral("01:00 play 0:02:00/0:30:00"),
               QStringLiteral("02:00 play 0:06:00/0:30:00"), // +4
               QStringLiteral("03:00 play 0:04:00/0:30:00"), // reloaded: the saved position again
               QStringLiteral("04:00 play 0:05:00/0:30:00"), // +1
               QStringLiteral("05:00 play 0:00:30/0:20:00"), // another chapter length
               QStringLiteral("06:00 play 0:03:30/0:20:00"), // +3
               QStringLiteral("06:10 chapter"), QStringLiteral("07:00 play 0:09:30/0:20:00"),
               QStringLiteral("08:00 play 0:10:30/0:20:00")} // +1
        << 9.0 << 0.0 << none << false << 0;

    // At the fault 10 minutes are played and 5 shown as credited, so 5 are claimed. The reading at
    // 11:00 brings no rise, and the claim stands.
    QTest::newRow("hung player: what it had not saved")
        << (QStringList {QStringLiteral("00:00 read A 0% 0:00:00 1:00:00"), QStringLiteral("00:00 open A")}
               + playing(0, 0, 10)
               + QStringList {QStringLiteral("05:10 read A 8% 0:05:00 1:00:00"), QStringLiteral("10:20 fault hung"),
                   QStringLiteral("11:00 read A 8% 0:05:00 1:00:00")})
        << 10.0 << 5.0 << QList<double> {5, 0, 0, 0, 0} << false << 0;

    // The claim is 7 minutes (10 played, 3 shown); the save at 8 comes out at the next reading.
    QTest::newRow("dead renderer: a save the table showed only later is given back")
        << (QStringList {QStringLiteral("00:00 read A 0% 0:00:00 1:00:00"), QStringLiteral("00:00 open A")}
               + playing(0, 0, 10)
               + QStringList {QStringLiteral("05:00 read A 5% 0:03:00 1:00:00"), QStringLiteral("10:20 fault dead"),
                   QStringLiteral("11:00 read A 13% 0:08:00 1:00:00")})
        << 10.0 << 8.0 << QList<double> {0, 2, 0, 0, 0} << false << 0;

    // Opened again, the player starts from the saved 5 minutes: the two played again count again.
    QTest::newRow("closed player, the course opened again")
        << (QStringList {QStringLiteral("00:00 read A 0% 0:00:00 1:00:00"), QStringLiteral("00:00 open A")}
               + playing(0, 0, 6)
               + QStringList {QStringLiteral("05:30 read A 8% 0:05:00 1:00:00"), QStringLiteral("08:00 fault closed"),
                   QStringLiteral("08:00 open A"), QStringLiteral("09:00 read A 8% 0:05:00 1:00:00")}
               + playing(9, 5, 7) + QStringList {QStringLiteral("12:00 read A 11% 0:07:00 1:00:00")})
        << 8.0 << 7.0 << QList<double> {0, 0, 1, 0, 0} << false << 0;

    // The base is 10 minutes, not 0, so the reading of 11 credits 1. Of the 4 minutes played and
    // claimed at the fault, that 1 is given back and 3 stay lost. All three lines at 04:30 rely on
    // keeping their given order.
    QTest::newRow("ended session: logged in again within the tick")
        << (QStringList {QStringLiteral("00:00 read A 0% 0:10:00 1:00:00"), QStringLiteral("00:00 open A")}
               + playing(0, 10, 14)
               + QStringList {QStringLiteral("04:30 fault session"), QStringLiteral("04:30 read A 18% 0:11:00 1:00:00"),
                   QStringLiteral("04:30 open A")})
        << 4.0 << 1.0 << QList<double> {0, 0, 0, 3, 0} << false << 0;

    // The position repeated at 05:00 adds nothing to the 4 minutes played. The reading after the
    // recovery shows all 4, so no loss remains.
    QTest::newRow("stopped clock: its recovery's save credits what was played")
        << (QStringList {QStringLiteral("00:00 read A 0% 0:00:00 1:00:00"), QStringLiteral("00:00 open A")}
               + playing(0, 0, 4)
               + QStringList {QStringLiteral("05:00 play 0:04:00/0:30:00"), QStringLiteral("05:02 fault stall"),
                   QStringLiteral("05:30 read A 6% 0:04:00 1:00:00")})
        << 4.0 << 4.0 << none << false << 0;

    // Lagging from the reading at 6 minutes; the course watchdog's reopening claims the lot.
    QStringList uncredited {QStringLiteral("00:00 read A 0% 0:00:00 1:00:00"), QStringLiteral("00:00 open A")};
    // Positions fall on the full minute and readings at half past, so the reading at 05:30 sees 5
    // minutes played and the one at 06:30 sees 6.
    uncredited += playing(0, 0, 12);
    for (int minute = 1; minute <= 12; ++minute)
        uncredited << QStringLiteral("%1:30 read A 0% 0:00:00 1:00:00").arg(minute, 2, 10, QLatin1Char('0'));
    // The recovery turns the 12 waiting minutes into a loss, so they no longer count as lag: one
    // signal when it begins and one when it ends. The last reading still shows no credit and gives
    // nothing back.
    QTest::newRow("saves that credit nothing: lagging until the stall is recovered") << (uncredited
        + QStringList {QStringLiteral("12:40 fault stall"), QStringLiteral("12:40 open A"),
            QStringLiteral("13:30 read A 0% 0:00:00 1:00:00")}) << 12.0 << 0.0 << QList<double> {0, 0, 0, 0, 12}
                                                                                     << false << 2;
    // The same script without the recovery: the minutes are still waited for, so they are lag and
    // not yet a loss.
    QTest::newRow("saves that credit nothing: still lagging") << uncredited << 12.0 << 0.0 << none << true << 1;

    // Hung at 6 (6 claimed), saved at 4 unseen; the reloaded player plays 3 more, then dies (3
    // more claimed). The reading's rise of 4 goes to the older claim.
    QTest::newRow("two recoveries before a reading: the rise pays the older first")
        << (QStringList {QStringLiteral("00:00 read A 0% 0:00:00 1:00:00"), QStringLiteral("00:00 open A")}
               + playing(0, 0, 6) + QStringList {QStringLiteral("06:10 fault hung")} + playing(7, 4, 7)
               + QStringList {QStringLiteral("10:10 fault dead"), QStringLiteral("10:30 read A 6% 0:04:00 1:00:00")})
        << 9.0 << 4.0 << QList<double> {2, 3, 0, 0, 0} << false << 0;

    // Only 2 minutes were claimed, so the rise of 5 brings the loss down to 0 and not to -3. The
    // credit keeps the full 5, more than the report saw played.
    QTest::newRow("a rise beyond the claims gives back no more than was claimed")
        << (QStringList {QStringLiteral("00:00 read A 0% 0:00:00 1:00:00"), QStringLiteral("00:00 open A")}
               + playing(0, 0, 2)
               + QStringList {QStringLiteral("02:10 fault session"), QStringLiteral("02:20 read A 8% 0:05:00 1:00:00")})
        << 2.0 << 5.0 << none << false << 0;

    // Minutes 27 to 30 are the 3 played and the 3 credited. The movement from 5 to 8 and the fault
    // come after the finish and must leave the totals of A alone.
    QTest::newRow("after its finish, the player and its recoveries are not the course's")
        << (QStringList {QStringLiteral("00:00 read A 90% 0:27:00 0:30:00"), QStringLiteral("00:00 open A")}
               + playing(0, 27, 30)
               + QStringList {QStringLiteral("03:30 read A 已完成 0:30:00 0:30:00"), QStringLiteral("03:30 finish A"),
                   QStringLiteral("04:00 play 0:05:00/0:30:00"), QStringLiteral("05:00 play 0:08:00/0:30:00"),
                   QStringLiteral("05:10 fault hung")})
        << 3.0 << 3.0 << none << false << 0;

    // The new start keeps A and its 2 minutes in the report. The position and the fault that
    // follow must neither change A nor add a course without a name.
    QTest::newRow("a new run: nothing is current until a course opens")
        << (QStringList {QStringLiteral("00:00 read A 0% 0:00:00 1:00:00"), QStringLiteral("00:00 open A")}
               + playing(0, 0, 2)
               + QStringList {QStringLiteral("02:30 start"), QStringLiteral("03:00 play 0:04:00/0:30:00"),
                   QStringLiteral("03:10 fault dead")})
        << 2.0 << 0.0 << none << false << 0;

    // Four study minutes every five wall seconds: the save period of five minutes holds 240.
    QStringList fast {QStringLiteral("00:00 read A 0% 0:00:00 1:00:00"), QStringLiteral("00:00 open A")};
    // Thirteen positions from 0 to 48 minutes, within one minute of wall time. The length of 59
    // minutes leaves room for the last.
    for (int i = 0; i <= 12; ++i) {
        fast << QStringLiteral("%1:%2 play 0:%3:00/0:59:00")
                    .arg(i * 5 / 60, 2, 10, QLatin1Char('0'))
                    .arg(i * 5 % 60, 2, 10, QLatin1Char('0'))
                    .arg(i * 4, 2, 10, QLatin1Char('0'));
    }
    // The player runs 240 seconds in 5, 48 times the wall clock, so 5 minutes of wall time hold
    // 240 study minutes. The 48 uncredited here are well within that; against a plain 5 they would
    // be lag.
    QTest::newRow("a faster clock stretches the save period")
        << (fast + QStringList {QStringLiteral("01:05 read A 0% 0:00:00 1:00:00")}) << 48.0 << 0.0 << none << false
        << 0;

    // Without the studied column the platform's percentage, rounded down, of the table's
    // required time: 1% of 10 hours is 6 minutes, allowed on top of the save period.
    QTest::newRow("percentages of the required time")
        << (QStringList {QStringLiteral("00:00 read A 2% - 10:00:00"), QStringLiteral("00:00 open A")}
               + playing(0, 0, 10) + QStringList {QStringLiteral("10:30 read A 3% - 10:00:00")})
        << 10.0 << 6.0 << none << false << 0;
    // Allowed are 5 minutes for the save period and 6 for the percent, together 11. The 12 played
    // without a rise go past that. In the row before, the step from 2% to 3% credits 6 of 10
    // minutes.
    QTest::newRow("percentages: lagging past the period and the rounding")
        << (QStringList {QStringLiteral("00:00 read A 2% - 10:00:00"), QStringLiteral("00:00 open A")}
               + playing(0, 0, 12) + QStringList {QStringLiteral("12:30 read A 2% - 10:00:00")})
        << 12.0 << 0.0 << none << true << 1;
}

void TestStudyReport::scriptedRuns()
{
    QFETCH(QStringList, script);
    QFETCH(double, played);
    QFETCH(double, credited);
    QFETCH(QList<double>, lost);
    QFETCH(bool, lagging);
    QFETCH(int, lagChanges);
    CourseHistory history;
    StudyReport report(history, kSavePeriod);
    QDateTime now = kStart;
    history.setClock([&now] { return now; });
    QSignalSpy lagSignals(&report, &StudyReport::laggingChanged);
    play(history, report, now, script);

    QCOMPARE(report.courses().size(), 1);
    const std::optional<StudyReport::Course> course = report.course(QStringLiteral("A"));
    QVERIFY(course);
    QCOMPARE(course->playedSeconds, seconds(played));
    QCOMPARE(course->creditedSeconds(), seconds(credited));
    for (Fault fault : StudyReport::kFaults)
        QCOMPARE(course->lost(fault), seconds(lost.at(int(fault))));
    QCOMPARE(report.lagging(QStringLiteral("A")), lagging);
    QCOMPARE(lagSignals.count(), lagChanges);
    if (lagChanges > 0) {
        QCOMPARE(lagSignals.at(0).at(0).toString(), QStringLiteral("A"));
        QCOMPARE(lagSignals.at(0).at(1).toBool(), true);
        QCOMPARE(lagSignals.constLast().at(1).toBool(), lagging);
    }
}

// The chart's series: the first reading and every change, with the time of the latest reading
// and the courses in the order the run met them.
void TestStudyReport::creditOverTime()
{
    CourseHistory history;
    StudyReport report(history, kSavePeriod);
    QDateTime now = kStart;
    history.setClock([&now] { return now; });
    play(history, report, now,
        {QStringLiteral("00:00 read A 0% 0:00:00 0:30:00"), QStringLiteral("00:00 open A"),
            QStringLiteral("01:00 read A 0% 0:00:00 0:30:00"), QStringLiteral("06:00 read A 16% 0:05:00 0:30:00"),
            QStringLiteral("07:00 read A 16% 0:05:00 0:30:00"), QStringLiteral("31:00 read A 已完成 0:30:00 0:30:00"),
            QStringLiteral("31:00 finish A"), QStringLiteral("31:00 read B 50% 0:15:00 0:30:00"),
            QStringLiteral("31:00 open B"), QStringLiteral("32:00 read B 53% 0:16:00 0:30:00")});
    const QList<StudyReport::Course> &courses = report.courses();
    QCOMPARE(courses.size(), 2);
    const StudyReport::Course &a = courses.at(0);
    QCOMPARE(a.name, QStringLiteral("A"));
    QCOMPARE(a.credit.size(), 3);
    const QList<int> minutes {0, 6, 31};
    const QList<qint64> credit {0, 300, 1800};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(a.credit.at(i).time, kStart.addSecs(minutes.at(i) * 60));
        QCOMPARE(a.credit.at(i).creditSeconds, credit.at(i));
    }
    QCOMPARE(a.openedAt, kStart);
    QCOMPARE(a.finishedAt, kStart.addSecs(31 * 60));
    QCOMPARE(a.progress, QStringLiteral("已完成"));
    const StudyReport::Course &b = courses.at(1);
    QCOMPARE(b.creditedSeconds(), 60);
    QCOMPARE(b.credit.constFirst().creditSeconds, 900);
    QCOMPARE(b.lastReadAt, kStart.addSecs(32 * 60));
    QVERIFY(!b.finishedAt.isValid());
}

void TestStudyReport::creditFromTheTable_data()
{
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("studied");
    QTest::addColumn<QString>("required");
    QTest::addColumn<qint64>("credited"); // -1: none
    QTest::addColumn<qint64>("resolution");
    // 21 * 60 + 7 = 1267. The percentage would give 1260, so this row also shows that the studied
    // column goes first.
    QTest::newRow("studied column, to the second")
        << QStringLiteral("35%") << QStringLiteral("0:21:07") << QStringLiteral("1:00:00") << qint64(1267) << qint64(0);
    // 3620 seconds studied are cut to the 3600 required.
    QTest::newRow("studied past the required time") << QStringLiteral("已完成") << QStringLiteral("1:00:20")
                                                    << QStringLiteral("1:00:00") << qint64(3600) << qint64(0);
    // 35% of 3600 is 1260, and the resolution is one percent, 36 seconds.
    QTest::newRow("percent of the required time")
        << QStringLiteral("35%") << QString() << QStringLiteral("1:00:00") << qint64(1260) << qint64(36);
    // 30 hours are 108000 seconds; the hours must not wrap at 24.
    QTest::newRow("hours past a day") << QStringLiteral("50%") << QString() << QStringLiteral("30:00:00")
                                      << qint64(54000) << qint64(1080);
    // Two fields are hours and minutes: "0:45" is 2700 seconds, not 45. The finished text counts
    // as all of it.
    QTest::newRow("finished text") << QStringLiteral("已完成") << QString() << QStringLiteral("0:45") << qint64(2700)
                                   << qint64(27);
    QTest::newRow("finished as 100%") << QStringLiteral("100%") << QString() << QStringLiteral("0:45:00")
                                      << qint64(2700) << qint64(27);
    // 12.5% of 4800 is 600. The resolution stays at one whole percent, 48, despite the decimal.
    QTest::newRow("decimal percent") << QStringLiteral("12.5%") << QString() << QStringLiteral("1:20:00") << qint64(600)
                                     << qint64(48);
    // The progress cannot be read, so there is no credit, but the resolution needs only the
    // required time.
    QTest::newRow("blank before the percent sign")
        << QStringLiteral("35 %") << QString() << QStringLiteral("1:00:00") << qint64(-1) << qint64(36);
    QTest::newRow("no required time") << QStringLiteral("35%") << QString() << QString() << qint64(-1) << qint64(0);
    // 75 minutes is no valid field, so the studied time counts as missing and the percentage of
    // one hour is used.
    QTest::newRow("not a time") << QStringLiteral("35%") << QStringLiteral("1:75:00") << QStringLiteral("1:00")
                                << qint64(1260) << qint64(36);
}

void TestStudyReport::creditFromTheTable()
{
    QFETCH(QString, progress);
    QFETCH(QString, studied);
    QFETCH(QString, required);
    QFETCH(qint64, credited);
    QFETCH(qint64, resolution);
    // The required time comes before the studied one, unlike the order of the columns above.
    const CreditReading reading {
        progress, CreditReading::durationSeconds(required), CreditReading::durationSeconds(studied)};
    // No real credit is negative, so -1 cannot be mistaken for a reading of 0.
    QCOMPARE(reading.creditedSeconds().value_or(-1), credited);
    QCOMPARE(reading.resolutionSeconds(), resolution);
}

// Runs on a core application, so no display is needed.
QTEST_GUILESS_MAIN(TestStudyReport)
#include "tst_studyreport.moc"
