// The course rules and the course list without any window or page: the finished test, the
// signature of the course-selection page, the course and lecture links, the minutes field's
// texts, the independent filling of the list and the searches for the next course.

#include "courses/CourseList.h"
#include "courses/CourseRules.h"

#include <QTest>

#include <limits>

class TestCourseRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void finished_data();
    void finished();
    void signature_data();
    void signature();
    void courseLink_data();
    void courseLink();
    void logoutLink_data();
    void logoutLink();
    void lectureLinkSearch_data();
    void lectureLinkSearch();
    void minutesFromText_data();
    void minutesFromText();

    void namesAndRowsFillIndependently();
    void fullReadClearsNamesMarksAndLinks();
    void rowsCutOffLoseTheirProgress();
    void checkMarks();
    void firstChosenUnfinished_data();
    void firstChosenUnfinished();
    void nextChosenUnfinished_data();
    void nextChosenUnfinished();
};

namespace {

// A list as a full read of these rows fills it: name, progress, one link each, in table order.
struct Row {
    QString progress;
    bool checked;
};

// Makes the calls in the order a read does: clear, set the row count, then append. The marks come
// in a second pass, once every name is in, because setChecked has no effect on an entry that does
// not exist yet.
CourseList listOf(const QList<Row> &rows)
{
    CourseList list;
    list.clearNamesAndLinks();
    // The row count includes the table's header, while progress is indexed from 0 at the first row
    // below it. Two courses give a row count of 3, with progress at 0 and 1 and index 2 left
    // empty.
    list.setRowCount(int(rows.size()) + 1);
    for (int k = 0; k < rows.size(); ++k) {
        list.appendName(QStringLiteral("课程%1").arg(k));
        list.setProgress(k, rows.at(k).progress);
        // Starting at 10 keeps link positions apart from entry numbers in these short lists: entry
        // 0 has position 10, entry 1 has 11.
        list.appendLinkPosition(10 + k);
    }
    for (int k = 0; k < rows.size(); ++k)
        list.setChecked(k, rows.at(k).checked);
    return list;
}

const QString kDone = QStringLiteral("已完成");
const QString kFull = QStringLiteral("100%");

} // namespace

// Only the two exact texts count as finished. Nothing is trimmed, normalised or read as a number,
// so any other wording leaves the course unfinished.
void TestCourseRules::finished_data()
{
    QTest::addColumn<QString>("progress");
    QTest::addColumn<bool>("finished");
    QTest::newRow("已完成") << kDone << true;
    QTest::newRow("100%") << kFull << true;
    QTest::newRow("99%") << QStringLiteral("99%") << false;
    QTest::newRow("0%") << QStringLiteral("0%") << false;
    QTest::newRow("blank before the percent sign") << QStringLiteral("100 %") << false;
    QTest::newRow("full-width percent sign") << QStringLiteral("100％") << false;
    QTest::newRow("blank around") << QStringLiteral(" 已完成 ") << false;
    QTest::newRow("more around it") << QStringLiteral("已完成学习") << false;
    // A rule that compared the number with 100, or looked only at the leading digits, would accept
    // this one.
    QTest::newRow("1000%") << QStringLiteral("1000%") << false;
    // CourseList returns an empty text for progress it does not have, so this case is what makes
    // such a course count as unfinished.
    QTest::newRow("empty") << QString() << false;
}

void TestCourseRules::finished()
{
    QFETCH(QString, progress);
    QFETCH(bool, finished);
    QCOMPARE(CourseRules::isFinished(progress), finished);
}

// All three words must occur somewhere in the page text; their order and whatever stands between
// them do not matter. Each of the "no ..." rows leaves out one word to show that the other two are
// not enough.
void TestCourseRules::signature_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("courseList");
    QTest::newRow("all three") << QStringLiteral("序号\t课程名称\t学习进度\t操作\t调查问卷") << true;
    // The survey word comes first here, and the word for operations is only the start of a longer
    // word, so the match is by substring and not by table cell.
    QTest::newRow("any order, anywhere") << QStringLiteral("请填写调查问卷。\n操作说明……表中课程名称") << true;
    QTest::newRow("no survey") << QStringLiteral("课程名称 操作") << false;
    QTest::newRow("no name column") << QStringLiteral("课程 操作 调查问卷") << false;
    QTest::newRow("no operations") << QStringLiteral("课程名称 调查问卷") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestCourseRules::signature()
{
    QFETCH(QString, text);
    QFETCH(bool, courseList);
    QCOMPARE(CourseRules::isCourseListPage(text), courseList);
}

