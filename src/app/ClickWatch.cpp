/*
 * Filters the events of other widgets and reports a left release inside the widget's own area as a
 * click.
 */
#include "app/ClickWatch.h"

#include <QMouseEvent>
#include <QWidget>

ClickWatch::ClickWatch(QObject *parent)
    : QObject(parent)
{
}

void ClickWatch::watch(QWidget *widget)
{
    widget->installEventFilter(this);
}

bool ClickWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Released outside the widget: the press was taken back.
        if (widget && mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint()))
            Q_EMIT clicked();
    }
    // The base filter returns false, so the widget still handles the event itself.
    return QObject::eventFilter(watched, event);
}
