// The course history that the journal and the study report both read: one record per course of a
// student with its first opening and first finish beside every opening of its own, the students of
// a queue kept apart, and the oldest course making room, the report's reckoning of it going too.

#include "study/CourseHistory.h"
#include "study/StudyReport.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QDateTime kStart(QDate(2024, 3, 1), QTime(22, 0, 0));

} // namespace

class TestCourseHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void coursesAndOpeningsOfEachStudent();
    void oldestCourseMakesRoom();
};

void TestCourseHistory::coursesAndOpeningsOfEachStudent()
{
    CourseHistory history;
    QDateTime now = kStart;
    history.setClock([&now] { return now; });
    QSignalSpy opened(&history, &CourseHistory::opened);
    QSignalSpy finished(&history, &CourseHistory::finished);
    QSignalSpy openings(&history, &CourseHistory::openingsChanged);
    const QString a = QStringLiteral("课程A");

    history.creditRead(a, {QStringLiteral("0%"), 3600, 0});
    QVERIFY(history.openings().isEmpty());
    history.courseOpened(a);
    now = now.addSecs(600);
    // Opened again after a recovery: an opening of its own, the course's first opening stays.
    history.courseOpened(a);
    now = now.addSecs(600);
    history.courseFinished(a);
    now = now.addSecs(60);
    history.courseFinished(a);

    QCOMPARE(history.courses().size(), 1);
    const CourseHistory::Course *course = history.course(a);
    QVERIFY(course);
    QCOMPARE(course->openedAt, kStart);
    QCOMPARE(course->finishedAt, kStart.addSecs(1200));
    QCOMPARE(course->progress, QStringLiteral("0%"));
    QCOMPARE(history.openings().size(), 2);
    QCOMPARE(history.openings().at(0).finishedAt, QDateTime());
    QCOMPARE(history.openings().at(1).openedAt, kStart.addSecs(600));
    QCOMPARE(history.openings().at(1).finishedAt, kStart.addSecs(1200));
    QCOMPARE(opened.size(), 2);
    // Found finished again: told, but no opening changed.
    QCOMPARE(finished.size(), 2);
    QCOMPARE(openings.size(), 3);

    // The next student of a queue has a course of the same name: another course.
    QSignalSpy student(&history, &CourseHistory::studentChanged);
    history.studentStarted(QStringLiteral("张三"));
    QCOMPARE(student.size(), 1);
    QVERIFY(!history.course(a));
    history.courseOpened(a);
    QCOMPARE(history.courses().size(), 2);
    QCOMPARE(history.course(a)->student, QStringLiteral("张三"));
    QCOMPARE(history.course(a)->openedAt, now);
    QVERIFY(!history.course(a)->finishedAt.isValid());
    QCOMPARE(history.openings().constLast().student, QStringLiteral("张三"));
    QCOMPARE(history.courses().constFirst().student, QString());
}

void TestCourseHistory::oldestCourseMakesRoom()
{
    CourseHistory history;
    QDateTime now = kStart;
    history.setClock([&now] { return now; });
    StudyReport report(history, std::chrono::minutes(5));
    const QString first = QStringLiteral("课程0");
    history.creditRead(first, {QStringLiteral("0%"), 3600, 0});
    history.courseOpened(first);
    report.playerProgressRead(QStringLiteral("0:00:00/0:30:00"));
    now = now.addSecs(120);
    report.playerProgressRead(QStringLiteral("0:02:00/0:30:00"));
    QCOMPARE(report.course(first)->playedSeconds, qint64(120));

    QSignalSpy dropped(&history, &CourseHistory::courseDropped);
    for (qsizetype k = 1; k <= CourseHistory::kCourseCapacity; ++k)
        history.creditRead(QStringLiteral("课程%1").arg(k), {QStringLiteral("0%"), 3600, 0});
    QCOMPARE(history.courses().size(), CourseHistory::kCourseCapacity);
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped.at(0).at(1).toString(), first);
    QVERIFY(!report.course(first));
    QCOMPARE(report.courses().size(), CourseHistory::kCourseCapacity);

    // Met again, it is a course afresh, in the report too.
    history.creditRead(first, {QStringLiteral("0%"), 3600, 0});
    QCOMPARE(report.course(first)->playedSeconds, qint64(0));
    QVERIFY(!report.course(first)->openedAt.isValid());
}

QTEST_GUILESS_MAIN(TestCourseHistory)
#include "tst_coursehistory.moc"
