// The kept study queue in the store: written, read back and cleared; the table added to a
// database from before it; and records that cannot be a queue read as damaged, with what is
// wrong. Which student the queue has come to is the first one not done or skipped.

#include "TempAppFolder.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Runs the kept queue through a real database in a temporary folder, with a fresh folder for each
// store test and each damaged row. The store is reached two ways: through Tdm_Dbase, as the
// program does, and through raw SQL on the same folder, for states the store's own calls would not
// produce or show. The last test needs no database, as it only asks a queue in memory for its
// current student.
Q_DECLARE_METATYPE(Tdm_Dbase::KeptRunRead)

using namespace Qt::StringLiterals;

namespace {

KeptQueue sampleQueue()
{
    KeptQueue queue;
    queue.students = {{u"王小明"_s, KeptQueue::StudentState::Done}, {u"李小红"_s, KeptQueue::StudentState::Skipped},
        {u"张大力"_s, KeptQueue::StudentState::Studying}, {u"赵六"_s, KeptQueue::StudentState::Waiting}};
    queue.finishAction = FinishAction::PowerOff;
    queue.minutesPerCourse = 45;
    queue.courseListUrl = u"http://www.varnelle.cn/Study/CourseList.aspx"_s;
    queue.laneCount = 3;
    return queue;
}

} // namespace

class TestKeptQueue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writtenReadAndCleared();
    void olderDatabaseGetsTheTable();
    void finishActionKeepsItsNumber_data();
    void finishActionKeepsItsNumber();
    void laneCountAsStored_data();
    void laneCountAsStored();
    void damagedRecordIsTold_data();
    void damagedRecordIsTold();
    void currentStudent();
};

void TestKeptQueue::writtenReadAndCleared()
{
    TempAppFolder folder;
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    KeptQueue read;
    QCOMPARE(db.keptQueue().readKeptQueue(read), Tdm_Dbase::KeptRunRead::NoRun);
    QVERIFY(db.keptQueue().saveKeptQueue(sampleQueue()));
    QCOMPARE(db.keptQueue().readKeptQueue(read), Tdm_Dbase::KeptRunRead::Kept);
    QCOMPARE(read, sampleQueue());
    // Written again, the row is replaced.
    KeptQueue later = sampleQueue();
    // The second record has to differ from the first, or a save that left the old row in place
    // would still pass.
    later.students[2].state = KeptQueue::StudentState::Done;
    QVERIFY(db.keptQueue().saveKeptQueue(later));
    QCOMPARE(db.keptQueue().readKeptQueue(read), Tdm_Dbase::KeptRunRead::Kept);
    QCOMPARE(read, later);
    QStringList rows;
    // Counted in the table itself, since reading back one queue would not show a second row left
    // behind.
    QVERIFY(folder.execRaw(u"SELECT count(*) FROM keptqueue"_s, &rows));
    QCOMPARE(rows, QStringList {u"1"_s});
    QVERIFY(db.keptQueue().clearKeptQueue());
    QCOMPARE(db.keptQueue().readKeptQueue(read), Tdm_Dbase::KeptRunRead::NoRun);
}

void TestKeptQueue::olderDatabaseGetsTheTable()
{
    TempAppFolder folder;
    // Dropped before Tdm_Dbase opens the folder, so the store meets a database without the table.
    QVERIFY(folder.execRaw(u"DROP TABLE IF EXISTS keptqueue"_s));
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    KeptQueue read;
    QCOMPARE(db.keptQueue().readKeptQueue(read), Tdm_Dbase::KeptRunRead::NoRun);
    QVERIFY(db.keptQueue().saveKeptQueue(sampleQueue()));
    QCOMPARE(db.keptQueue().readKeptQueue(read), Tdm_Dbase::KeptRunRead::Kept);
}

void TestKeptQueue::finishActionKeepsItsNumber_data()
{
    QTest::addColumn<FinishAction>("action");
    QTest::addColumn<int>("number");
    // The numbers every version writes and reads: a record from any of them means the same.
    QTest::newRow("stop") << FinishAction::Stop << 0;
    QTest::newRow("close the program") << FinishAction::CloseProgram << 1;
    QTest::newRow("power off") << FinishAction::PowerOff << 2;
}

void TestKeptQueue::finishActionKeepsItsNumber()
{
    QFETCH(FinishAction, action);
    QFETCH(int, number);
    TempAppFolder folder;
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    KeptQueue queue = sampleQueue();
    queue.finishAction = action;
    QVERIFY(db.keptQueue().saveKeptQueue(queue));
    QStringList stored;
    QVERIFY(folder.execRaw(u"SELECT queue FROM keptqueue"_s, &stored));
    QCOMPARE(stored.size(), 1);
    const QJsonObject object = QJsonDocument::fromJson(stored[0].toUtf8()).object();
    QCOMPARE(object.value(u"finishAction"_s), QJsonValue(number));

    // A record written with the number, as an earlier version wrote it, reads as the action.
    QVERIFY(folder.execRaw(u"DELETE FROM keptqueue"_s));
    const QString json
        = uR"({"students":[{"name":"甲","state":"waiting"}],"finishAction":%1,"minutes":10})"_s.arg(number);
    QVERIFY(folder.execRaw(u"INSERT INTO keptqueue VALUES (1, '%1')"_s.arg(json)));
    KeptQueue read;
    QCOMPARE(db.keptQueue().readKeptQueue(read), Tdm_Dbase::KeptRunRead::Kept);
    QCOMPARE(read.finishAction, action);
}