// The logout links of the shared student page variants (s01-s09) and what must not count as one.
void TestCourseRules::logoutLink_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("logout");
    QTest::newRow("退出") << QStringLiteral("退出") << true;
    QTest::newRow("注销") << QStringLiteral("注销") << true;
    QTest::newRow("安全退出") << QStringLiteral("安全退出") << true;
    QTest::newRow("退出登录, blanks") << QStringLiteral(" 退出登录 ") << true;
    QTest::newRow("in brackets") << QStringLiteral("[退出]") << true;
    QTest::newRow("in Chinese brackets") << QStringLiteral("【注销】") << true;
    QTest::newRow("closing the window") << QStringLiteral("关闭窗口") << false;
    QTest::newRow("a text about leaving") << QStringLiteral("退出前请保存学习进度") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestCourseRules::logoutLink()
{
    QFETCH(QString, label);
    QFETCH(bool, logout);
    QCOMPARE(CourseRules::isLogoutLink(label), logout);
}

// Unlike the page signature, the link text must be equal as a whole: surrounding white space or a
// longer text containing it is refused.
void TestCourseRules::courseLink_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("courseLink");
    QTest::newRow("exact") << QStringLiteral("学习课程") << true;
    QTest::newRow("leading blank") << QStringLiteral(" 学习课程") << false;
    QTest::newRow("trailing line break") << QStringLiteral("学习课程\n") << false;
    QTest::newRow("inside a longer text") << QStringLiteral("继续学习课程") << false;
    QTest::newRow("other link") << QStringLiteral("填写问卷") << false;
}

void TestCourseRules::courseLink()
{
    QFETCH(QString, text);
    QFETCH(bool, courseLink);
    QCOMPARE(CourseRules::isCourseLink(text), courseLink);
}

// A lecture link contains both 第 and 讲, in either order and at any distance. The result is the
// index of the first such link, or -1 when there is none.
void TestCourseRules::lectureLinkSearch_data()
{
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<int>("found");
    QTest::newRow("first lecture") << QStringList{QStringLiteral("首页"), QStringLiteral("第一讲 概述"),
                                                  QStringLiteral("第二讲 方法")}
                                   << 1;
    // Document order decides, not the lecture number: the fifth lecture at index 0 wins over the
    // first lecture at index 1.
    QTest::newRow("last lecture listed first")
        << QStringList{QStringLiteral("第五讲 总结"), QStringLiteral("第一讲 概述")} << 0;
    QTest::newRow("characters in the other order") << QStringList{QStringLiteral("返回"), QStringLiteral("讲座第2部分")}
                                                   << 1;
    // 第 belongs to the chapter and 讲 to the handout, yet the link is accepted because the two
    // characters need not belong together.
    QTest::newRow("far apart") << QStringList{QStringLiteral("第3章 讲义下载")} << 0;
    QTest::newRow("only 第") << QStringList{QStringLiteral("第1章"), QStringLiteral("返回")} << -1;
    QTest::newRow("only 讲") << QStringList{QStringLiteral("讲义"), QStringLiteral("主讲人")} << -1;
    QTest::newRow("no links") << QStringList() << -1;
}

void TestCourseRules::lectureLinkSearch()
{
    QFETCH(QStringList, links);
    QFETCH(int, found);
    // Records each index the search asks for, so the test can check which links were read as well
    // as the result.
    QList<int> read;
    const int result = CourseRules::firstLectureLink(int(links.size()), [&](int i) {
        read << i;
        return links.at(i);
    });
    QCOMPARE(result, found);
    // In document order, and not one link past the one found.
    const int last = found >= 0 ? found : int(links.size()) - 1;
    // With the match at index 1 of three links, the search must have read 0 and 1 only. With no
    // match in two links it must have read both, and with no links at all it must have read
    // nothing.
    QList<int> expected;
    for (int i = 0; i <= last; ++i)
        expected << i;
    QCOMPARE(read, expected);
}

