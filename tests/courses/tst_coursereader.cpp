// Reading the course table into the course list: where the course-selection page is looked for,
// how it moves from the learning space's frame into tab page 0, what a full read fills (names,
// progress rows and link positions, each on its own) and what the progress re-read touches.

#include "CourseFixture.h"
#include "WindowTestMain.h"

using std::chrono::milliseconds;

class TestCourseReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheTableInTabZero();
    void movesTheTableFromTheFrame();
    void pageNotFound_data();
    void pageNotFound();
    void headerOnly();
    void rowWithoutNameKeepsItsRow();
    void courseLinks_data();
    void courseLinks();
    void fullReadClearsCheckMarks();
    void progressReRead();
    void progressReReadOffTheList();
    void hugeTable();
};

namespace {

const QString kDone = QStringLiteral("已完成");

QList<CourseTableRow> threeCourses()
{
    return {{QStringLiteral("高等数学（一）"), QStringLiteral("35%")}, {QStringLiteral("大学英语"), kDone},
        {QStringLiteral("计算机基础"), QStringLiteral("100%")}};
}

QStringList namesOf(const CourseList &list)
{
    QStringList names;
    for (int k = 0; k < list.count(); ++k)
        names << list.name(k);
    return names;
}

QList<int> positionsOf(const CourseList &list)
{
    QList<int> positions;
    for (int k = 0; k < list.linkCount(); ++k)
        positions << list.linkPosition(k).value_or(-1);
    return positions;
}

} // namespace

void TestCourseReader::readsTheTableInTabZero()
{
    CourseFixture f(threeCourses());
    QVERIFY(f.ok);
    const int listLoads = f.site.server.requests(QStringLiteral("/list.html"));
    QVERIFY(f.reader.getallKC());

    const CourseList &list = f.courseList;
    QCOMPARE(namesOf(list),
        (QStringList{QStringLiteral("高等数学（一）"), QStringLiteral("大学英语"), QStringLiteral("计算机基础")}));
    // The grid has as many rows as the table, its header included; row k is course k.
    QCOMPARE(list.rowCount(), 4);
    QCOMPARE(list.progress(0), QStringLiteral("35%"));
    QCOMPARE(list.progress(1), kDone);
    QCOMPARE(list.progress(2), QStringLiteral("100%"));
    // Each row has its course link and a survey link: the course links are links 0, 2 and 4.
    QCOMPARE(positionsOf(list), (QList<int>{0, 2, 4}));
    QVERIFY(!list.anyChecked());
    // Read where it was: no navigation, no wait, tab page 1 stays in front.
    QVERIFY(f.wait.waits().isEmpty());
    QCOMPARE(f.site.server.requests(QStringLiteral("/list.html")), listLoads);
    QCOMPARE(f.window.activePage(), 1);
}

void TestCourseReader::movesTheTableFromTheFrame()
{
    CourseFixture f(threeCourses(), ListPlace::Frame);
    QVERIFY(f.ok);
    f.arriveDuring(WaitPoint::CourseTableMoved, QStringLiteral("/list.html"));
    QVERIFY(f.reader.getallKC());
    QCOMPARE(f.window.activePage(), 0);
    QCOMPARE(f.tab(0)->url(), f.site.listUrl());
    QCOMPARE(f.wait.waits(), QList<milliseconds>{milliseconds(31)});
    // Read from tab page 0: the link positions are those of the page there.
    QCOMPARE(f.courseList.count(), 3);
    QCOMPARE(f.courseList.progress(1), kDone);
    QCOMPARE(positionsOf(f.courseList), (QList<int>{0, 2, 4}));
}

void TestCourseReader::pageNotFound_data()
{
    QTest::addColumn<QString>("tab0");
    QTest::addColumn<QString>("tab1"); // empty: one tab page only
    QTest::addColumn<bool>("survey");
    // Tab page 0 shows the course table in the first three, yet it is not read.
    QTest::newRow("one tab page only") << QStringLiteral("/list.html") << QString() << true;
    QTest::newRow("tab page 1 without a frame")
        << QStringLiteral("/list.html") << QStringLiteral("/space-plain.html") << true;
    QTest::newRow("tab page 1 on the table itself, no frame")
        << QStringLiteral("/list.html") << QStringLiteral("/list.html") << true;
    QTest::newRow("neither place") << QStringLiteral("/home.html") << QStringLiteral("/space-menu.html") << true;
    QTest::newRow("no survey, in tab page 0")
        << QStringLiteral("/list.html") << QStringLiteral("/space-menu.html") << false;
    QTest::newRow("no survey, in the frame")
        << QStringLiteral("/home.html") << QStringLiteral("/space-list.html") << false;
}

