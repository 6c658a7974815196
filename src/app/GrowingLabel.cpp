#include "app/GrowingLabel.h"

#include <QResizeEvent>

#include <algorithm>

GrowingLabel::GrowingLabel(QWidget *parent)
    : QLabel(parent)
{
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

bool GrowingLabel::hasHeightForWidth() const
{
    return false;
}

int GrowingLabel::neededHeight() const
{
    if (text().isEmpty())
        return 0;
    const int width = isVisible() && QLabel::width() > 0 ? QLabel::width() : QLabel::sizeHint().width();
    return heightForWidth(std::max(1, width));
}

QSize GrowingLabel::sizeHint() const
{
    return {QLabel::sizeHint().width(), neededHeight()};
}

QSize GrowingLabel::minimumSizeHint() const
{
    return {QLabel::minimumSizeHint().width(), neededHeight()};
}

void GrowingLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // The height it needs depends on the width only, so this settles at once.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}