// The whole text, apart from blanks around it, must be a decimal number that fits an int; anything
// else gives 0. A caller cannot tell a typed 0 from unreadable text, and negative numbers pass
// through unchanged, so this function applies no lower limit.
void TestCourseRules::minutesFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minutes");
    QTest::newRow("number") << QStringLiteral("45") << 45;
    QTest::newRow("zero") << QStringLiteral("0") << 0;
    QTest::newRow("negative") << QStringLiteral("-30") << -30;
    QTest::newRow("plus sign") << QStringLiteral("+15") << 15;
    QTest::newRow("blanks around") << QStringLiteral(" 600 ") << 600;
    QTest::newRow("leading zeros") << QStringLiteral("007") << 7;
    QTest::newRow("largest") << QStringLiteral("2147483647") << std::numeric_limits<int>::max();
    QTest::newRow("smallest") << QStringLiteral("-2147483648") << std::numeric_limits<int>::min();
    // One above the largest int gives 0; it neither wraps to a negative number nor stops at the
    // maximum.
    QTest::newRow("too large") << QStringLiteral("2147483648") << 0;
    QTest::newRow("letters") << QStringLiteral("abc") << 0;
    QTest::newRow("digits then letters") << QStringLiteral("12abc") << 0;
    QTest::newRow("fraction") << QStringLiteral("1.5") << 0;
    QTest::newRow("hexadecimal") << QStringLiteral("0x10") << 0;
    QTest::newRow("full-width digits") << QStringLiteral("４５") << 0;
    QTest::newRow("sign alone") << QStringLiteral("-") << 0;
    QTest::newRow("empty") << QString() << 0;
}

void TestCourseRules::minutesFromText()
{
    QFETCH(QString, text);
    QFETCH(int, minutes);
    QCOMPARE(CourseRules::minutesFromText(text), minutes);
}

void TestCourseRules::namesAndRowsFillIndependently()
{
    // A table of a header and three rows whose second row has no name cell, on a page with four
    // course links: names, progress rows and links each keep their own count.
    CourseList list;
    list.clearNamesAndLinks();
    list.setRowCount(4);
    list.appendName(QStringLiteral("甲"));
    list.setProgress(0, QStringLiteral("10%"));
    list.appendName(QStringLiteral("丙"));
    list.setProgress(2, kDone);
    for (int position : {3, 5, 8, 9})
        list.appendLinkPosition(position);

    QCOMPARE(list.count(), 2);
    QCOMPARE(list.rowCount(), 4);
    QCOMPARE(list.linkCount(), 4);
    QCOMPARE(list.name(0), QStringLiteral("甲"));
    QCOMPARE(list.name(1), QStringLiteral("丙"));
    // Only two names were appended, so index 2 is past the end and reads as an empty text,
    // although the table has a row there.
    QCOMPARE(list.name(2), QString());
    // Entry 1 is paired with row 1, the row without a name: its course reads as not finished.
    QCOMPARE(list.progress(1), QString());
    QCOMPARE(list.progress(2), kDone);
    // Index 3 lies within the row count but was never written, while 4 and -1 lie outside it. All
    // three read the same, so an empty text does not tell whether the row exists.
    QCOMPARE(list.progress(3), QString());
    QCOMPARE(list.progress(4), QString());
    QCOMPARE(list.progress(-1), QString());
    QCOMPARE(list.linkPosition(0), std::optional<int>(3));
    QCOMPARE(list.linkPosition(3), std::optional<int>(9));
    // A position of 0 or more is a real link, so a missing one is reported as nullopt and not as a
    // number.
    QCOMPARE(list.linkPosition(4), std::nullopt);
    QCOMPARE(list.linkPosition(-1), std::nullopt);
}

void TestCourseRules::fullReadClearsNamesMarksAndLinks()
{
    CourseList list = listOf({{QStringLiteral("5%"), true}, {kDone, true}});
    list.clearNamesAndLinks();
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.linkCount(), 0);
    QVERIFY(!list.anyChecked());
    // The progress rows are left to the read, which writes the rows it finds.
    QCOMPARE(list.rowCount(), 3);
    QCOMPARE(list.progress(1), kDone);

    // New names come unchecked, even where an old entry was checked.
    list.appendName(QStringLiteral("新课"));
    QVERIFY(!list.isChecked(0));
    // Appending a name brings no link with it; the old positions went with the clear.
    QCOMPARE(list.linkPosition(0), std::nullopt);
}

