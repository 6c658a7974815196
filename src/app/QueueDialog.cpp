#include "app/QueueDialog.h"

#include "browser/MessageBoxes.h"
#include "browser/QtWindowSystem.h"
#include "browser/SongFont.h"
#include "courses/WholeNumberSpinBox.h"
#include "store/Dbase.h"
#include "store/StudyState.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kNothingTicked = QStringLiteral("请您先选择要排队挂机的学员！");
const QString kStoreFailed = QStringLiteral("读取学员失败！原因：系统连接数据库时出错!");

QString removedText(const QStringList &names)
{
    return QStringLiteral("学员：") + names.join(QStringLiteral("、"))
        + QStringLiteral("  已不在系统中（可能已在“学员管理”中删除），已从排队中去掉。请您确认后再按“确定”。");
}

template<typename Control> Control *named(Control *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

} // namespace

QueueDialog::QueueDialog(Tdm_Dbase &dbase, StudyState &state, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_dbase(dbase)
    , m_state(state)
{
    setObjectName(QStringLiteral("frm_pdgj"));
    QtWindowSystem::markProgramDialog(this);
    setWindowTitle(QStringLiteral("排队挂机"));
    setFont(songFont(14));
    resize(380, 470);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请勾选要排队挂机的学员，并排好先后次序："), this));
    auto *middle = new QHBoxLayout;
    lst_students = named(new QListWidget(this), "lst_students");
    middle->addWidget(lst_students, 1);
    auto *moves = new QVBoxLayout;
    Btn_up = named(new QPushButton(QStringLiteral("上移"), this), "Btn_up");
    Btn_down = named(new QPushButton(QStringLiteral("下移"), this), "Btn_down");
    moves->addWidget(Btn_up);
    moves->addWidget(Btn_down);
    moves->addStretch();
    middle->addLayout(moves);
    layout->addLayout(middle, 1);

    auto *frame = named(new QGroupBox(this), "grp_finish");
    auto *grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(QStringLiteral("最后一名学员学完时："), frame), 0, 0);
    cmb_finish = named(new QComboBox(frame), "cmb_finish");
    cmb_finish->addItems({QStringLiteral("停止挂机"), QStringLiteral("关闭软件"), QStringLiteral("关闭计算机")});
    grid->addWidget(cmb_finish, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("每门课程要求学习的时间（分钟）："), frame), 1, 0);
    spn_minutes = named(new WholeNumberSpinBox(frame), "spn_minutes");
    grid->addWidget(spn_minutes, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("同时学习的学员数："), frame), 2, 0);
    spn_lanes = named(new QSpinBox(frame), "spn_lanes");
    spn_lanes->setRange(1, 1);
    grid->addWidget(spn_lanes, 2, 1);
    layout->addWidget(frame);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Btn_ok = named(new QPushButton(QStringLiteral("确定"), this), "Btn_ok");
    Btn_cancel = named(new QPushButton(QStringLiteral("取消"), this), "Btn_cancel");
    buttons->addWidget(Btn_ok);
    buttons->addWidget(Btn_cancel);
    layout->addLayout(buttons);

    connect(Btn_up, &QPushButton::clicked, this, [this] { moveCurrent(-1); });
    connect(Btn_down, &QPushButton::clicked, this, [this] { moveCurrent(1); });
    connect(Btn_ok, &QPushButton::clicked, this, &QueueDialog::okClick);
    connect(Btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void QueueDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    loadStudents();
    cmb_finish->setCurrentIndex(finishActionNumber(m_state.finishAction));
    spn_minutes->setValue(m_state.minutesPerCourse);
    // The memory is read at each showing: what it allowed the last time may be too many now.
    const int most = m_laneLimit.maximum();
    spn_lanes->setRange(1, most);
    spn_lanes->setValue(m_laneCount);
    spn_lanes->setToolTip(QStringLiteral("本机内存最多允许同时学习%1名学员").arg(most));
    lst_students->setFocus();
    Q_EMIT formShown();
}

void QueueDialog::loadStudents()
{
    QStringList stored;
    // A failed read leaves the list with its order and ticks as it was.
    if (!m_dbase.listNames(stored)) {
        MessageBoxes::plain(this, kStoreFailed);
        return;
    }
    // Those listed before keep their place and tick; students added since come last.
    QStringList order;
    QSet<QString> ticked;
    // For example, a list of C (ticked), A, B with A, C, D stored becomes C (ticked), A, D.
    for (int k = 0; k < lst_students->count(); ++k) {
        const QListWidgetItem *item = lst_students->item(k);
        if (stored.contains(item->text()))
            order << item->text();
        // The tick of a removed student may get in here without effect, as only names in the new
        // order are looked up.
        if (item->checkState() == Qt::Checked)
            ticked.insert(item->text());
    }
    for (const QString &name : std::as_const(stored)) {
        if (!order.contains(name))
            order << name;
    }
    // Read before clear(), which resets the current row.
    const int current = lst_students->currentRow();
    lst_students->clear();
    for (const QString &name : std::as_const(order)) {
        auto *item = new QListWidgetItem(name, lst_students);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
    // Row 4 with three students left becomes row 2; -1, nothing selected, stays -1.
    lst_students->setCurrentRow(std::min(current, lst_students->count() - 1));
}

void QueueDialog::moveCurrent(int step)
{
    const int from = lst_students->currentRow();
    const int to = from + step;
    // Nothing selected, or a step past either end, changes nothing: row 0 moved up would be -1.
    if (from < 0 || to < 0 || to >= lst_students->count())
        return;
    // takeItem() hands the item over to this method and insertItem() gives it back to the list;
    // being the same item, it keeps its tick.
    QListWidgetItem *item = lst_students->takeItem(from);
    lst_students->insertItem(to, item);
    // The selection follows the student, so pressing the button again moves the same one further.
    lst_students->setCurrentRow(to);
}

QStringList QueueDialog::tickedInOrder() const
{
    QStringList names;
    for (int k = 0; k < lst_students->count(); ++k) {
        if (lst_students->item(k)->checkState() == Qt::Checked)
            names << lst_students->item(k)->text();
    }
    return names;
}

void QueueDialog::okClick()
{
    const QStringList names = tickedInOrder();
    if (names.isEmpty()) {
        MessageBoxes::plain(this, kNothingTicked);
        return;
    }
    // Another copy of the program, or the person in "学员管理", may have removed a student while
    // this dialog was open: the queue takes only students that are there.
    QStringList removed;
    for (const QString &name : names) {
        bool exists = false;
        if (!m_dbase.nameExists(name, exists)) {
            MessageBoxes::plain(this, kStoreFailed);
            return;
        }
        if (!exists)
            removed << name;
    }
    if (!removed.isEmpty()) {
        loadStudents();
        MessageBoxes::plain(this, removedText(removed));
        return;
    }
    spn_minutes->interpretText();
    spn_lanes->interpretText();
    m_chosen = names;
    m_finishAction = finishActionFromNumber(cmb_finish->currentIndex()).value_or(FinishAction::PowerOff);
    m_minutes = spn_minutes->value();
    m_laneCount = spn_lanes->value();
    m_state.finishAction = m_finishAction;
    m_state.minutesPerCourse = m_minutes;
    accept();
}