void TestCourseReader::pageNotFound()
{
    QFETCH(QString, tab0);
    QFETCH(QString, tab1);
    QFETCH(bool, survey);
    CourseFixture f(threeCourses());
    QVERIFY(f.ok);
    f.site.survey = survey;
    f.site.publish();
    QVERIFY(load(f.tab(0), f.site.url(tab0)));
    if (tab1.isEmpty())
        f.window.closeSecondPage();
    else
        QVERIFY(load(f.tab(1), f.site.url(tab1)));
    // What an earlier read left stays.
    f.courseList.appendName(QStringLiteral("旧课程"));
    f.courseList.appendLinkPosition(7);

    QVERIFY(!f.reader.getallKC());
    QCOMPARE(namesOf(f.courseList), QStringList{QStringLiteral("旧课程")});
    QCOMPARE(positionsOf(f.courseList), QList<int>{7});
    QVERIFY(f.wait.waits().isEmpty());
    QCOMPARE(f.tab(0)->url(), f.site.url(tab0));
}

void TestCourseReader::headerOnly()
{
    CourseFixture f({});
    QVERIFY(f.ok);
    f.courseList.appendName(QStringLiteral("旧课程"));
    QVERIFY(f.reader.getallKC());
    QCOMPARE(f.courseList.count(), 0);
    QCOMPARE(f.courseList.rowCount(), 1);
    QCOMPARE(f.courseList.linkCount(), 0);
}

void TestCourseReader::rowWithoutNameKeepsItsRow()
{
    QList<CourseTableRow> rows = threeCourses();
    rows[1].cells = false;
    CourseFixture f(rows);
    QVERIFY(f.ok);
    QVERIFY(f.reader.getallKC());
    const CourseList &list = f.courseList;
    QCOMPARE(namesOf(list), (QStringList{QStringLiteral("高等数学（一）"), QStringLiteral("计算机基础")}));
    QCOMPARE(list.rowCount(), 4);
    // The third course's progress stays in its own row; entry 1 meets the empty row.
    QCOMPARE(list.progress(1), QString());
    QCOMPARE(list.progress(2), QStringLiteral("100%"));
    // The row without cells has no survey link either.
    QCOMPARE(positionsOf(list), (QList<int>{0, 2}));
}

void TestCourseReader::courseLinks_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("withoutLink"); // row (from 1) without its course link, 0 for none
    QTest::addColumn<QList<int>>("positions");
    QTest::newRow("one per row") << QString() << 0 << QList<int>{0, 2, 4};
    QTest::newRow("leading blank not recorded")
        << QStringLiteral("<a href=\"/home.html\" style=\"white-space:pre\"> 学习课程</a>") << 0
        << QList<int>{1, 3, 5};
    QTest::newRow("full-width text not recorded")
        << QStringLiteral("<a href=\"/home.html\">学习课程　</a>") << 0 << QList<int>{1, 3, 5};
    // Recorded like the others: every course is paired with the link of the course before it.
    QTest::newRow("course link before the table")
        << QStringLiteral("<a href=\"/home.html\">学习课程</a>") << 0 << QList<int>{0, 1, 3, 5};
    // The courses after it are paired with the next course's link, the last with none.
    QTest::newRow("row without its link") << QString() << 2 << QList<int>{0, 3};
}

void TestCourseReader::courseLinks()
{
    QFETCH(QString, before);
    QFETCH(int, withoutLink);
    QFETCH(QList<int>, positions);
    QList<CourseTableRow> rows = threeCourses();
    if (withoutLink > 0)
        rows[withoutLink - 1].link = false;
    CourseFixture f(rows);
    QVERIFY(f.ok);
    f.site.beforeTable = before;
    f.site.publish();
    QVERIFY(load(f.tab(0), f.site.listUrl()));
    QVERIFY(f.reader.getallKC());
    QCOMPARE(positionsOf(f.courseList), positions);
    QCOMPARE(f.courseList.count(), 3);
}

