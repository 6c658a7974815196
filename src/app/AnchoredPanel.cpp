/*
 * Keeps each child's designed rectangle and recomputes geometry from it on every placement and
 * resize, so clamped widths recover when the panel grows.
 */
#include "app/AnchoredPanel.h"


AnchoredPanel::AnchoredPanel(int designedWidth, QWidget *parent)
    : QFrame(parent)
    , m_designedWidth(designedWidth)
{
}

void AnchoredPanel::place(QWidget *child, const QRect &designed, Anchor anchor)
{
    child->setParent(this);
    m_placements.append({child, designed, anchor});
    relayout();
}

void AnchoredPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    relayout();
}

void AnchoredPanel::relayout()
{
    // Negative when narrower than designed: 380 against 400 gives -20, moving a Right child from
    // 300 to 280.
    const int extra = width() - m_designedWidth;
    for (const Placement &p : std::as_const(m_placements)) {
        QRect r = p.designed;
        if (p.anchor == LeftRight)
            r.setWidth(std::max(0, r.width() + extra));
        else if (p.anchor == Right)
            r.moveLeft(r.left() + extra);
        p.child->setGeometry(r);
    }
}
