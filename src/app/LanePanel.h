#pragma once

#include "courses/LaneBoard.h"

#include <QColor>
#include <QFrame>
#include <QList>

class QPushButton;
class QTableWidget;

// The study lanes in the main window: a table of one row a lane (numbered by the lane) with the
// student, the course, its progress and the lane's state, the state in the colour of what the lane
// is doing, and a "显示" button a row that asks for the lane's window in front. Shown while there
// are lanes, hidden when there are none.
class LanePanel : public QFrame
{
    Q_OBJECT
public:
    enum Column { StudentColumn, CourseColumn, ProgressColumn, StateColumn, ShowColumn };

    explicit LanePanel(QWidget *parent = nullptr);

    void showRows(const QList<LaneBoard::Row> &rows);

    QTableWidget *table() const { return m_table; }
    // The row's "显示"; null for a lane that has no row.
    QPushButton *showButton(int lane) const;

    // The state cell's background and text for state.
    static QColor background(LaneBoard::State state);
    static QColor foreground(LaneBoard::State state);

Q_SIGNALS:
    // "显示" of the lane's row.
    void showRequested(int lane);

private:
    // As tall as its rows, so that the browser above keeps the rest, and as wide as its columns.
    void fitSize();
    QPushButton *buttonIn(int row) const;

    QTableWidget *m_table;
    QList<int> m_lanes;
};
