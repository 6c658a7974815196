#pragma once

#include "courses/LaneBoard.h"

#include <QList>
#include <QObject>

class QAction;
class QMenu;

// The tray menu's entries for the study lanes of a queue, one a lane in the lanes' order, before
// a given entry of the menu: "显示 1 张三" brings that lane's window to the front, as the lane
// panel's "显示" does. They come and go with the lanes; a free lane's entry has no window to
// bring and is disabled.
class LaneMenuEntries : public QObject
{
    Q_OBJECT
public:
    // The entries go into menu before the entry before; both outlive this.
    LaneMenuEntries(QMenu *menu, QAction *before, QObject *parent = nullptr);

    void showRows(const QList<LaneBoard::Row> &rows);

    // In the menu's order.
    const QList<QAction *> &entries() const { return m_entries; }
    // The lane's entry; null for a lane that has none.
    QAction *entry(int lane) const;

    static QString entryText(const LaneBoard::Row &row);

Q_SIGNALS:
    // The entry of the lane was chosen.
    void showRequested(int lane);

private:
    QMenu *m_menu;
    QAction *m_before;
    QList<QAction *> m_entries;
    QList<int> m_lanes;
};
