// The arguments that make the program a study lane: which are taken, which are refused and with
// the program ending at once on them, the store untouched; and the browser profile folder each
// student gets, which never comes from the name's text.

#include "TempAppFolder.h"
#include "WindowTestMain.h"
#include "app/LaneOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestLaneOptions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheArguments_data();
    void readsTheArguments();
    void givesEachStudentAFolderOfTheirOwn();
    void refusesWrongArgumentsWithoutTouchingTheStore_data();
    void refusesWrongArgumentsWithoutTouchingTheStore();
};

void TestLaneOptions::readsTheArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("lane");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("student");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<double>("speed");
    const QStringList full {u"--lane"_s, u"2"_s, u"--lane-student"_s, u"王小明"_s, u"--lane-minutes"_s, u"45"_s};
    QTest::newRow("no lane arguments") << QStringList {} << false << true << 0 << QString() << 0 << 1.0;
    QTest::newRow("other arguments only")
        << QStringList {u"--no-sandbox"_s, u"--lang"_s, u"zh-CN"_s} << false << true << 0 << QString() << 0 << 1.0;
    QTest::newRow("a lane") << full << true << true << 2 << u"王小明"_s << 45 << 1.0;
    QTest::newRow("in another order, among others") << QStringList {u"--lane-minutes"_s, u"600"_s, u"--no-sandbox"_s,
        u"--lane-student"_s, u"a/../b"_s, u"--lane"_s, u"8"_s}
                                                    << true << true << 8 << u"a/../b"_s << 600 << 1.0;
    QTest::newRow("sped up") << full + QStringList {u"--lane-speed"_s, u"60"_s} << true << true << 2 << u"王小明"_s
                             << 45 << 60.0;
    QTest::newRow("student missing") << QStringList {u"--lane"_s, u"1"_s, u"--lane-minutes"_s, u"45"_s} << true << false
                                     << 0 << QString() << 0 << 1.0;
    QTest::newRow("student empty") << QStringList {u"--lane"_s, u"1"_s, u"--lane-student"_s, u"  "_s,
        u"--lane-minutes"_s, u"45"_s}
                                   << true << false << 0 << QString() << 0 << 1.0;
    QTest::newRow("lane 0") << QStringList {u"--lane"_s, u"0"_s, u"--lane-student"_s, u"王小明"_s, u"--lane-minutes"_s,
        u"45"_s} << true << false
                            << 0 << QString() << 0 << 1.0;
    QTest::newRow("lane 9") << QStringList {u"--lane"_s, u"9"_s, u"--lane-student"_s, u"王小明"_s, u"--lane-minutes"_s,
        u"45"_s} << true << false
                            << 0 << QString() << 0 << 1.0;
    QTest::newRow("lane not a number") << QStringList {u"--lane"_s, u"two"_s, u"--lane-student"_s, u"王小明"_s,
        u"--lane-minutes"_s, u"45"_s} << true
                                       << false << 0 << QString() << 0 << 1.0;
    QTest::newRow("lane number missing") << QStringList {u"--lane-student"_s, u"王小明"_s, u"--lane-minutes"_s, u"45"_s}
                                         << true << false << 0 << QString() << 0 << 1.0;
    QTest::newRow("value missing at the end")
        << QStringList {u"--lane-student"_s, u"王小明"_s, u"--lane-minutes"_s, u"45"_s, u"--lane"_s} << true << false
        << 0 << QString() << 0 << 1.0;
    QTest::newRow("minutes missing") << QStringList {u"--lane"_s, u"1"_s, u"--lane-student"_s, u"王小明"_s} << true
                                     << false << 0 << QString() << 0 << 1.0;
    QTest::newRow("minutes too few") << QStringList {u"--lane"_s, u"1"_s, u"--lane-student"_s, u"王小明"_s,
        u"--lane-minutes"_s, u"0"_s} << true
                                     << false << 0 << QString() << 0 << 1.0;
    QTest::newRow("given twice") << full + QStringList {u"--lane"_s, u"3"_s} << true << false << 0 << QString() << 0
                                 << 1.0;
    QTest::newRow("speed below 1") << full + QStringList {u"--lane-speed"_s, u"0.5"_s} << true << false << 0
                                   << QString() << 0 << 1.0;
    QTest::newRow("speed not a number") << full + QStringList {u"--lane-speed"_s, u"fast"_s} << true << false << 0
                                        << QString() << 0 << 1.0;
}

