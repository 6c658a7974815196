#include "browser/PaintSplitter.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

PaintSplitter::PaintSplitter(QWidget *host, const char *childClass)
    : QObject(host)
    , m_childClass(childClass)
{
    host->installEventFilter(this);
    for (QObject *child : host->children())
        watch(child);
}

void PaintSplitter::watch(QObject *child)
{
    // A filter installed twice still runs once.
    if (child->isWidgetType() && child->inherits(m_childClass))
        child->installEventFilter(this);
}

bool PaintSplitter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::ChildAdded)
            watch(static_cast<QChildEvent *>(event)->child());
        return false;
    }
    if (event->type() != QEvent::Paint || m_splitting)
        return false;
    return split(static_cast<QWidget *>(watched), static_cast<QPaintEvent *>(event)->region());
}

bool PaintSplitter::split(QWidget *widget, const QRegion &region)
{
    if (region.rectCount() < 2)
        return false;
    QPaintEngine *engine = nullptr;
    QRegion clip;
    {
        // The engine the widget's own painter is about to use, with the clip the window set for it.
        QPainter painter(widget);
        engine = painter.paintEngine();
        if (engine)
            clip = engine->systemClip();
    }
    if (!engine || clip.isEmpty())
        return false;
    const QPoint offset = clip.boundingRect().topLeft() - region.boundingRect().topLeft();
    if (region.translated(offset) != clip)
        return false;
    m_splitting = true;
    for (const QRect &rect : region) {
        engine->setSystemClip(QRegion(rect.translated(offset)));
        QPaintEvent part(rect);
        QCoreApplication::sendEvent(widget, &part);
    }
    engine->setSystemClip(clip);
    m_splitting = false;
    return true;
}
