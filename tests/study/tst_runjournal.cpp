// The run journal without a window: its bound, its order and times on a clock the test turns,
// repeated status texts kept as one counted entry, the course records, and the text it copies.

#include "base/UserTexts.h"
#include "study/CourseHistory.h"
#include "study/RunJournal.h"

#include <QSignalSpy>
#include <QTest>

using Kind = RunJournal::Kind;

namespace {

// A clock that moves only when the test moves it.
struct TestClock {
    QDateTime now = QDateTime(QDate(2024, 3, 1), QTime(8, 0, 0));
    void advance(int seconds) { now = now.addSecs(seconds); }
    // The returned function reads the time when it is called, not when it is made. It holds a
    // pointer to this object, so each test declares its clock before the journal and the history
    // that use it.
    RunJournal::Clock clock()
    {
        return [this] { return now; };
    }
};

QStringList texts(const RunJournal &journal)
{
    QStringList result;
    for (const RunJournal::Entry &entry : journal.entries())
        result << entry.text;
    return result;
}

} // namespace

// Each test puts a RunJournal on a CourseHistory. Entries are written to the journal directly,
// while the course records reach it through the history. The two keep time separately: entries are
// stamped by the journal's clock and courses by the history's, so a test sets the clock of the
// side it checks, or of both. All calls are direct, with no waiting.
class TestRunJournal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void oldestGoFirst();
    void orderAndTimes();
    void repeatedStatusTexts_data();
    void repeatedStatusTexts();
    void courses();
    void textForm();
};

void TestRunJournal::oldestGoFirst()
{
    TestClock clock;
    CourseHistory history;
    // Room for three entries, so five records push out the first two.
    RunJournal journal(history, 3);
    journal.setClock(clock.clock());
    QSignalSpy dropped(&journal, &RunJournal::oldestDropped);
    QSignalSpy added(&journal, &RunJournal::entryAdded);
    for (int i = 1; i <= 5; ++i) {
        // The clock moves before each record, so record number 3, the oldest one kept, carries
        // 08:00:03.
        clock.advance(1);
        journal.record(i % 2 ? Kind::Status : Kind::Recovery, QStringLiteral("记录%1").arg(i));
    }
    QCOMPARE(texts(journal), (QStringList {QStringLiteral("记录3"), QStringLiteral("记录4"), QStringLiteral("记录5")}));
    QCOMPARE(journal.entries().constFirst().time, QDateTime(QDate(2024, 3, 1), QTime(8, 0, 3)));
    QCOMPARE(dropped.count(), 2);
    // Each new entry is announced, also one that pushes out another.
    QCOMPARE(added.count(), 5);
    // A repeat takes no room: a full journal keeps everything when the last text comes again.
    journal.recordStatus(QStringLiteral("记录5"));
    QCOMPARE(dropped.count(), 2);
    QCOMPARE(journal.entries().size(), 3);
    QCOMPARE(journal.entries().constLast().count, 2);

    // The program's own bound.
    RunJournal big(history);
    QCOMPARE(big.capacity(), RunJournal::kDefaultCapacity);
    // Ten more than fit: the texts 0 to 9 fall out, 10 is the oldest left, and the last is the
    // capacity plus 9. The texts have to differ, as equal ones in a row would fold into one entry.
    for (qsizetype i = 0; i < RunJournal::kDefaultCapacity + 10; ++i)
        big.recordStatus(QString::number(i));
    QCOMPARE(big.entries().size(), RunJournal::kDefaultCapacity);
    QCOMPARE(big.entries().constFirst().text, QStringLiteral("10"));
    QCOMPARE(big.entries().constLast().text, QString::number(RunJournal::kDefaultCapacity + 9));
}

