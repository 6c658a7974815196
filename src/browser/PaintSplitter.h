#pragma once

#include <QObject>

class QWidget;

// Paints a widget one rectangle of its region at a time when something opaque over it (the study
// panel over a web view) leaves it a region of several rectangles to paint.
//
// Qt's raster engine copies an image to the window with a plain line-by-line copy only when the
// clip is a single rectangle. Under a clip of several rectangles the same copy takes the engine's
// general path, span by span, which it also splits across Qt's worker threads. A web view shown
// in software copies the whole page picture several times a second, so that path costs the main
// process more than anything else it does while a course plays. Painted one rectangle at a time,
// each with a clip of just that rectangle, every part takes the plain copy and the window ends up
// with exactly the same pixels.
//
// A paint is split only when the paint engine's clip is the event's region moved into the window
// (a paint into the window's backing store at one device pixel per pixel); any other paint, and a
// region of one rectangle, is left to the widget as it comes.
class PaintSplitter : public QObject
{
public:
    // Splits the paints of the children of `host` that inherit `childClass`, now and later: the web
    // engine draws a page into a Qt Quick widget that it puts into the view, and makes a new one
    // when the page's render process is replaced.
    PaintSplitter(QWidget *host, const char *childClass);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *child);
    bool split(QWidget *widget, const QRegion &region);

    const char *m_childClass;
    bool m_splitting = false;
};