void TestCourseRules::rowsCutOffLoseTheirProgress()
{
    CourseList list = listOf({{QStringLiteral("1%"), false}, {QStringLiteral("2%"), false}, {kDone, false}});
    // A row count of 2 keeps progress 0 and 1 and drops index 2, which held the finished text.
    list.setRowCount(2);
    QCOMPARE(list.progress(1), QStringLiteral("2%"));
    QCOMPARE(list.progress(2), QString());
    list.setProgress(2, kFull); // past the rows: no effect
    list.setRowCount(4);
    // Growing the list again must bring back neither the dropped text nor the one written past the
    // end. Either would make the course count as finished, and the searches would skip it.
    QCOMPARE(list.progress(2), QString());
    QCOMPARE(list.progress(0), QStringLiteral("1%"));
    // The names do not depend on the rows.
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.name(2), QStringLiteral("课程2"));
}

void TestCourseRules::checkMarks()
{
    CourseList empty;
    QVERIFY(!empty.anyChecked());
    // With no entries there is nothing to mark, so anyChecked stays false even after checkAll.
    empty.checkAll();
    QVERIFY(!empty.anyChecked());

    CourseList list = listOf({{QString(), false}, {QString(), false}, {QString(), false}});
    QVERIFY(!list.anyChecked());
    list.setChecked(1, true);
    QVERIFY(list.anyChecked());
    QVERIFY(!list.isChecked(0));
    QVERIFY(list.isChecked(1));
    // Index 3 is one past the last entry; the call must not add an entry or keep a mark for later.
    list.setChecked(3, true); // no such entry
    QVERIFY(!list.isChecked(3));
    list.checkAll();
    for (int k = 0; k < 3; ++k)
        QVERIFY(list.isChecked(k));
    // A second call leaves the marks set: checkAll is not a toggle.
    list.checkAll();
    QVERIFY(list.isChecked(2));
    list.setChecked(1, false);
    QVERIFY(!list.isChecked(1));
}

// The search looks for the first entry that is both checked and unfinished, and gives -1 when no
// entry is both.
void TestCourseRules::firstChosenUnfinished_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<int>("first");
    const QString some = QStringLiteral("35%");
    QTest::newRow("first checked") << QList<Row>{{some, true}, {some, true}} << 0;
    QTest::newRow("unchecked skipped, finished or not")
        << QList<Row>{{some, false}, {kDone, false}, {some, true}} << 2;
    QTest::newRow("finished chosen skipped") << QList<Row>{{kDone, true}, {kFull, true}, {QStringLiteral("99%"), true}}
                                             << 2;
    QTest::newRow("every chosen finished") << QList<Row>{{kDone, true}, {some, false}, {kFull, true}} << -1;
    QTest::newRow("none checked") << QList<Row>{{some, false}} << -1;
    QTest::newRow("empty list") << QList<Row>() << -1;
}

void TestCourseRules::firstChosenUnfinished()
{
    QFETCH(QList<Row>, rows);
    QFETCH(int, first);
    QCOMPARE(listOf(rows).firstChosenUnfinished(), first);
}

// The search starts after the current entry and never goes back. When it finds nothing it returns
// the current index, not -1, so a caller recognises the end by comparing the result with what it
// passed in.
void TestCourseRules::nextChosenUnfinished_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("next");
    const QString some = QStringLiteral("35%");
    QTest::newRow("the next one") << QList<Row>{{kDone, true}, {some, true}} << 0 << 1;
    // From entry 0, entry 1 is unchecked and entry 2 is at 100%, so the search goes on to entry 3.
    QTest::newRow("unchecked and finished after it skipped")
        << QList<Row>{{kDone, true}, {some, false}, {kFull, true}, {some, true}} << 0 << 3;
    // Entry 0 is checked and at 35% but lies before the current entry 1, and entry 2 is finished,
    // so the answer is 1 again.
    QTest::newRow("chosen unfinished before the current one not studied again")
        << QList<Row>{{some, true}, {kDone, true}, {kDone, true}} << 1 << 1;
    QTest::newRow("last course") << QList<Row>{{some, true}, {kDone, true}} << 1 << 1;
    QTest::newRow("nothing after it chosen") << QList<Row>{{kDone, true}, {some, false}} << 0 << 0;
}

void TestCourseRules::nextChosenUnfinished()
{
    QFETCH(QList<Row>, rows);
    QFETCH(int, current);
    QFETCH(int, next);
    QCOMPARE(listOf(rows).nextChosenUnfinished(current), next);
}

// Runs the tests under a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestCourseRules)
#include "tst_courserules.moc"