void TestRunJournal::orderAndTimes()
{
    TestClock clock;
    CourseHistory history;
    RunJournal journal(history);
    journal.setClock(clock.clock());
    journal.recordStatus(UserTexts::autoRunStarted);
    // The steps add up to the expected offsets: 90, then 90 + 30 = 120, then 120 + 5 = 125
    // seconds.
    clock.advance(90);
    journal.record(Kind::Recovery, QStringLiteral("播放页面已重新载入"));
    clock.advance(30);
    journal.record(Kind::Relogin, QStringLiteral("学员已重新登陆"));
    clock.advance(5);
    journal.record(Kind::HandOff, QStringLiteral("已交给结束动作"));

    const QList<RunJournal::Entry> &entries = journal.entries();
    QCOMPARE(entries.size(), 4);
    const QList<Kind> kinds {Kind::Status, Kind::Recovery, Kind::Relogin, Kind::HandOff};
    const QList<int> seconds {0, 90, 120, 125};
    const QDateTime start(QDate(2024, 3, 1), QTime(8, 0, 0));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(entries.at(i).kind, kinds.at(i));
        QCOMPARE(entries.at(i).time, start.addSecs(seconds.at(i)));
        // A record that was not repeated counts as one, not zero.
        QCOMPARE(entries.at(i).count, 1);
    }
    QCOMPARE(entries.at(1).text, QStringLiteral("播放页面已重新载入"));
}

void TestRunJournal::repeatedStatusTexts_data()
{
    QTest::addColumn<QList<int>>("kinds"); // RunJournal::Kind of each record
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QList<int>>("counts");
    const QString a = UserTexts::runTickFailed;
    const QString b = UserTexts::courseSwitched;
    const int status = int(Kind::Status);
    const int recovery = int(Kind::Recovery);
    // The fifth column, so its value comes last in each row. Columns have to be added before the
    // first row.
    QTest::addColumn<QList<int>>("keptKinds");
    QTest::newRow("same text in a row") << QList<int> {status, status, status} << QStringList {a, a, a}
                                        << QStringList {a} << QList<int> {3} << QList<int> {status};
    // Only the entry directly before is looked at: the same text further back does not take the
    // repeat.
    QTest::newRow("another text between") << QList<int> {status, status, status} << QStringList {a, b, a}
                                          << QStringList {a, b, a} << QList<int> {1, 1, 1}
                                          << QList<int> {status, status, status};
    // An entry of another kind in between breaks the row just as another status text does.
    QTest::newRow("a record between") << QList<int> {status, recovery, status} << QStringList {a, b, a}
                                      << QStringList {a, b, a} << QList<int> {1, 1, 1}
                                      << QList<int> {status, recovery, status};
    // Folding is for status texts. Two equal recoveries are two events, and both stay.
    QTest::newRow("records are never folded") << QList<int> {recovery, recovery} << QStringList {a, a}
                                              << QStringList {a, a} << QList<int> {1, 1}
                                              << QList<int> {recovery, recovery};
    // A recovery writes its text to the status line first: one event, of the recovery's kind.
    QTest::newRow("recovery told on the status line") << QList<int> {status, recovery} << QStringList {a, a}
                                                      << QStringList {a} << QList<int> {1} << QList<int> {recovery};
    // The status text already counts 2, so it is a repeated message and not the announcement of
    // this recovery, which therefore gets an entry of its own.
    QTest::newRow("a repeated text is not taken for the event")
        << QList<int> {status, status, recovery} << QStringList {a, a, a} << QStringList {a, a}
        << QList<int> {2, 1} << QList<int> {status, recovery};
}

void TestRunJournal::repeatedStatusTexts()
{
    QFETCH(QList<int>, kinds);
    QFETCH(QStringList, written);
    QFETCH(QStringList, kept);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, keptKinds);
    TestClock clock;
    CourseHistory history;
    RunJournal journal(history);
    journal.setClock(clock.clock());
    QSignalSpy changed(&journal, &RunJournal::lastEntryChanged);
    for (qsizetype i = 0; i < written.size(); ++i) {
        journal.record(Kind(kinds.at(i)), written.at(i));
        // Moves after each record, so record i is stamped 60 × i seconds after 08:00:00.
        clock.advance(60);
    }
    QCOMPARE(texts(journal), kept);
    QList<int> seen;
    for (const RunJournal::Entry &entry : journal.entries())
        seen << entry.count;
    QCOMPARE(seen, counts);
    QList<int> seenKinds;
    for (const RunJournal::Entry &entry : journal.entries())
        seenKinds << int(entry.kind);
    QCOMPARE(seenKinds, keptKinds);
    // Each record that made no entry of its own changed the last one exactly once: three written
    // and one kept give 2 changes. A status entry turned into a recovery counts as such a change
    // too.
    QCOMPARE(changed.count(), int(written.size() - kept.size()));
    // A folded entry keeps its first time and knows its last.
    const RunJournal::Entry &first = journal.entries().constFirst();
    QCOMPARE(first.time, QDateTime(QDate(2024, 3, 1), QTime(8, 0, 0)));
    // Three equal texts come at 0, 60 and 120 seconds, and 60 × (3 - 1) = 120. Where a recovery
    // takes over the status entry the count stays 1, so the entry keeps the status text's time as
    // both its first and its last.
    QCOMPARE(first.lastTime, first.time.addSecs(60 * (first.count - 1)));
}

