#pragma once

#include <QLabel>

// A label that wraps its text and asks for the height the text needs at the width it has: the
// window it is in grows with a longer text instead of squeezing the rows beside it. (A window does
// not take a height for its width into its minimum size, so the label gives that height as its
// plain minimum and asks again whenever its width changes.)
class GrowingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit GrowingLabel(QWidget *parent = nullptr);

    bool hasHeightForWidth() const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int neededHeight() const;
};
