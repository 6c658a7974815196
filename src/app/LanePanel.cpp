#include "app/LanePanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace {

constexpr int kRowHeight = 24;

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

LanePanel::LanePanel(QWidget *parent)
    : QFrame(parent)
    , m_table(new QTableWidget(0, 5, this))
{
    setObjectName(QStringLiteral("pnl_lanes"));
    setFrameShape(QFrame::NoFrame);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);

    m_table->setObjectName(QStringLiteral("tbl_lanes"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("学员"), QStringLiteral("课程"), QStringLiteral("进度"), QStringLiteral("状态"), QString()});
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    QHeaderView *header = m_table->horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setColumnWidth(StudentColumn, 160);
    m_table->setColumnWidth(CourseColumn, 110);
    m_table->setColumnWidth(ProgressColumn, 110);
    m_table->setColumnWidth(StateColumn, 110);
    m_table->setColumnWidth(ShowColumn, 64);
    header->setStretchLastSection(true);
    QHeaderView *lanes = m_table->verticalHeader();
    lanes->setSectionResizeMode(QHeaderView::Fixed);
    lanes->setDefaultSectionSize(kRowHeight);
    lanes->setDefaultAlignment(Qt::AlignCenter);
    hide();
}

void LanePanel::showRows(const QList<LaneBoard::Row> &rows)
{
    m_table->setRowCount(int(rows.size()));
    QList<int> lanes;
    for (int k = 0; k < rows.size(); ++k) {
        const LaneBoard::Row &row = rows.at(k);
        lanes << row.lane;
        m_table->setVerticalHeaderItem(k, new QTableWidgetItem(QString::number(row.lane)));
        m_table->setItem(k, StudentColumn, cell(row.student));
        m_table->setItem(k, CourseColumn, cell(row.courseText()));
        m_table->setItem(k, ProgressColumn, cell(row.progress));
        QTableWidgetItem *state = cell(row.stateText());
        state->setBackground(background(row.state));
        state->setForeground(foreground(row.state));
        m_table->setItem(k, StateColumn, state);
        // A button is made once a row and kept: a click that reaches it while the rows change
        // still finds it.
        auto *button = qobject_cast<QPushButton *>(m_table->cellWidget(k, ShowColumn));
        if (!button) {
            button = new QPushButton(QStringLiteral("显示"));
            button->setObjectName(QStringLiteral("Btn_showLane"));
            button->setAutoDefault(false);
            button->setFocusPolicy(Qt::NoFocus);
            connect(button, &QPushButton::clicked, this, [this, button] {
                for (int r = 0; r < m_table->rowCount(); ++r) {
                    if (m_table->cellWidget(r, ShowColumn) == button && r < m_lanes.size())
                        Q_EMIT showRequested(m_lanes.at(r));
                }
            });
            m_table->setCellWidget(k, ShowColumn, button);
        }
        // A free lane has no window worth bringing forward.
        button->setEnabled(row.state != LaneBoard::State::Free);
    }
    m_lanes = lanes;
    fitHeight();
    setVisible(!rows.isEmpty());
}

QPushButton *LanePanel::showButton(int lane) const
{
    const auto at = m_lanes.indexOf(lane);
    return at < 0 ? nullptr : qobject_cast<QPushButton *>(m_table->cellWidget(int(at), ShowColumn));
}

QColor LanePanel::background(LaneBoard::State state)
{
    switch (state) {
    case LaneBoard::State::Studying:
        return QColor(0xc8, 0xe6, 0xc9);
    case LaneBoard::State::LoggingIn:
    case LaneBoard::State::Restarting:
    case LaneBoard::State::Recovering:
        return QColor(0xff, 0xe0, 0xb2);
    case LaneBoard::State::HandedOff:
        return QColor(0xff, 0xcd, 0xd2);
    case LaneBoard::State::Ended:
        return QColor(0xe0, 0xe0, 0xe0);
    case LaneBoard::State::Free:
        break;
    }
    return QColor(Qt::white);
}

QColor LanePanel::foreground(LaneBoard::State state)
{
    switch (state) {
    case LaneBoard::State::Studying:
        return QColor(0x1b, 0x5e, 0x20);
    case LaneBoard::State::LoggingIn:
    case LaneBoard::State::Restarting:
    case LaneBoard::State::Recovering:
        return QColor(0x8a, 0x4b, 0x00);
    case LaneBoard::State::HandedOff:
        return QColor(0xb7, 0x1c, 0x1c);
    case LaneBoard::State::Ended:
        return QColor(0x5f, 0x5f, 0x5f);
    case LaneBoard::State::Free:
        break;
    }
    return QColor(Qt::black);
}

void LanePanel::fitHeight()
{
    const int header = m_table->horizontalHeader()->sizeHint().height();
    const int rows = m_table->rowCount() * kRowHeight;
    m_table->setFixedHeight(header + rows + 2 * m_table->frameWidth());
}
