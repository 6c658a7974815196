#include "browser/WindowSight.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

WindowSight::WindowSight(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    m_window->installEventFilter(this);
    watchHandle();
    update();
}

bool WindowSight::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::WinIdChange:
    case QEvent::Expose:
        // Looked at once the event has done its work: a widget's state and a window's exposure
        // are set while they are delivered.
        if (watched == m_window || watched == m_handle)
            QMetaObject::invokeMethod(this, &WindowSight::update, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowSight::watchHandle()
{
    QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    if (handle == m_handle)
        return;
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    m_exposedOnce = false;
    if (m_handle)
        m_handle->installEventFilter(this);
}

void WindowSight::update()
{
    watchHandle();
    if (m_handle && m_handle->isExposed())
        m_exposedOnce = true;
    if (m_window && m_window->isVisible())
        m_shownOnce = true;
    const bool seen = !m_shownOnce
        || (m_window && m_window->isVisible() && !m_window->isMinimized()
            && (!m_handle || !m_exposedOnce || m_handle->isExposed()));
    if (seen == m_seen)
        return;
    m_seen = seen;
    Q_EMIT seenChanged(seen);
}
