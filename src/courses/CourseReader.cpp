#include "courses/CourseReader.h"

#include "browser/GuardedStep.h"
#include "browser/PageAccess.h"
#include "browser/WaitSeam.h"
#include "courses/CourseList.h"
#include "courses/CourseRules.h"
#include "store/StudyState.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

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
        m_context.wait.wait(m_context.timings.courseReadWait);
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

void CourseReader::fillFromPage0()
{
    const PageAccess &pages = m_context.pages;
    const PageDocument document = pages.TabDocument(0);
    m_courses.clearNamesAndLinks();
    const int rows = pages.TableRowCount(0, kTable);
    m_courses.setRowCount(rows);
    // Row 0 is the header. A row without a name cell adds no name but keeps its own row number
    // for the progress, so names and progress rows count independently.
    for (int r = 1; r < rows; ++r) {
        if (const auto name = pages.TableCellText(0, kTable, r, kNameColumn))
            m_courses.appendName(*name);
        if (const auto progress = pages.TableCellText(0, kTable, r, kProgressColumn))
            m_courses.setProgress(r - 1, *progress);
    }
    const int links = pages.LinkCount(document);
    for (int i = 0; i < links; ++i) {
        if (CourseRules::isCourseLink(pages.ElementText(pages.LinkAt(document, i))))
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
    for (int r = 1; r < rows; ++r) {
        if (const auto progress = pages.TableCellText(0, kTable, r, kProgressColumn))
            m_courses.setProgress(r - 1, *progress);
    }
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
