/*
 * Keeps three independently counted parts, names with ticks, progress texts and link positions, in
 * one vector of records. Appending grows the vector before a new record is touched, and a cut
 * shrinks it afterwards, so its length stays the largest of the three counts. Readers check the
 * count of their own part, not the length.
 */
#include "courses/CourseList.h"

#include "courses/CourseRules.h"

#include <algorithm>

QString CourseList::name(int k) const
{
    return k >= 0 && k < m_names ? m_courses.at(k).name : QString();
}

bool CourseList::isChecked(int k) const
{
    return k >= 0 && k < m_names && m_courses.at(k).checked;
}

void CourseList::setChecked(int k, bool checked)
{
    if (k >= 0 && k < m_names)
        m_courses[k].checked = checked;
}

void CourseList::checkAll()
{
    for (int k = 0; k < m_names; ++k)
        m_courses[k].checked = true;
}

bool CourseList::anyChecked() const
{
    for (int k = 0; k < m_names; ++k) {
        if (m_courses.at(k).checked)
            return true;
    }
    return false;
}

QString CourseList::progress(int row) const
{
    return row >= 0 && row < m_rows ? m_courses.at(row).progress : QString();
}

std::optional<int> CourseList::linkPosition(int k) const
{
    if (k < 0 || k >= m_links)
        return std::nullopt;
    return m_courses.at(k).linkPosition;
}

void CourseList::clearNamesAndLinks()
{
    for (Course &course : m_courses) {
        course.name.clear();
        course.checked = false;
        course.linkPosition = -1;
    }
    m_names = 0;
    m_links = 0;
    shrink();
}

void CourseList::appendName(const QString &name)
{
    grow(m_names + 1);
    m_courses[m_names].name = name;
    m_courses[m_names].checked = false;
    ++m_names;
}

void CourseList::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    // Rows cut off lose their texts: a table that grows again shows them empty, not stale.
    for (int row = rows; row < m_rows; ++row)
        m_courses[row].progress.clear();
    // Grown before and shrunk after the count changes, so each row below m_rows has a record.
    // Going from 6 rows to 4 with 5 names leaves 5 records.
    grow(rows);
    m_rows = rows;
    shrink();
}

void CourseList::setProgress(int row, const QString &text)
{
    if (row >= 0 && row < m_rows)
        m_courses[row].progress = text;
}

void CourseList::appendLinkPosition(int position)
{
    grow(m_links + 1);
    m_courses[m_links].linkPosition = position;
    ++m_links;
}

bool CourseList::isChosenUnfinished(int k) const
{
    // A name without a progress row reads as empty text and so counts as unfinished.
    return isChecked(k) && !CourseRules::isFinished(progress(k));
}

int CourseList::firstChosenUnfinished() const
{
    for (int k = 0; k < m_names; ++k) {
        if (isChosenUnfinished(k))
            return k;
    }
    return -1;
}

int CourseList::nextChosenUnfinished(int current) const
{
    // The search includes current, so getting current back means the end of the run only when the
    // caller knows that course is finished. With 2 finished, 3 unticked and 4 ticked at 60%,
    // starting at 2 gives 4.
    for (int k = std::max(current, 0); k < m_names; ++k) {
        if (isChosenUnfinished(k))
            return k;
    }
    return current;
}

void CourseList::grow(int size)
{
    if (m_courses.size() < size)
        m_courses.resize(size);
}

void CourseList::shrink()
{
    m_courses.resize(std::max({m_names, m_rows, m_links}));
}
