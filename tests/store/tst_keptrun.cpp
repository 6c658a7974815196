// The kept run in the store: the table added to a database of an older version without touching
// what it holds, the record written, read back and cleared, and records that cannot be a run read
// as no run, with what is wrong, while the students stay as they are.

#include "TempAppFolder.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"

#include <QTest>

Q_DECLARE_METATYPE(Tdm_Dbase::KeptRunRead)

namespace {

StudentRecord student(const QString &name)
{
    return {name, QStringLiteral("http://www.varnelle.cn/Space/Login.aspx"), QStringLiteral("110101199001011234"),
        QStringLiteral("pw-秘密"), 600};
}

KeptRun sampleRun(const QString &studentName)
{
    KeptRun run;
    run.student = studentName;
    run.courseListUrl = QStringLiteral("http://www.varnelle.cn/Study/MyCourses.aspx?term=2");
    run.finishAction = FinishAction::PowerOff;
    run.courses = {{QStringLiteral("职业道德"), KeptRun::CourseState::Finished},
        {QStringLiteral("安全生产（二）"), KeptRun::CourseState::Open},
        {QStringLiteral("法律法规"), KeptRun::CourseState::Waiting}};
    run.active = true;
    run.updatedAt = QDateTime::fromMSecsSinceEpoch(1797000000123, Qt::UTC);
    return run;
}

// The schema and rows of the tables an older version has, to see that nothing of them changes.
QStringList olderTables(const TempAppFolder &folder)
{
    QStringList rows;
    folder.execRaw(
        QStringLiteral("SELECT name, sql FROM sqlite_master WHERE name NOT LIKE '%keptrun%' ORDER BY name"), &rows);
    folder.execRaw(QStringLiteral("SELECT * FROM sysset ORDER BY rowid"), &rows);
    folder.execRaw(QStringLiteral("SELECT * FROM xy ORDER BY rowid"), &rows);
    return rows;
}

int keptRunTables(const TempAppFolder &folder)
{
    QStringList rows;
    folder.execRaw(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'keptrun'"), &rows);
    return rows.value(0).toInt();
}

} // namespace

class TestKeptRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void olderDatabaseIsUpgradedInPlace();
    void writtenReadAndCleared();
    void finishActionKeepsItsNumber_data();
    void finishActionKeepsItsNumber();
    void damagedRecordReadsAsNoRun_data();
    void damagedRecordReadsAsNoRun();
};

