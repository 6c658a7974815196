#include "courses/CourseDialog.h"

#include "browser/MessageBoxes.h"
#include "browser/QtWindowSystem.h"
#include "browser/SongFont.h"
#include "courses/CourseList.h"
#include "courses/WholeNumberSpinBox.h"
#include "store/StudyState.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Controls carry their names, so that tests and the window system find them.
template<typename Control> Control *named(Control *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

QLabel *makeLabel(QWidget *parent, const QString &text, QRect place)
{
    auto *label = new QLabel(text, parent);
    // The given size is that of a smaller face; the text must not be cut off.
    place.setSize(place.size().expandedTo(label->sizeHint()));
    label->setGeometry(place);
    return label;
}

QPushButton *makeButton(QWidget *parent, const QString &text, const QRect &place)
{
    auto *button = new QPushButton(text, parent);
    button->setGeometry(place);
    return button;
}

} // namespace

Tfrm_cdfk::Tfrm_cdfk(StudyState &state, CourseList &courses, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_state(state)
    , m_courses(courses)
{
    setObjectName(QStringLiteral("frm_cdfk"));
    QtWindowSystem::markProgramDialog(this);
    setWindowTitle(QStringLiteral("自动换课程"));
    setFont(songFont(14));
    setFixedSize(334, 461);

    // Made from bottom to top: a later control covers an earlier one where they overlap.
    Label1 = named(makeLabel(this, QStringLiteral("请选择您要自动换课学习的所有课程："), {14, 11, 245, 13}), "Label1");

    GroupBox1 = named(new QGroupBox(this), "GroupBox1");
    GroupBox1->setGeometry(14, 354, 314, 68);
    Label3 = named(makeLabel(GroupBox1, QStringLiteral("最后一门课程学完时："), {55, 16, 147, 13}), "Label3");
    ComboBox1 = named(new QComboBox(GroupBox1), "ComboBox1");
    ComboBox1->addItems({QStringLiteral("停止挂机"), QStringLiteral("关闭软件"), QStringLiteral("关闭计算机")});
    ComboBox1->setGeometry(199, 12, 107, 22);
    Label2
        = named(makeLabel(GroupBox1, QStringLiteral("每门课程要求学习的时间（分钟）："), {12, 46, 213, 13}), "Label2");
    SpinEdit1 = named(new WholeNumberSpinBox(GroupBox1), "SpinEdit1");
    // Beside its label's whole text (224 pixels in a 14-pixel CJK face), ending under the combo box.
    SpinEdit1->setGeometry(238, 39, 68, 23);

    CheckListBox1 = named(new QListWidget(this), "CheckListBox1");
    // It ends above the frame: the finishing action and the minutes stay in sight.
    CheckListBox1->setGeometry(14, 37, 314, 311);

    Button1 = named(makeButton(this, QStringLiteral("确定"), {151, 428, 75, 25}), "Button1");
    Button2 = named(makeButton(this, QStringLiteral("取消"), {241, 428, 75, 25}), "Button2");
    Button3 = named(makeButton(this, QStringLiteral("全选 "), {253, 6, 75, 25}), "Button3");

    // The frame's fields come between OK and Cancel, as the keyboard has always reached them.
    setTabOrder(CheckListBox1, Button1);
    setTabOrder(Button1, SpinEdit1);
    setTabOrder(SpinEdit1, ComboBox1);
    setTabOrder(ComboBox1, Button2);
    setTabOrder(Button2, Button3);
    CheckListBox1->setFocus();

    connect(Button1, &QPushButton::clicked, this, &Tfrm_cdfk::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tfrm_cdfk::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tfrm_cdfk::Button3Click);
    connect(CheckListBox1, &QListWidget::itemChanged, this, &Tfrm_cdfk::checkChanged);
}

bool Tfrm_cdfk::checksel() const
{
    return m_courses.anyChecked();
}

void Tfrm_cdfk::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void Tfrm_cdfk::FormShow()
{
    showCourses();
    ComboBox1->setCurrentIndex(finishActionNumber(m_state.finishAction));
    SpinEdit1->setValue(m_state.minutesPerCourse);
    Q_EMIT formShown();
}

void Tfrm_cdfk::showCourses()
{
    // An item belongs to the widget from its construction, so setFlags and setCheckState would
    // each emit itemChanged. The first would reach checkChanged while the item still reads as
    // unchecked and clear the stored mark before it is copied below.
    const QSignalBlocker quiet(CheckListBox1);
    CheckListBox1->clear();
    for (int k = 0; k < m_courses.count(); ++k) {
        auto *item = new QListWidgetItem(m_courses.name(k), CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(m_courses.isChecked(k) ? Qt::Checked : Qt::Unchecked);
    }
}

void Tfrm_cdfk::checkChanged(QListWidgetItem *item)
{
    // The row equals the course number, since showCourses adds one item per name in list order.
    m_courses.setChecked(CheckListBox1->row(item), item->checkState() == Qt::Checked);
}

void Tfrm_cdfk::Button1Click()
{
    if (!checksel()) {
        MessageBoxes::plain(this, QStringLiteral("请您先选择要自动换课学习的课程！"));
        return;
    }
    // A text still being typed counts as it reads now.
    SpinEdit1->interpretText();
    m_state.finishAction = finishActionFromNumber(ComboBox1->currentIndex()).value_or(FinishAction::PowerOff);
    m_state.minutesPerCourse = SpinEdit1->value();
    m_state.autoSwitchMode = true;
    accept();
}

void Tfrm_cdfk::Button2Click()
{
    reject();
}

void Tfrm_cdfk::Button3Click()
{
    m_courses.checkAll();
    // The marks are already in the list, so the widget just follows without a checkChanged for
    // each item.
    const QSignalBlocker quiet(CheckListBox1);
    for (int k = 0; k < CheckListBox1->count(); ++k)
        CheckListBox1->item(k)->setCheckState(Qt::Checked);
}
