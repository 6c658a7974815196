/*
 * Keeps the tray icon, its menu and its tooltip, and hides and restores the window it is given.
 * Menu choices leave as signals, except the first entry, which restores the window here. An event
 * filter on the window notes its state as it is minimised and queues the hiding; RestoreApp later
 * puts that state back. The setters for hint, run state and lanes each store their text and let
 * showHint rebuild the tooltip.
 */
#include "app/TrayIcon.h"

#include "app/LaneMenuEntries.h"
#include "app/ProgramIcon.h"

#include <QEvent>
#include <QMenu>
#include <QWidget>
#include <QWindowStateChangeEvent>

TrayIcon::TrayIcon(QWidget *window, bool shown)
    : QObject(window)
    , m_window(window)
    , m_icon(new QSystemTrayIcon(ProgramIcon::icon(), this))
    , m_menu(std::make_unique<QMenu>())
{
    m_icon->setObjectName(QStringLiteral("RzTrayIcon1"));
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_open = m_menu->addAction(QStringLiteral("打开主窗口"));
    m_open->setObjectName(QStringLiteral("N1"));
    m_journal = m_menu->addAction(QStringLiteral("运行记录"));
    m_journal->setObjectName(QStringLiteral("N_yxjl"));
    m_queue = m_menu->addAction(QStringLiteral("排队挂机…"));
    m_queue->setObjectName(QStringLiteral("N_pdgj"));
    m_stop = m_menu->addAction(QStringLiteral("停止挂机"));
    m_stop->setObjectName(QStringLiteral("N_tzgj"));
    m_stop->setEnabled(false);
    m_settings = m_menu->addAction(QStringLiteral("设置…"));
    m_settings->setObjectName(QStringLiteral("N_settings"));
    m_separator = m_menu->addSeparator();
    m_separator->setObjectName(QStringLiteral("N6"));
    m_exit = m_menu->addAction(QStringLiteral("退出"));
    m_exit->setObjectName(QStringLiteral("N5"));
    // Needs m_journal to exist already, as it is handed over here.
    m_laneEntries = new LaneMenuEntries(m_menu.get(), m_journal, this);
    m_icon->setContextMenu(m_menu.get());
    setHint(noStudentHint());

    connect(m_open, &QAction::triggered, this, &TrayIcon::RestoreApp);
    connect(m_journal, &QAction::triggered, this, &TrayIcon::journalRequested);
    connect(m_settings, &QAction::triggered, this, &TrayIcon::settingsRequested);
    connect(m_queue, &QAction::triggered, this, &TrayIcon::queueRequested);
    connect(m_stop, &QAction::triggered, this, &TrayIcon::stopRequested);
    connect(m_exit, &QAction::triggered, this, &TrayIcon::exitRequested);
    connect(m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::iconActivated);
    // The desktop opens the menu itself on a right click (some trays draw it in their own
    // process); the window comes to the front as it opens.
    connect(m_menu.get(), &QMenu::aboutToShow, this, &TrayIcon::bringWindowForward);
    m_window->installEventFilter(this);
    // With shown false, m_available stays false, so minimising never hides a window that has no
    // icon to bring it back.
    setAvailable(shown && QSystemTrayIcon::isSystemTrayAvailable());
}

TrayIcon::~TrayIcon()
{
    // The tray must let go of the menu before the menu goes.
    m_icon->setContextMenu(nullptr);
    // m_menu is a member and is destroyed before the QObject base deletes m_icon, its child, so
    // the icon is still alive here.
    m_icon->hide();
}

void TrayIcon::setAvailable(bool available)
{
    m_available = available;
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_icon->setVisible(available);
}

QString TrayIcon::noStudentHint()
{
    return QStringLiteral("当前登陆学员");
}

void TrayIcon::setHint(const QString &hint)
{
    m_hint = hint;
    showHint();
}

void TrayIcon::setRunState(const QString &state)
{
    m_runState = state;
    showHint();
}

void TrayIcon::setLanes(const QString &lines)
{
    m_lanes = lines;
    showHint();
}

void TrayIcon::showHint()
{
    // Lanes cover the run state without erasing it: hint "A", state "B" and lanes "C" show A over
    // C, and once the lanes are empty A over B again.
    const QString &state = m_lanes.isEmpty() ? m_runState : m_lanes;
    m_icon->setToolTip(state.isEmpty() ? m_hint : m_hint + QLatin1Char('\n') + state);
}

QString TrayIcon::hint() const
{
    return m_icon->toolTip();
}

void TrayIcon::notify(const QString &title, const QString &text)
{
    if (!m_available)
        return;
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_icon->showMessage(title, text, QSystemTrayIcon::Warning);
    // Also emitted when setAvailable(true) was called on a desktop without a tray, where no
    // balloon appears.
    Q_EMIT notified(title, text);
}

void TrayIcon::RestoreApp()
{
    if (m_window->isHidden() || m_window->isMinimized()) {
        // Set before show, without the minimised flag, so that a window minimised from maximised
        // reappears maximised.
        m_window->setWindowState(m_stateToRestore & ~Qt::WindowMinimized);
        m_window->show();
    }
    bringWindowForward();
}

bool TrayIcon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange && m_window->isMinimized()) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        // A change between two minimised states must not overwrite the state saved when the window
        // went down.
        if (!(change->oldState() & Qt::WindowMinimized))
            m_stateToRestore = change->oldState();
        // Hidden once the desktop has finished minimising it, not in the middle of that.
        if (m_available)
            QMetaObject::invokeMethod(this, &TrayIcon::hideIfStillMinimised, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

// Runs from the event loop, so the window may have been restored since; it is then left showing.
void TrayIcon::hideIfStillMinimised()
{
    if (m_window->isMinimized())
        m_window->hide();
}

void TrayIcon::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::DoubleClick)
        RestoreApp();
}

// A hidden window stays hidden, so opening the menu does not undo minimising to the tray;
// RestoreApp shows it first.
void TrayIcon::bringWindowForward()
{
    if (!m_window->isVisible())
        return;
    m_window->raise();
    m_window->activateWindow();
}