void TestKeptRun::olderDatabaseIsUpgradedInPlace()
{
    TempAppFolder folder;
    QVERIFY(folder.isValid());
    {
        PasswordVault vault(folder.keyFolder());
        Tdm_Dbase db(folder.path(), vault);
        QVERIFY(db.insertStudent(student(QStringLiteral("张三"))));
    }
    // The database as the previous version made and used it: without the table.
    QVERIFY(folder.execRaw(QStringLiteral("DROP TABLE keptrun")));
    QCOMPARE(keptRunTables(folder), 0);
    const QStringList before = olderTables(folder);

    for (int opening = 0; opening < 2; ++opening) {
        PasswordVault vault(folder.keyFolder());
        Tdm_Dbase db(folder.path(), vault);
        KeptRun run;
        // The first opening adds the table, empty; the second finds the run the first one kept.
        QCOMPARE(db.readKeptRun(run), opening == 0 ? Tdm_Dbase::KeptRunRead::NoRun : Tdm_Dbase::KeptRunRead::Kept);
        if (opening == 0)
            QVERIFY(db.saveKeptRun(sampleRun(QStringLiteral("张三"))));
        else
            QCOMPARE(run, sampleRun(QStringLiteral("张三")));
        QCOMPARE(keptRunTables(folder), 1);
        QStringList names;
        QVERIFY(db.listNames(names));
        QCOMPARE(names, QStringList {QStringLiteral("张三")});
    }
    QCOMPARE(olderTables(folder), before);

    // The table the program adds is the one the shipped script makes.
    QStringList added;
    QVERIFY(folder.execRaw(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'keptrun'"), &added));
    TempAppFolder fresh;
    QStringList shipped;
    QVERIFY(fresh.execRaw(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'keptrun'"), &shipped));
    const auto columns = [](const QString &sql) {
        QString s = sql.simplified().remove(QLatin1Char(' '));
        return s.mid(s.indexOf(QLatin1Char('(')));
    };
    QCOMPARE(columns(added.value(0)), columns(shipped.value(0)));
}

void TestKeptRun::writtenReadAndCleared()
{
    TempAppFolder folder;
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    // A name that would break a statement built as text.
    const QString name = QStringLiteral("O'Brien\"); DROP TABLE xy; --");
    QVERIFY(db.insertStudent(student(name)));

    KeptRun read;
    QCOMPARE(db.readKeptRun(read), Tdm_Dbase::KeptRunRead::NoRun);
    KeptRun run = sampleRun(name);
    QVERIFY(db.saveKeptRun(run));
    QCOMPARE(db.readKeptRun(read), Tdm_Dbase::KeptRunRead::Kept);
    QCOMPARE(read, run);

    // A later write replaces the record; there is never more than one.
    run.courses[1].state = KeptRun::CourseState::Finished;
    run.courses[2].state = KeptRun::CourseState::Open;
    run.finishAction = FinishAction::Stop;
    run.updatedAt = run.updatedAt.addSecs(600);
    QVERIFY(db.saveKeptRun(run));
    QCOMPARE(db.readKeptRun(read), Tdm_Dbase::KeptRunRead::Kept);
    QCOMPARE(read, run);
    QStringList rows;
    QVERIFY(folder.execRaw(QStringLiteral("SELECT count(*) FROM keptrun"), &rows));
    QCOMPARE(rows, QStringList {QStringLiteral("1")});

    // A run started without a one-click login has nobody to log in, and is kept all the same.
    run.student = QString();
    QVERIFY(db.saveKeptRun(run));
    QCOMPARE(db.readKeptRun(read), Tdm_Dbase::KeptRunRead::Kept);
    QVERIFY(read.student.isEmpty());

    QVERIFY(db.clearKeptRun());
    QCOMPARE(db.readKeptRun(read), Tdm_Dbase::KeptRunRead::NoRun);
    QVERIFY(db.clearKeptRun());
    bool exists = false;
    QVERIFY(db.nameExists(name, exists));
    QVERIFY(exists);
}

void TestKeptRun::finishActionKeepsItsNumber_data()
{
    QTest::addColumn<FinishAction>("action");
    QTest::addColumn<QString>("number");
    // The numbers every version writes and reads: a record from any of them means the same.
    QTest::newRow("stop") << FinishAction::Stop << QStringLiteral("0");
    QTest::newRow("close the program") << FinishAction::CloseProgram << QStringLiteral("1");
    QTest::newRow("power off") << FinishAction::PowerOff << QStringLiteral("2");
}

void TestKeptRun::finishActionKeepsItsNumber()
{
    QFETCH(FinishAction, action);
    QFETCH(QString, number);
    TempAppFolder folder;
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    KeptRun run = sampleRun(QStringLiteral("张三"));
    run.finishAction = action;
    QVERIFY(db.saveKeptRun(run));
    QStringList stored;
    QVERIFY(folder.execRaw(QStringLiteral("SELECT finishAction FROM keptrun"), &stored));
    QCOMPARE(stored, QStringList {number});

    // A row written with the number, as an earlier version wrote it, reads as the action.
    QVERIFY(folder.execRaw(QStringLiteral("DELETE FROM keptrun")));
    QVERIFY(folder.execRaw(QStringLiteral("INSERT INTO keptrun VALUES (1, '张三', "
                                          "'http://www.varnelle.cn/list.aspx', %1, "
                                          "'[{\"name\":\"课程1\",\"state\":\"open\"}]', 1, 1797000000000)")
                               .arg(number)));
    KeptRun read;
    QCOMPARE(db.readKeptRun(read), Tdm_Dbase::KeptRunRead::Kept);
    QCOMPARE(read.finishAction, action);
}

void TestKeptRun::damagedRecordReadsAsNoRun_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("problem");
    // student, courseListUrl, finishAction, courses, active, updatedAt
    // url and courses stand for a valid address and course list.
    const auto row = [](std::initializer_list<const char *> values) {
        QStringList cells;
        for (const char *value : values)
            cells << QString::fromUtf8(value);
        return cells.join(QStringLiteral(", "))
            .replace(QStringLiteral("url"), QStringLiteral("'http://www.varnelle.cn/list.aspx'"))
            .replace(QStringLiteral("courses"), QStringLiteral("'[{\"name\":\"课程1\",\"state\":\"open\"}]'"));
    };
    QTest::newRow("all empty") << row({"''", "''", "''", "''", "''", "''"}) << QStringLiteral("网址");
    QTest::newRow("courses not JSON") << row({"'张三'", "url", "0", "'[{\"name\":'", "1", "1797000000000"})
                                      << QStringLiteral("JSON");
    QTest::newRow("courses an object") << row({"'张三'", "url", "0", "'{\"name\":\"课程1\"}'", "1", "1797000000000"})
                                       << QStringLiteral("JSON");
    QTest::newRow("no courses") << row({"'张三'", "url", "0", "'[]'", "1", "1797000000000"})
                                << QStringLiteral("没有课程");
    QTest::newRow("unknown course state")
        << row({"'张三'", "url", "0", "'[{\"name\":\"课程1\",\"state\":\"done\"}]'", "1", "1797000000000"})
        << QStringLiteral("无效的课程");
    QTest::newRow("course without name") << row({"'张三'", "url", "0", "'[{\"state\":\"open\"}]'", "1",
        "1797000000000"}) << QStringLiteral("无效的课程");
    QTest::newRow("finishing action out of range")
        << row({"'张三'", "url", "7", "courses", "1", "1797000000000"}) << QStringLiteral("动作");
    QTest::newRow("finishing action below the first")
        << row({"'张三'", "url", "-1", "courses", "1", "1797000000000"}) << QStringLiteral("动作");
    QTest::newRow("finishing action not a number")
        << row({"'张三'", "url", "'关机'", "courses", "1", "1797000000000"}) << QStringLiteral("动作");
    QTest::newRow("run state out of range")
        << row({"'张三'", "url", "0", "courses", "2", "1797000000000"}) << QStringLiteral("挂机状态");
    QTest::newRow("no time") << row({"'张三'", "url", "0", "courses", "1", "0"}) << QStringLiteral("时间");
}

void TestKeptRun::damagedRecordReadsAsNoRun()
{
    QFETCH(QString, columns);
    QFETCH(QString, problem);
    TempAppFolder folder;
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase db(folder.path(), vault);
    QVERIFY(db.insertStudent(student(QStringLiteral("张三"))));
    QVERIFY(db.insertStudent(student(QStringLiteral("李四"))));
    QVERIFY(folder.execRaw(QStringLiteral("INSERT INTO keptrun VALUES (1, %1)").arg(columns)));

    KeptRun read = sampleRun(QStringLiteral("untouched"));
    QString why;
    QCOMPARE(db.readKeptRun(read, &why), Tdm_Dbase::KeptRunRead::Damaged);
    QVERIFY2(why.contains(problem), qPrintable(why));
    QCOMPARE(read, sampleRun(QStringLiteral("untouched")));
    QStringList names;
    QVERIFY(db.listNames(names));
    QCOMPARE(names, (QStringList {QStringLiteral("张三"), QStringLiteral("李四")}));
    // The next run's record takes its place.
    QVERIFY(db.saveKeptRun(sampleRun(QStringLiteral("张三"))));
    QCOMPARE(db.readKeptRun(read), Tdm_Dbase::KeptRunRead::Kept);
}

QTEST_GUILESS_MAIN(TestKeptRun)
#include "tst_keptrun.moc"
