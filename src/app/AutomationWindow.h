#pragma once

#include "login/LoginWindow.h"
#include "study/RunStep.h"
#include "study/StudyWindow.h"

#include <QObject>
#include <QString>

class QWidget;
class StatusLine;
class StudyPanel;
class TabController;

// The main window as the automation reaches it: the StudyWindow and the LoginWindow over the tab
// controller and the few widgets a run writes to (the status line, the floating study panel, the
// two tool strips) and the window it may close. It draws nothing of its own; who is logged in it
// reads from tab page 0 and tells the window by studentShown.
class AutomationWindow : public QObject, public StudyWindow, public LoginWindow
{
    Q_OBJECT
public:
    // The widgets it writes to; they outlive it.
    struct Widgets {
        // Closing it ends the program.
        QWidget *window = nullptr;
        StatusLine *statusLine = nullptr;
        StudyPanel *panel = nullptr;
        // The two tool strips, enabled and disabled together.
        QWidget *addressStrip = nullptr;
        QWidget *toolStrip = nullptr;
    };

    AutomationWindow(TabController &tabs, const Widgets &widgets, QObject *parent = nullptr);

    // StudyWindow.
    int pageCount() const override;
    void closeSecondPage() override;
    void setActivePage(int i) override;
    void reloadPage(int i) override;
    void navigatePage(int i, const QString &address) override;
    QString pageLocation(int i) const override;
    void setStatusText(const QString &text) override;
    QString statusText() const override;
    void setStatusFailed(bool failed) override;
    void showPanel() override;
    void hidePanel() override;
    void setPanelCourse(const QString &name) override;
    void setPanelStudent(const QString &text) override;
    void setbuttonok(bool enabled) override;
    void closeMainWindow() override;

    // Whether the study panel is drawn.
    bool panelVisible() const;

    // LoginWindow.
    void stopPage(int i) override;
    bool navigationDone() const override;
    void setNavigationDone(bool done) override;
    bool getcurruser() override;
    bool isClosing() const override { return m_closing; }
    LoginWindowEvents &loginEvents() override;

    // The main window has taken its close: the login waiting for a page ends its wait at once.
    void windowClosing();

Q_SIGNALS:
    // A student was found logged in on tab page 0: the window shows the name.
    void studentShown(const QString &name);
    // Who is logged in, as the status line tells it (StudentShown), for the journal.
    void stepTold(RunStep::Kind step, const QString &text);

private:
    TabController &m_tabs;
    const Widgets m_widgets;
    bool m_closing = false;
};
