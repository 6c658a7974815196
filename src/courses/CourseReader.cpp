#include "courses/CourseReader.h"

#include "browser/GuardedStep.h"
#include "browser/PageAccess.h"
#include "browser/WaitSeam.h"
#include "courses/CourseList.h"
#include "courses/CourseRules.h"
#include "store/StudyState.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

#include <algorithm>

namespace {

// The course table is the page's first table; its columns as the platform lays them out.
constexpr int kTable = 0;
constexpr int kNameColumn = 1;
constexpr int kProgressColumn = 6;
// The columns the study report reads besides, found by their headers; the run does not rely on
// them. Far more columns than the table has: the header is read until its last cell.
const QString kRequiredHeader = QStringLiteral("要求学习时间");
const QString kStudiedHeader = QStringLiteral("已学时间");
constexpr int kMaxColumns = 32;
// The table is read in blocks of rows, each one round trip, so that a long one takes seconds
// rather than a round trip per cell, and no single trip comes near the page's time limit.
constexpr int kRowsPerTrip = 2000;

} // namespace

CourseReader::CourseReader(const StudyContext &context, CourseList &courses)
    : m_context(context)
    , m_courses(courses)
{
}

bool CourseReader::getallKC()
{
    bool filled = false;
    guardedStep([&] { filled = readAll(); });
    return filled;
}

bool CourseReader::getall2KC()
{
    bool read = false;
    guardedStep([&] { read = readProgress(); });
    return read;
}

bool CourseReader::readAll()
{
    const PageAccess &pages = m_context.pages;
    // The learning space shows the course table in its first frame. Without tab page 1 and that
    // frame there is nothing to go on, whatever tab page 0 shows.
    const PageBrowser frame = pages.FrameBrowser(1, 0);
    if (CourseRules::isCourseListPage(pages.BodyText(pages.Document(frame)))) {
        // The run clicks its links in tab page 0, so the table moves there. The read follows the
        // wait whether or not the page has finished loading by then.
        const QString address = pages.LocationURL(frame);
        m_context.window.setActivePage(0);
        m_context.window.navigatePage(0, address);
        m_context.wait.wait(m_context.timings.courseReadWait, WaitPoint::CourseTableMoved);
    } else if (!CourseRules::isCourseListPage(pages.BodyText(pages.TabDocument(0)))) {
        return false;
    }
    fillFromPage0();
    return true;
}

bool CourseReader::readCourseList()
{
    bool filled = false;
    guardedStep([&] {
        if (!CourseRules::isCourseListPage(m_context.pages.BodyText(m_context.pages.TabDocument(0))))
            return;
        fillFromPage0();
        filled = true;
    });
    return filled;
}

void CourseReader::forEachRow(int rows, const QList<int> &columns,
    const std::function<void(int, const QList<std::optional<QString>> &)> &take) const
{
    const PageAccess &pages = m_context.pages;
    for (int first = 1; first < rows; first += kRowsPerTrip) {
        const int count = std::min(kRowsPerTrip, rows - first);
        const auto block = pages.TableCellTexts(0, kTable, first, count, columns);
        for (int k = 0; k < count; ++k) {
            // A row gone since the count (the table changed meanwhile) has no cells, as a row
            // read on its own would have none.
            take(first + k, k < block.size() ? block.at(k) : QList<std::optional<QString>>(columns.size()));
        }
    }
}

void CourseReader::fillFromPage0()
{
    const PageAccess &pages = m_context.pages;
    const PageDocument document = pages.TabDocument(0);
    m_courses.clearNamesAndLinks();
    const int rows = pages.TableRowCount(0, kTable);
    m_courses.setRowCount(rows);
    // Row 0 is the header. A row without a name cell adds no name but keeps its own row number
    // for the progress, so names and progress rows count independently.
    forEachRow(rows, {kNameColumn, kProgressColumn}, [&](int r, const QList<std::optional<QString>> &cells) {
        if (const auto &name = cells.value(0))
            m_courses.appendName(*name);
        if (const auto &progress = cells.value(1))
            m_courses.setProgress(r - 1, *progress);
    });
    const QStringList links = pages.LinkTexts(document);
    for (int i = 0; i < links.size(); ++i) {
        if (CourseRules::isCourseLink(links.at(i)))
            m_courses.appendLinkPosition(i);
    }
}

bool CourseReader::readProgress()
{
    const PageAccess &pages = m_context.pages;
    if (!CourseRules::isCourseListPage(pages.BodyText(pages.TabDocument(0))))
        return false;
    // Relies on the table keeping the rows and order of the last full read.
    const int rows = pages.TableRowCount(0, kTable);
    m_courses.setRowCount(rows);
    forEachRow(rows, {kProgressColumn}, [&](int r, const QList<std::optional<QString>> &cells) {
        if (const auto &progress = cells.value(0))
            m_courses.setProgress(r - 1, *progress);
    });
    return true;
}

CreditReading CourseReader::creditOf(int row) const
{
    CreditReading reading;
    reading.progress = m_courses.progress(row);
    guardedStep([&] {
        const PageAccess &pages = m_context.pages;
        int required = -1;
        int studied = -1;
        for (int c = 0; c < kMaxColumns; ++c) {
            const std::optional<QString> header = pages.TableCellText(0, kTable, 0, c);
            if (!header)
                break;
            if (*header == kRequiredHeader)
                required = c;
            else if (*header == kStudiedHeader)
                studied = c;
        }
        // Row 0 is the header, so the course of progress row k is in table row k + 1.
        const auto timeIn = [&](int column) -> std::optional<qint64> {
            if (column < 0)
                return std::nullopt;
            const std::optional<QString> text = pages.TableCellText(0, kTable, row + 1, column);
            return text ? CreditReading::durationSeconds(*text) : std::nullopt;
        };
        reading.requiredSeconds = timeIn(required);
        reading.studiedSeconds = timeIn(studied);
    });
    if (!reading.requiredSeconds && m_context.state.minutesPerCourse > 0)
        reading.requiredSeconds = qint64(m_context.state.minutesPerCourse) * 60;
    return reading;
}