void TestKeptQueue::laneCountAsStored_data()
{
    QTest::addColumn<QString>("lanes"); // the field as the record holds it, empty for none
    QTest::addColumn<int>("laneCount");
    // A record from before there were lanes studied its students one after another.
    QTest::newRow("none") << QString() << 1;
    QTest::newRow("one") << u",\"lanes\":1"_s << 1;
    QTest::newRow("four") << u",\"lanes\":4"_s << 4;
}

void TestKeptQueue::laneCountAsStored()
{
    QFETCH(QString, lanes);
    QFETCH(int, laneCount);
    TempAppFolder folder;
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    KeptQueue read;
    QCOMPARE(db.keptQueue().readKeptQueue(read), Tdm_Dbase::KeptRunRead::NoRun);
    const QString json
        = uR"({"students":[{"name":"甲","state":"studying"}],"finishAction":0,"minutes":10%1})"_s.arg(lanes);
    QVERIFY(folder.execRaw(u"INSERT INTO keptqueue VALUES (1, '%1')"_s.arg(json)));
    QCOMPARE(db.keptQueue().readKeptQueue(read), Tdm_Dbase::KeptRunRead::Kept);
    QCOMPARE(read.laneCount, laneCount);
    // Kept again as read, the count stays.
    QVERIFY(db.keptQueue().saveKeptQueue(read));
    KeptQueue again;
    QCOMPARE(db.keptQueue().readKeptQueue(again), Tdm_Dbase::KeptRunRead::Kept);
    QCOMPARE(again, read);
}

void TestKeptQueue::damagedRecordIsTold_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("problem");
    QTest::newRow("not JSON") << u"{students"_s << u"排队记录不是有效的JSON对象"_s;
    QTest::newRow("an array") << u"[]"_s << u"排队记录不是有效的JSON对象"_s;
    QTest::newRow("finish out of range")
        << uR"({"students":[{"name":"甲","state":"waiting"}],"finishAction":3,"minutes":10})"_s
        << u"最后一名学员学完时的动作无效"_s;
    QTest::newRow("finish below the first")
        << uR"({"students":[{"name":"甲","state":"waiting"}],"finishAction":-1,"minutes":10})"_s
        << u"最后一名学员学完时的动作无效"_s;
    QTest::newRow("finish not whole")
        << uR"({"students":[{"name":"甲","state":"waiting"}],"finishAction":1.5,"minutes":10})"_s
        << u"最后一名学员学完时的动作无效"_s;
    QTest::newRow("finish as text")
        << uR"({"students":[{"name":"甲","state":"waiting"}],"finishAction":"0","minutes":10})"_s
        << u"最后一名学员学完时的动作无效"_s;
    QTest::newRow("minutes missing") << uR"({"students":[{"name":"甲","state":"waiting"}],"finishAction":0})"_s
                                     << u"每门课程的学习时间无效"_s;
    QTest::newRow("unknown state") << uR"({"students":[{"name":"甲","state":"later"}],"finishAction":0,"minutes":10})"_s
                                   << u"排队记录中有无效的学员"_s;
    QTest::newRow("blank name") << uR"({"students":[{"name":" ","state":"done"}],"finishAction":0,"minutes":10})"_s
                                << u"排队记录中有无效的学员"_s;
    QTest::newRow("no lanes")
        << uR"({"students":[{"name":"甲","state":"waiting"}],"finishAction":0,"minutes":10,"lanes":0})"_s
        << u"同时学习的学员数无效"_s;
    QTest::newRow("lanes as text")
        << uR"({"students":[{"name":"甲","state":"waiting"}],"finishAction":0,"minutes":10,"lanes":"2"})"_s
        << u"同时学习的学员数无效"_s;
    QTest::newRow("no students") << uR"({"students":[],"finishAction":0,"minutes":10})"_s << u"排队记录中没有学员"_s;
}

void TestKeptQueue::damagedRecordIsTold()
{
    QFETCH(QString, json);
    QFETCH(QString, problem);
    TempAppFolder folder;
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    KeptQueue read;
    // Shows the table starts empty, so the Damaged result below comes from the inserted row.
    QCOMPARE(db.keptQueue().readKeptQueue(read), Tdm_Dbase::KeptRunRead::NoRun);
    QString quoted = json;
    // Doubled quotes keep the JSON inside its SQL literal; no present row has one, but a new row
    // might.
    quoted.replace(u"'"_s, u"''"_s);
    QVERIFY(folder.execRaw(u"INSERT INTO keptqueue VALUES (1, '%1')"_s.arg(quoted)));
    QString told;
    QCOMPARE(db.keptQueue().readKeptQueue(read, &told), Tdm_Dbase::KeptRunRead::Damaged);
    // The whole message is compared, so rewording it in the store means changing the rows above.
    QCOMPARE(told, problem);
}

void TestKeptQueue::currentStudent()
{
    KeptQueue queue = sampleQueue();
    QCOMPARE(queue.current(), 2);
    queue.students[2].state = KeptQueue::StudentState::Done;
    QCOMPARE(queue.current(), 3);
    queue.students[3].state = KeptQueue::StudentState::Skipped;
    // With every student done or skipped there is no index to give, and -1 says so.
    QCOMPARE(queue.current(), -1);
}

QTEST_GUILESS_MAIN(TestKeptQueue)
#include "tst_keptqueue.moc"
