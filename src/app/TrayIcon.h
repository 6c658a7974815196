#pragma once

#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

class LaneMenuEntries;
class QAction;
class QMenu;
class QWidget;

// The program's icon in the notification area, with its menu, for the whole run. Minimising the
// main window hides it to the tray when the desktop has one (and minimises it as usual when not);
// a left double-click or "打开主窗口" brings it back as it was.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    // shown false: never in the notification area (a study lane's window, which the program that
    // started it brings forward).
    explicit TrayIcon(QWidget *window, bool shown = true);
    ~TrayIcon() override;

    // Whether the desktop has a notification area. Taken from the desktop at start; tests set it.
    // The icon is shown only while there is one, and only then does minimising hide the window.
    void setAvailable(bool available);
    bool isAvailable() const { return m_available; }

    // The hint names the student; the run's state, when there is one, follows on a line of its own.
    void setHint(const QString &hint);
    void setRunState(const QString &state);
    // While study lanes study the queue, their lines (LaneBoard::hintText) take the run state's
    // place; empty when there are none.
    void setLanes(const QString &lines);
    // The hint while nobody is logged in.
    static QString noStudentHint();
    QString hint() const;

    // A warning balloon from the icon, while there is a notification area to show it in.
    void notify(const QString &title, const QString &text);

    QSystemTrayIcon *RzTrayIcon1() const { return m_icon; }
    QMenu *PopupMenu1() const { return m_menu.get(); }
    QAction *N1() const { return m_open; }
    // While study lanes study the queue, an entry a lane after "打开主窗口" that brings its window
    // forward; the board's rows go in through LaneMenuEntries::showRows.
    LaneMenuEntries *laneEntries() const { return m_laneEntries; }
    // "运行记录": opens the run journal.
    QAction *journalEntry() const { return m_journal; }
    // "排队挂机…": opens the study queue.
    QAction *queueEntry() const { return m_queue; }
    // "停止挂机": ends the run, the queue or the keep-alive; enabled while there is one.
    QAction *stopEntry() const { return m_stop; }
    // "设置…": opens the settings.
    QAction *settingsEntry() const { return m_settings; }
    QAction *N6() const { return m_separator; }
    QAction *N5() const { return m_exit; }

    // Shows the window again in the state it had before it was minimised, in front; a window
    // that is already shown only comes to the front.
    void RestoreApp();

Q_SIGNALS:
    // "退出": the main window is to close, which ends the program.
    void exitRequested();
    // "运行记录".
    void journalRequested();
    // "设置…".
    void settingsRequested();
    // "排队挂机…".
    void queueRequested();
    // "停止挂机".
    void stopRequested();
    // notify has put a balloon up (the desktop shows it; tests see it here).
    void notified(const QString &title, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void bringWindowForward();
    void hideIfStillMinimised();
    void showHint();

    QWidget *m_window;
    QSystemTrayIcon *m_icon;
    std::unique_ptr<QMenu> m_menu;
    QAction *m_open;
    QAction *m_journal;
    QAction *m_settings;
    QAction *m_queue;
    QAction *m_stop;
    QAction *m_separator;
    QAction *m_exit;
    LaneMenuEntries *m_laneEntries;
    QString m_hint;
    QString m_runState;
    QString m_lanes;
    bool m_available = false;
    // The window's state before it was last minimised: maximised, normal or full screen.
    Qt::WindowStates m_stateToRestore = Qt::WindowNoState;
};
