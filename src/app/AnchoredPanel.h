#pragma once

#include <QFrame>
#include <QList>
#include <QRect>

// A panel whose children keep designed pixel positions. A child anchored right keeps its distance
// to the right edge; one anchored left and right stretches with the panel.
class AnchoredPanel : public QFrame
{
    Q_OBJECT
public:
    enum Anchor { Left = 1, Right = 2, LeftRight = Left | Right };

    // designedWidth: the panel's width in the designed layout, which right anchors refer to.
    explicit AnchoredPanel(int designedWidth, QWidget *parent = nullptr);

    void place(QWidget *child, const QRect &designed, Anchor anchor = Left);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    struct Placement {
        QWidget *child;
        QRect designed;
        Anchor anchor;
    };
    int m_designedWidth;
    QList<Placement> m_placements;
};