void TestCourseReader::fullReadClearsCheckMarks()
{
    CourseFixture f(threeCourses());
    QVERIFY(f.ok);
    QVERIFY(f.reader.getallKC());
    f.courseList.checkAll();
    QVERIFY(f.reader.getallKC());
    QCOMPARE(f.courseList.count(), 3);
    QVERIFY(!f.courseList.anyChecked());
}

void TestCourseReader::progressReRead()
{
    CourseFixture f(threeCourses());
    QVERIFY(f.ok);
    QVERIFY(f.reader.getallKC());
    f.courseList.setChecked(0, true);
    // The platform credits the first course, and renames a course: only the progress is read.
    f.site.rows[0].progress = QStringLiteral("100%");
    f.site.rows[2].name = QStringLiteral("改名的课程");
    f.site.publish();
    QVERIFY(load(f.tab(0), f.site.listUrl()));
    QVERIFY(f.reader.getall2KC());
    const CourseList &list = f.courseList;
    QCOMPARE(list.progress(0), QStringLiteral("100%"));
    QCOMPARE(list.progress(1), kDone);
    QCOMPARE(list.name(2), QStringLiteral("计算机基础"));
    QVERIFY(list.isChecked(0));
    QCOMPARE(positionsOf(list), (QList<int>{0, 2, 4}));
    QVERIFY(f.wait.waits().isEmpty());
}

void TestCourseReader::progressReReadOffTheList()
{
    CourseFixture f(threeCourses());
    QVERIFY(f.ok);
    QVERIFY(f.reader.getallKC());
    f.site.rows[0].progress = QStringLiteral("100%");
    f.site.publish();
    QVERIFY(load(f.tab(0), f.site.url(QStringLiteral("/home.html"))));
    QVERIFY(!f.reader.getall2KC());
    QCOMPARE(f.courseList.progress(0), QStringLiteral("35%"));
    // Tab page 1 showing the table in its frame does not count for the re-read.
    QVERIFY(load(f.tab(1), f.site.url(QStringLiteral("/space-list.html"))));
    QVERIFY(!f.reader.getall2KC());
    QCOMPARE(f.courseList.progress(0), QStringLiteral("35%"));
}

// A table of 50,000 courses reads as a short one does: every name, every progress text in its own
// row, every course link, and the progress again.
void TestCourseReader::hugeTable()
{
    constexpr int kCourses = 50000;
    QList<CourseTableRow> rows;
    rows.reserve(kCourses);
    for (int k = 1; k <= kCourses; ++k)
        rows.append({QStringLiteral("课程%1").arg(k), QStringLiteral("%1%").arg(k % 101)});
    rows[2].cells = false;
    rows[kCourses - 2].link = false;
    CourseFixture f(rows);
    QVERIFY(f.ok);
    QVERIFY(f.reader.getallKC());
    const CourseList &list = f.courseList;
    QCOMPARE(list.rowCount(), kCourses + 1);
    QCOMPARE(list.count(), kCourses - 1);
    QCOMPARE(list.name(0), QStringLiteral("课程1"));
    QCOMPARE(list.name(2), QStringLiteral("课程4"));
    QCOMPARE(list.name(kCourses - 2), QStringLiteral("课程%1").arg(kCourses));
    QCOMPARE(list.progress(2), QString());
    QCOMPARE(list.progress(3), QStringLiteral("4%"));
    QCOMPARE(list.progress(kCourses - 1), QStringLiteral("%1%").arg(kCourses % 101));
    // Two links a row (course, survey); the row without cells has none, the one without its
    // course link keeps its survey link.
    QCOMPARE(list.linkCount(), kCourses - 2);
    QCOMPARE(list.linkPosition(2).value_or(-1), 4);
    QCOMPARE(list.linkPosition(kCourses - 4).value_or(-1), 2 * (kCourses - 4));
    QCOMPARE(list.linkPosition(kCourses - 3).value_or(-1), 2 * (kCourses - 3) + 1);

    f.courseList.setProgress(kCourses - 1, QStringLiteral("旧"));
    QVERIFY(f.reader.getall2KC());
    QCOMPARE(list.progress(kCourses - 1), QStringLiteral("%1%").arg(kCourses % 101));
    QCOMPARE(list.rowCount(), kCourses + 1);
}

VARNELLE_WINDOW_TEST_MAIN(TestCourseReader)
#include "tst_coursereader.moc"
