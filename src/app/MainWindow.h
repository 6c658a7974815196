#pragma once

#include "app/MainLayout.h"
#include "app/TabController.h"
#include "base/Timings.h"
#include "login/LoginWindow.h"
#include "study/RunStep.h"
#include "study/StudyWindow.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AutomationRoot;
class HandOffNotice;
class QueueDialog;
class StudyQueue;
class QDialog;
class QWebEngineProfile;
class QWebEnginePage;
class ResumeNotice;
class StatusLine;
class Tdm_Dbase;
class Tdm_Pubdata;
class TrayIcon;
class Tfrm_yxjl;
class WebPage;
class WebView;

// The main window: the tool strips, the browser tabs with their navigation and the status line.
// It owns the widgets; the tab rules are its TabController's, which its tab handlers forward to.
// The automation reaches it only as a StudyWindow (and the login as a LoginWindow), and its tabs
// through tabs().
class Tfrm_main : public QWidget, public StudyWindow, public LoginWindow
{
    Q_OBJECT
public:
    // Creation builds tab page 0 with its browser, places the "X" button and fixes appFolder.
    Tfrm_main(const Timings &timings, QWebEngineProfile *profile, QWidget *parent = nullptr);
    ~Tfrm_main() override;

    // The modules are made after the window (they need appFolder) and live as long as it does.
    void setModules(Tdm_Dbase *dbase, Tdm_Pubdata *pubdata);
    // The tool buttons whose work the automation does; it lives as long as the window.
    void connectAutomation(AutomationRoot &automation);
    // The student management and one-click login dialogs, made after the window and living as long
    // as it does; the tool buttons show them.
    void setStudentDialogs(QDialog *students, QDialog *login);
    // "设置", made after the window (it needs where the autostart entry goes); the tool button and
    // the tray show it.
    void setSettingsDialog(QDialog *settings) { m_settingsDialog = settings; }

    // Folder of the running executable, with a trailing separator.
    const QString &appFolder() const { return m_appFolder; }
    const QString &homeUrl() const { return m_homeUrl; }
    bool formShown() const { return m_formShown; }

    MainLayout &ui() { return m_ui; }
    // The tab pages with their rules and the page access over them.
    TabController &tabs() { return m_tabs; }
    const TabController &tabs() const { return m_tabs; }
    // The synchronous page operations on this window's tabs.
    const PageAccess &pageAccess() const { return m_tabs.pageAccess(); }
    StatusLine *statusLine() const { return m_ui.StatusBar1; }
    TrayIcon &tray() const { return *m_tray; }
    // "运行记录", once the automation is connected.
    Tfrm_yxjl *journalWindow() const { return m_journalWindow.get(); }
    // How hand-offs reach the person, once the automation is connected.
    HandOffNotice *handOffNotice() const { return m_handOffNotice; }
    // The countdown before a kept run goes on, once the automation is connected.
    ResumeNotice *resumeNotice() const { return m_resumeNotice; }
    // "排队挂机"; null before the automation is connected.
    QueueDialog *queueDialog() const { return m_queueDialog; }

    // Tabs.
    int pageCount() const override { return m_tabs.pageCount(); }
    WebView *tabView(int i) const { return m_tabs.tabView(i); }
    int activePageIndex() const { return m_tabs.activeIndex(); }
    WebView *activeView() const { return m_tabs.activeView(); }
    void setActivePage(int index) override { m_tabs.setActivePage(index); }

    // LoginWindow.
    bool navigationDone() const override { return m_tabs.navigationDone(); }
    void setNavigationDone(bool done) override { m_tabs.setNavigationDone(done); }
    void stopPage(int i) override { m_tabs.stopPage(i); }
    bool isClosing() const override { return m_closing; }
    LoginWindowEvents &loginEvents() override { return m_tabs.loginEvents(); }

    // Start-up.
    void FormShow();
    void softFormShow();

    // Tabs and navigation: the tab controller's rules.
    QWebEnginePage *addIEPage() { return m_tabs.addIEPage(); }
    QWebEnginePage *webNewWindow2(WebPage *requester) { return m_tabs.webNewWindow2(requester); }
    void webBeforeNavigate2() { m_tabs.webBeforeNavigate2(); }
    void webDocumentComplete() { m_tabs.webDocumentComplete(); }
    void pgc1Close() { m_tabs.pgc1Close(); }
    void closexxClick() { m_tabs.closeSecondPage(); }
    void pgc1DoubleClick(int index) { m_tabs.closePageAt(index); }
    void Btn_refClick();
    void Btn_sethomeClick();
    void Button10Click();
    void Button11Click();
    void Button12Click();
    void Button13Click();

    // Shows who is logged in; answers whether a student was found.
    virtual bool getcurruser();

    // The remaining tool buttons.
    void Btn_xygnClick();
    void Btn_onelogClick();
    void Btn_useSMClick();
    void Btn_myhomeClick();
    void Btn_settingsClick();
    // "排队挂机" and its tray entry: the queue dialog, then the queue.
    void Btn_pdgjClick();
    void lbl_usernameClick();

    // StudyWindow.
    void closeSecondPage() override { closexxClick(); }
    void reloadPage(int i) override { m_tabs.reloadPage(i); }
    void navigatePage(int i, const QString &address) override { m_tabs.navigatePage(i, address); }
    QString pageLocation(int i) const override { return m_tabs.pageLocation(i); }
    void setStatusText(const QString &text) override;
    QString statusText() const override;
    void setStatusFailed(bool failed) override;
    void showPanel() override;
    void hidePanel() override;
    // Whether the study panel is drawn.
    bool panelVisible() const;
    void setPanelCourse(const QString &name) override;
    void setPanelStudent(const QString &text) override;
    void setbuttonok(bool enabled) override;
    void closeMainWindow() override;

Q_SIGNALS:
    // The database could not be read at start; the user has been told. The program must end.
    void startupFailed();
    // webDocumentComplete has run to its end for a finished load (tests wait on it).
    void documentHandled();
    // The first show has read the database and loaded the home page.
    void startedUp();
    // Who is logged in, as the status line tells it (StudentShown), for the journal.
    void stepTold(RunStep::Kind step, const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void placeCloseButton();
    void showCloseButton(bool shown);

    const Timings m_timings;
    MainLayout m_ui;
    TabController m_tabs;
    TrayIcon *m_tray;
    // Owned here but not a child: see Tfrm_yxjl.
    std::unique_ptr<Tfrm_yxjl> m_journalWindow;
    HandOffNotice *m_handOffNotice = nullptr;
    ResumeNotice *m_resumeNotice = nullptr;
    QueueDialog *m_queueDialog = nullptr;
    StudyQueue *m_studyQueue = nullptr;
    QPointer<QDialog> m_studentsDialog;
    QPointer<QDialog> m_loginDialog;
    QPointer<QDialog> m_settingsDialog;
    QString m_appFolder;
    QString m_homeUrl;
    Tdm_Dbase *m_dbase = nullptr;
    Tdm_Pubdata *m_pubdata = nullptr;
    bool m_formShown = false;
    bool m_closing = false;
};
