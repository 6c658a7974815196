#pragma once

#include <QList>
#include <QString>

#include <optional>

// The courses read from the platform's course table, one record per course number k: the name
// with the student's check mark, the progress text and the position of the course's own link
// among the page's links.
//
// The three parts of a record are filled independently, as the table gives them: names are
// appended for the rows that have a name cell, progress texts go to the row's own number, link
// positions are appended for every "学习课程" link of the page. Record k therefore describes one
// course only while every row has a name and exactly one such link, in table order; nothing here
// checks that, and the run works with whatever pairing the page produced.
class CourseList
{
public:
    // Entries of the visible list (records with a name).
    int count() const { return m_names; }
    QString name(int k) const;
    bool isChecked(int k) const;
    // Ignored for an entry that does not exist.
    void setChecked(int k, bool checked);
    void checkAll();
    bool anyChecked() const;

    // Rows of progress, as many as the table had rows at the last read (its header included).
    int rowCount() const { return m_rows; }
    // Empty for a row that was never filled or does not exist.
    QString progress(int row) const;

    int linkCount() const { return m_links; }
    // None when the page had fewer course links than k + 1.
    std::optional<int> linkPosition(int k) const;

    // A full read starts from no names, no check marks and no link positions; the progress rows
    // keep their texts until they are written again or cut off by setRowCount.
    void clearNamesAndLinks();
    void appendName(const QString &name);
    void setRowCount(int rows);
    void setProgress(int row, const QString &text);
    void appendLinkPosition(int position);

    // The first checked entry whose course is not finished; -1 when there is none.
    int firstChosenUnfinished() const;
    // The first checked, unfinished entry from current on; current itself when there is none.
    // Entries before current are never looked at again.
    int nextChosenUnfinished(int current) const;

private:
    struct Course {
        QString name;
        bool checked = false;
        QString progress;
        int linkPosition = -1;
    };

    bool isChosenUnfinished(int k) const;
    void grow(int size);
    // Drops trailing records that none of the three parts reaches any more.
    void shrink();

    QList<Course> m_courses;
    int m_names = 0;
    int m_rows = 0;
    int m_links = 0;
};
