#include "app/AutomationWindow.h"

#include "app/StatusLine.h"
#include "app/TabController.h"
#include "base/UserTexts.h"
#include "study/StudyPanel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

AutomationWindow::AutomationWindow(TabController &tabs, const Widgets &widgets, QObject *parent)
    : QObject(parent)
    , m_tabs(tabs)
    , m_widgets(widgets)
{
    connect(&m_tabs, &TabController::documentCompleted, this, &AutomationWindow::getcurruser);
}

int AutomationWindow::pageCount() const
{
    return m_tabs.pageCount();
}

void AutomationWindow::closeSecondPage()
{
    m_tabs.closeSecondPage();
}

void AutomationWindow::setActivePage(int i)
{
    m_tabs.setActivePage(i);
}

void AutomationWindow::reloadPage(int i)
{
    m_tabs.reloadPage(i);
}

void AutomationWindow::navigatePage(int i, const QString &address)
{
    m_tabs.navigatePage(i, address);
}

QString AutomationWindow::pageLocation(int i) const
{
    return m_tabs.pageLocation(i);
}

void AutomationWindow::setStatusText(const QString &text)
{
    m_widgets.statusLine->setText(text);
}

QString AutomationWindow::statusText() const
{
    return m_widgets.statusLine->text();
}

void AutomationWindow::setStatusFailed(bool failed)
{
    if (failed)
        m_widgets.statusLine->setFailed();
    else
        m_widgets.statusLine->setNormal();
}

void AutomationWindow::showPanel()
{
    m_widgets.panel->show();
}

void AutomationWindow::hidePanel()
{
    m_widgets.panel->hide();
}

bool AutomationWindow::panelVisible() const
{
    return !m_widgets.panel->isHidden();
}

void AutomationWindow::setPanelCourse(const QString &name)
{
    m_widgets.panel->pnl_ts_curKC->setText(name);
}

void AutomationWindow::setPanelStudent(const QString &text)
{
    m_widgets.panel->setStudent(text);
}

void AutomationWindow::setbuttonok(bool enabled)
{
    m_widgets.addressStrip->setEnabled(enabled);
    m_widgets.toolStrip->setEnabled(enabled);
}

void AutomationWindow::closeMainWindow()
{
    // Closing the main window ends the program. The application's rule of quitting when its last
    // window closes is not enough: a window the browser engine shows in that moment cancels the
    // pending quit, and the program would go on running with no window at all.
    if (m_widgets.window->close())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void AutomationWindow::stopPage(int i)
{
    m_tabs.stopPage(i);
}

bool AutomationWindow::navigationDone() const
{
    return m_tabs.navigationDone();
}

void AutomationWindow::setNavigationDone(bool done)
{
    m_tabs.setNavigationDone(done);
}

bool AutomationWindow::getcurruser()
{
    // Tab page 0 holds the platform's own pages, whichever tab is in front.
    const std::optional<QString> name = m_tabs.readCurrentStudent();
    if (!name)
        return false;
    m_widgets.statusLine->setNormal();
    Q_EMIT studentShown(*name);
    const QString text = UserTexts::currentStudent + *name;
    m_widgets.statusLine->setText(text);
    Q_EMIT stepTold(RunStep::Kind::StudentShown, text);
    return true;
}

LoginWindowEvents &AutomationWindow::loginEvents()
{
    return m_tabs.loginEvents();
}

void AutomationWindow::windowClosing()
{
    if (m_closing)
        return;
    m_closing = true;
    Q_EMIT m_tabs.loginEvents().closing();
}
