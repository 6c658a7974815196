#include "study/StudyPanel.h"

#include "browser/SongFont.h"

#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

StudyPanel::StudyPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pnl_ts"));
    setGeometry(2, 97, 377, kFullHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 220, 192)); // money green
    setPalette(pal);

    Label1 = new QLabel(QStringLiteral("自动挂机学习中..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(18, 14, 119, 13);
    Label1->setFont(songFont(12, true));
    Label1->setStyleSheet(QStringLiteral("color: red;"));
    label4 = new QLabel(QStringLiteral("当前课程名称："), this);
    label4->setObjectName(QStringLiteral("label4"));
    label4->setGeometry(11, 47, 115, 13);
    label4->setFont(songFont(12, true));
    pnl_ts_curKC = new QLabel(this);
    pnl_ts_curKC->setObjectName(QStringLiteral("pnl_ts_curKC"));
    pnl_ts_curKC->setGeometry(104, 46, 261, 13);
    pnl_ts_curKC->setFont(songFont(12));
    pnl_ts_student = new QLabel(this);
    pnl_ts_student->setObjectName(QStringLiteral("pnl_ts_student"));
    pnl_ts_student->setGeometry(150, 14, 190, 13);
    pnl_ts_student->setFont(songFont(12, true));
    pnl_ts_student->hide();
    pnl_ts_state = new QLabel(this);
    pnl_ts_state->setObjectName(QStringLiteral("pnl_ts_state"));
    pnl_ts_state->setGeometry(11, 64, 354, 13);
    pnl_ts_state->setFont(songFont(12));
    pnl_ts_state->hide();
    Pnl_ts_btn = new QToolButton(this);
    Pnl_ts_btn->setObjectName(QStringLiteral("Pnl_ts_btn"));
    Pnl_ts_btn->setText(QStringLiteral("_"));
    Pnl_ts_btn->setGeometry(345, 11, 23, 22);
    Pnl_ts_btn->setToolTip(QStringLiteral("提示框最小化"));
    Pnl_ts_btn->setStyleSheet(QStringLiteral("color: red;"));
    connect(Pnl_ts_btn, &QToolButton::clicked, this, &StudyPanel::Pnl_ts_btnClick);
    // The surface drags; a press on a label is the label's own and moves nothing.
    for (QLabel *label : {Label1, label4, pnl_ts_curKC, pnl_ts_student, pnl_ts_state})
        label->setAttribute(Qt::WA_NoMousePropagation);
    hide();
}

void StudyPanel::setStudent(const QString &text)
{
    pnl_ts_student->setText(text);
    pnl_ts_student->setVisible(!text.isEmpty());
}

void StudyPanel::setRunState(const QString &text)
{
    pnl_ts_state->setText(text);
    pnl_ts_state->setVisible(!text.isEmpty());
}

void StudyPanel::Pnl_ts_btnClick()
{
    // The text "_" means unfolded, so changing it elsewhere would break the toggle. At 40 pixels
    // the title line and this button, which ends at 33, still show, while the course line starting
    // at 46 is cut off.
    if (Pnl_ts_btn->text() == QLatin1String("_")) {
        Pnl_ts_btn->setText(QStringLiteral("口"));
        Pnl_ts_btn->setToolTip(QStringLiteral("提示框最大化"));
        resize(width(), kFoldedHeight);
    } else {
        Pnl_ts_btn->setText(QStringLiteral("_"));
        Pnl_ts_btn->setToolTip(QStringLiteral("提示框最小化"));
        resize(width(), kFullHeight);
    }
}

void StudyPanel::pnl_tsMouseDown(QPoint at)
{
    m_dragging = true;
    m_grab = at;
}

// Points are relative to the panel, which follows the cursor, so m_grab stays fixed for the whole
// drag. Grabbed at (50, 20), a move at (58, 25) shifts the panel by (8, 5), and the cursor is over
// its (50, 20) again.
void StudyPanel::pnl_tsMouseMove(QPoint at)
{
    if (!m_dragging)
        return;
    // Not clamped: the panel may leave the window's client area wholly.
    move(pos() + at - m_grab);
}

void StudyPanel::pnl_tsMouseUp()
{
    m_dragging = false;
}

void StudyPanel::mousePressEvent(QMouseEvent *event)
{
    pnl_tsMouseDown(event->position().toPoint());
    event->accept();
}

void StudyPanel::mouseMoveEvent(QMouseEvent *event)
{
    pnl_tsMouseMove(event->position().toPoint());
    event->accept();
}

void StudyPanel::mouseReleaseEvent(QMouseEvent *event)
{
    pnl_tsMouseUp();
    event->accept();
}