void TestLaneOptions::readsTheArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, lane);
    QFETCH(bool, valid);
    const LaneOptions options = LaneOptions::parse(arguments);
    QCOMPARE(options.isLane(), lane);
    QCOMPARE(options.isValid(), valid);
    QCOMPARE(options.error().isEmpty(), valid);
    if (!valid || !lane)
        return;
    QTEST(options.number(), "number");
    QTEST(options.student(), "student");
    QTEST(options.minutesPerCourse(), "minutes");
    QTEST(options.speed(), "speed");
    // The timings move with the speed; the engine's own limits do not.
    const Timings timings = options.timings();
    QVERIFY(timings.isConsistent());
    QCOMPARE(timings.keepAliveTimer<Timings::defaults().keepAliveTimer, options.speed()> 1);
    QCOMPARE(timings.pageScriptLimit, Timings::defaults().pageScriptLimit);
}

void TestLaneOptions::givesEachStudentAFolderOfTheirOwn()
{
    const QString normal = u"/home/someone/.local/share/varnelle-assistant/browser"_s;
    const auto folderOf = [&normal](const QString &student) {
        const LaneOptions options
            = LaneOptions::parse({u"--lane"_s, u"1"_s, u"--lane-student"_s, student, u"--lane-minutes"_s, u"45"_s});
        return options.profileFolder(normal);
    };
    QCOMPARE(folderOf(u"王小明"_s), folderOf(u"王小明"_s));
    QVERIFY(folderOf(u"王小明"_s) != folderOf(u"李小红"_s));
    // Names that only differ in what a folder's name would lose still differ.
    QVERIFY(folderOf(u"a/b"_s) != folderOf(u"a_b"_s));
    QVERIFY(folderOf(u"王小明"_s) != folderOf(u"王小明 "_s));
    for (const QString &student : {u"王小明"_s, u"../../etc"_s, u"a/b"_s, u".."_s, u"/"_s, u"张三/../../李四"_s}) {
        const QString folder = folderOf(student);
        const QFileInfo info(folder);
        // Right inside the lanes' folder, named by sixteen hexadecimal digits.
        QCOMPARE(QDir::cleanPath(folder), folder);
        QCOMPARE(info.path(), normal + u"/lanes"_s);
        QVERIFY2(QRegularExpression(u"^[0-9a-f]{16}$"_s).match(info.fileName()).hasMatch(), qPrintable(folder));
        QCOMPARE(info.fileName(), LaneOptions::folderName(student));
    }
}

void TestLaneOptions::refusesWrongArgumentsWithoutTouchingTheStore_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("lane out of range") << QStringList {
        u"--lane"_s, u"9"_s, u"--lane-student"_s, u"王小明"_s, u"--lane-minutes"_s, u"45"_s};
    QTest::newRow("student missing") << QStringList {u"--lane"_s, u"1"_s, u"--lane-minutes"_s, u"45"_s};
}

void TestLaneOptions::refusesWrongArgumentsWithoutTouchingTheStore()
{
    QFETCH(QStringList, arguments);
    TempAppFolder folder;
    QVERIFY(folder.isValid());
    const QString program = folder.path() + u"varnelle-assistant"_s;
    QVERIFY(QFile::copy(QStringLiteral(VARNELLE_APP_DIR "/varnelle-assistant"), program));
    const QByteArray before = folder.rawBytes();
    const QDateTime modified = QFileInfo(folder.databasePath()).lastModified();
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home.path());
    env.insert(u"XDG_CONFIG_HOME"_s, home.path() + u"/.config"_s);
    env.insert(u"XDG_DATA_HOME"_s, home.path() + u"/.local/share"_s);
    env.insert(u"XDG_CACHE_HOME"_s, home.path() + u"/.cache"_s);
    QProcess lane;
    lane.setProcessEnvironment(env);
    lane.start(program, arguments);
    QVERIFY(lane.waitForFinished(60000));
    QCOMPARE(lane.exitStatus(), QProcess::NormalExit);
    QVERIFY(lane.exitCode() != 0);
    QVERIFY(lane.readAllStandardOutput().isEmpty());
    QVERIFY(!lane.readAllStandardError().trimmed().isEmpty());
    QCOMPARE(folder.rawBytes(), before);
    QCOMPARE(QFileInfo(folder.databasePath()).lastModified(), modified);
    QVERIFY(!QFileInfo::exists(folder.databasePath() + u"-wal"_s));
    // Nothing made in the user's folders either: no profile, no key, no database.
    QVERIFY(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

VARNELLE_WINDOW_TEST_MAIN(TestLaneOptions)
#include "tst_laneoptions.moc"