void TestRunJournal::courses()
{
    TestClock clock;
    CourseHistory history;
    // Const, because the test never writes to the journal: its course records follow from the
    // calls on the history alone.
    const RunJournal journal(history);
    history.setClock(clock.clock());
    QSignalSpy changed(&journal, &RunJournal::coursesChanged);
    const QString one = QStringLiteral("课程1");
    const QString two = QStringLiteral("课程2");
    const QDateTime start = clock.now;

    history.courseOpened(one);
    clock.advance(600);
    history.courseFinished(one);
    clock.advance(60);
    history.courseOpened(two);
    clock.advance(60);
    // Started afresh: the first course is opened again and gets a record of its own.
    history.courseOpened(one);
    clock.advance(60);
    history.courseFinished(one);
    clock.advance(60);
    // The finishing action may find the last course finished tick after tick: the first time stays.
    history.courseFinished(one);
    // Found finished without the run having opened it.
    history.courseFinished(QStringLiteral("课程3"));

    const QList<RunJournal::CourseRecord> &records = journal.courses();
    QCOMPARE(records.size(), 4);
    QCOMPARE(records.at(0).name, one);
    QCOMPARE(records.at(0).openedAt, start);
    QCOMPARE(records.at(0).finishedAt, start.addSecs(600));
    QCOMPARE(records.at(1).name, two);
    QCOMPARE(records.at(1).openedAt, start.addSecs(660));
    // Opening another course does not finish this one; its finishing time stays invalid.
    QVERIFY(!records.at(1).finishedAt.isValid());
    QCOMPARE(records.at(2).name, one);
    QCOMPARE(records.at(2).openedAt, start.addSecs(720));
    // Finished first at 780 seconds and reported again at 840: the earlier time is kept.
    QCOMPARE(records.at(2).finishedAt, start.addSecs(780));
    QCOMPARE(records.at(3).name, QStringLiteral("课程3"));
    // A course that was only found finished still gets a record, with no opening time.
    QVERIFY(!records.at(3).openedAt.isValid());
    QCOMPARE(records.at(3).finishedAt, start.addSecs(840));
    // Seven calls but six changes: the repeated finish of the first course alters nothing and is
    // not announced.
    QCOMPARE(changed.count(), 6);
}

void TestRunJournal::textForm()
{
    TestClock clock;
    CourseHistory history;
    RunJournal journal(history);
    journal.setClock(clock.clock());
    // Both clocks are needed here, since the text holds entries and courses together.
    history.setClock(clock.clock());
    // With neither entries nor courses the text is empty, without even the heading line of the
    // course table.
    QCOMPARE(journal.text(), QString());
    journal.recordStatus(UserTexts::pause10);
    clock.advance(60);
    journal.recordStatus(UserTexts::pause10);
    clock.advance(1);
    // A record is one line, whatever its text holds.
    journal.record(Kind::Recovery, QStringLiteral("保存\r\n重新载入"));
    history.courseOpened(QStringLiteral("课程1"));
    clock.advance(3600);
    history.courseFinished(QStringLiteral("课程1"));
    history.courseOpened(QStringLiteral("课程2"));

    // Fields are separated by tabs, and an empty line parts the entries from the courses. The
    // repeated text shows its count and its last time in brackets. The carriage return and the
    // line feed each become one space, which gives the two spaces in 保存  重新载入. A course still open
    // keeps its tab with nothing after it, so the columns stay in line.
    const QString expected
        = QStringLiteral("2024-03-01 08:00:00\t提示\t软件暂停10秒，请稍候。（共 2 次，最后一次 2024-03-01 08:01:00）\n"
                         "2024-03-01 08:01:01\t恢复\t保存  重新载入\n"
                         "\n"
                         "课程\t打开时间\t完成时间\n"
                         "课程1\t2024-03-01 08:01:01\t2024-03-01 09:01:01\n"
                         "课程2\t2024-03-01 09:01:01\t\n");
    QCOMPARE(journal.text(), expected);
}

QTEST_GUILESS_MAIN(TestRunJournal)
#include "tst_runjournal.moc"
