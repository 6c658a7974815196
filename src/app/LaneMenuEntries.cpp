#include "app/LaneMenuEntries.h"

#include <QAction>
#include <QMenu>

LaneMenuEntries::LaneMenuEntries(QMenu *menu, QAction *before, QObject *parent)
    : QObject(parent)
    , m_menu(menu)
    , m_before(before)
{
}

QString LaneMenuEntries::entryText(const LaneBoard::Row &row)
{
    const QString who = row.state == LaneBoard::State::Free ? row.stateText() : row.student;
    return QStringLiteral("显示 %1 %2").arg(row.lane).arg(who);
}

void LaneMenuEntries::showRows(const QList<LaneBoard::Row> &rows)
{
    while (m_entries.size() > rows.size()) {
        QAction *gone = m_entries.takeLast();
        m_menu->removeAction(gone);
        delete gone;
    }
    QList<int> lanes;
    for (int k = 0; k < rows.size(); ++k) {
        const LaneBoard::Row &row = rows.at(k);
        lanes << row.lane;
        if (k == m_entries.size()) {
            // Made once a place and kept, like the panel's buttons: a choice that reaches an
            // entry while the rows change still finds it.
            auto *action = new QAction(m_menu);
            action->setObjectName(QStringLiteral("N_showLane"));
            m_menu->insertAction(m_before, action);
            connect(action, &QAction::triggered, this, [this, action] {
                const auto at = m_entries.indexOf(action);
                if (at >= 0 && at < m_lanes.size())
                    Q_EMIT showRequested(m_lanes.at(at));
            });
            m_entries << action;
        }
        QAction *action = m_entries.at(k);
        action->setText(entryText(row));
        action->setEnabled(row.state != LaneBoard::State::Free);
    }
    m_lanes = lanes;
}

QAction *LaneMenuEntries::entry(int lane) const
{
    const auto at = m_lanes.indexOf(lane);
    return at < 0 ? nullptr : m_entries.at(at);
}
