#include "app/LanePanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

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
    // As wide as its columns, at the left: a button stretched over the rest of the window's width
    // would read as something else.
    layout->addWidget(m_table);
    layout->addStretch(1);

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
    m_table->setColumnWidth(ShowColumn, 72);
    header->setStretchLastSection(false);
    QHeaderView *lanes = m_table->verticalHeader();
    lanes->setSectionResizeMode(QHeaderView::Fixed);
    lanes->setDefaultSectionSize(kRowHeight);
    lanes->setDefaultAlignment(Qt::AlignCenter);
    lanes->setMinimumWidth(24);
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
        QPushButton *button = buttonIn(k);
        if (!button) {
            // In a holder of its own, so that the button keeps clear of the cell's grid lines.
            auto *holder = new QWidget;
            auto *holderLayout = new QHBoxLayout(holder);
            holderLayout->setContentsMargins(4, 1, 4, 1);
            button = new QPushButton(QStringLiteral("显示"), holder);
            button->setObjectName(QStringLiteral("Btn_showLane"));
            button->setAutoDefault(false);
            button->setFocusPolicy(Qt::NoFocus);
            holderLayout->addWidget(button);
            connect(button, &QPushButton::clicked, this, [this, button] {
                for (int r = 0; r < m_table->rowCount(); ++r) {
                    if (buttonIn(r) == button && r < m_lanes.size())
                        Q_EMIT showRequested(m_lanes.at(r));
                }
            });
            m_table->setCellWidget(k, ShowColumn, holder);
        }
        // A free lane has no window worth bringing forward.
        button->setEnabled(row.state != LaneBoard::State::Free);
    }
    m_lanes = lanes;
    fitSize();
    setVisible(!rows.isEmpty());
}

QPushButton *LanePanel::showButton(int lane) const
{
    const auto at = m_lanes.indexOf(lane);
    return at < 0 ? nullptr : buttonIn(int(at));
}

QPushButton *LanePanel::buttonIn(int row) const
{
    const QWidget *holder = m_table->cellWidget(row, ShowColumn);
    return holder ? holder->findChild<QPushButton *>() : nullptr;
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

void LanePanel::fitSize()
{
    const int header = m_table->horizontalHeader()->sizeHint().height();
    const int rows = m_table->rowCount() * kRowHeight;
    m_table->setFixedHeight(header + rows + 2 * m_table->frameWidth());
    const QHeaderView *lanes = m_table->verticalHeader();
    int width = std::max(lanes->sizeHint().width(), lanes->minimumWidth()) + 2 * m_table->frameWidth();
    for (int column = 0; column < m_table->columnCount(); ++column)
        width += m_table->columnWidth(column);
    m_table->setFixedWidth(width);
}
