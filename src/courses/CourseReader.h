#pragma once

#include "study/CreditReading.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class CourseList;
struct StudyContext;

// Reads the platform's course-selection page into the course list: the whole table with the
// course links, or only the progress column again.
class CourseReader
{
public:
    CourseReader(const StudyContext &context, CourseList &courses);
    CourseReader(const CourseReader &) = delete;
    CourseReader &operator=(const CourseReader &) = delete;

    // Finds the course-selection page (in the first frame of tab page 1, which is then loaded
    // into tab page 0, or in tab page 0 itself) and fills the list from it. False when there is
    // no tab page 1 with a first frame, neither place shows the page, or a page operation fails;
    // what was filled until then stays filled.
    bool getallKC();
    // Reads the progress column of the table in tab page 0 again. False, with the progress
    // texts as they were, when tab page 0 does not show the course-selection page.
    bool getall2KC();
    // The full read of the course table tab page 0 shows, for a run taken up again after the
    // program's start, when there is no learning space in tab page 1. False, with the list as it
    // was, when tab page 0 does not show the course-selection page.
    bool readCourseList();

    // The course's row for the study report, from the table in tab page 0 as it is now: the
    // progress text of the last read, and the required and studied times where the table's header
    // names such columns. The required time falls back to the student's minutes per course. A page
    // operation that fails leaves the times it would have given out; the run goes on regardless.
    CreditReading creditOf(int row) const;

private:
    bool readAll();
    void fillFromPage0();
    bool readProgress();
    // Gives take the cells columns of each table row from 1 to rows - 1 of tab page 0, in order,
    // none for a cell the row lacks; the rows come a block per round trip.
    void forEachRow(int rows, const QList<int> &columns,
        const std::function<void(int, const QList<std::optional<QString>> &)> &take) const;

    const StudyContext &m_context;
    CourseList &m_courses;
};
