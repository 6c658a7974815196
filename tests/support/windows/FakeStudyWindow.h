#pragma once

#include "ViewList.h"
#include "browser/TabHost.h"
#include "login/LoginWindow.h"
#include "login/LoginWindowEvents.h"
#include "study/StudyWindow.h"

#include <QStringList>

// A study window without widgets around a list of real browsers: what the automation does to the
// window is recorded, and the pages are real pages for the page-access layer.
//
// As a login window, a finished load of tab page 0 sets navigationDone and counts as a run of
// the current-student detection, which reads nothing here.
class FakeStudyWindow : public StudyWindow, public TabHost, public LoginWindow
{
public:
    explicit FakeStudyWindow(QWebEngineProfile *profile);

    ViewList &views() { return m_views; }

    // TabHost
    int pageCount() const override;
    WebView *tabView(int i) const override;

    // StudyWindow
    void closeSecondPage() override;
    void setActivePage(int i) override;
    void reloadPage(int i) override;
    void navigatePage(int i, const QString &address) override;
    QString pageLocation(int i) const override;
    void setStatusText(const QString &text) override;
    QString statusText() const override { return m_status; }
    void setStatusFailed(bool failed) override { m_failed = failed; }
    void showPanel() override { m_panel = true; }
    void hidePanel() override { m_panel = false; }
    bool panelVisible() const { return m_panel; }
    void setPanelCourse(const QString &name) override { m_course = name; }
    void setbuttonok(bool enabled) override { m_buttonsEnabled = enabled; }
    void closeMainWindow() override { m_closed = true; }

    // LoginWindow
    void stopPage(int i) override;
    bool navigationDone() const override { return m_navigationDone; }
    void setNavigationDone(bool done) override { m_navigationDone = done; }
    bool getcurruser() override;
    bool isClosing() const override { return m_closing; }
    LoginWindowEvents &loginEvents() override { return m_loginEvents; }
    // The main window starts to close, as its close box would.
    void startClosing();
    int stops() const { return m_stops; }
    int userReads() const { return m_userReads; }

    bool statusFailed() const { return m_failed; }
    // Every status text written, in order.
    const QStringList &statusHistory() const { return m_statusHistory; }
    QString panelCourse() const { return m_course; }
    bool buttonsEnabled() const { return m_buttonsEnabled; }
    bool closed() const { return m_closed; }
    // The tab page last brought to the front (0 until one is).
    int activePage() const { return m_activePage; }

private:
    ViewList m_views;
    QString m_status;
    QStringList m_statusHistory;
    bool m_failed = false;
    bool m_panel = false;
    QString m_course;
    bool m_buttonsEnabled = true;
    bool m_closed = false;
    int m_activePage = 0;
    bool m_navigationDone = false;
    bool m_closing = false;
    int m_stops = 0;
    int m_userReads = 0;
    LoginWindowEvents m_loginEvents;
};
