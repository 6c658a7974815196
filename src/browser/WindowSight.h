#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// Whether anyone can see a top-level window: shown, not minimised, and exposed by the window system
// (a window manager unmaps a minimised window, and where the window system reports a fully covered
// window it is not exposed either). A window that has never been shown counts as seen, and one never
// exposed yet is judged without its exposure, so that nothing comes and goes before and during its
// first show. Says so when that changes.
class WindowSight : public QObject
{
    Q_OBJECT
public:
    explicit WindowSight(QWidget *window, QObject *parent = nullptr);

    bool isSeen() const { return m_seen; }

Q_SIGNALS:
    void seenChanged(bool seen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchHandle();
    void update();

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    bool m_shownOnce = false;
    bool m_exposedOnce = false;
    bool m_seen = true;
};
