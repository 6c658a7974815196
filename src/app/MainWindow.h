#pragma once

#include "app/MainLayout.h"
#include "base/Timings.h"
#include "browser/BrowserTabs.h"
#include "browser/PageAccess.h"
#include "login/CurrentStudentReader.h"
#include "login/LoginWindow.h"
#include "login/LoginWindowEvents.h"
#include "study/StudyWindow.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AutomationRoot;
class HandOffNotice;
class QDialog;
class QWebEngineProfile;
class QWebEnginePage;
class StatusLine;
class Tdm_Dbase;
class Tdm_Pubdata;
class TrayIcon;
class Tfrm_yxjl;
class WebPage;
class WebView;

// The main window: the tool strips, the browser tabs with their navigation and the status line.
// It owns the widgets; the automation reaches it only as a StudyWindow (and the login as a LoginWindow).
class Tfrm_main : public QWidget, public TabHost, public StudyWindow, public LoginWindow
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

    // Folder of the running executable, with a trailing separator.
    const QString &appFolder() const { return m_appFolder; }
    const QString &homeUrl() const { return m_homeUrl; }
    bool formShown() const { return m_formShown; }

    MainLayout &ui() { return m_ui; }
    // The synchronous page operations on this window's tabs.
    const PageAccess &pageAccess() const { return m_pageAccess; }
    StatusLine *statusLine() const { return m_ui.StatusBar1; }
    TrayIcon &tray() const { return *m_tray; }
    // "运行记录", once the automation is connected.
    Tfrm_yxjl *journalWindow() const { return m_journalWindow.get(); }
    // How hand-offs reach the person, once the automation is connected.
    HandOffNotice *handOffNotice() const { return m_handOffNotice; }

    // Tabs.
    int pageCount() const override;
    WebView *tabView(int i) const override;
    int activePageIndex() const;
    WebView *activeView() const;
    void setActivePage(int index) override;

    // LoginWindow.
    bool navigationDone() const override { return m_navigationDone; }
    void setNavigationDone(bool done) override { m_navigationDone = done; }
    void stopPage(int i) override;
    bool isClosing() const override { return m_closing; }
    LoginWindowEvents &loginEvents() override { return m_loginEvents; }

    // Start-up.
    void FormShow();
    void softFormShow();

    // Tabs and navigation.
    QWebEnginePage *addIEPage();
    QWebEnginePage *webNewWindow2(WebPage *requester);
    void webBeforeNavigate2();
    void webDocumentComplete();
    void pgc1Change();
    void pgc1Close();
    void closexxClick();
    void pgc1DoubleClick(int index);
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
    void lbl_usernameClick();

    // StudyWindow.
    void closeSecondPage() override;
    void reloadPage(int i) override;
    void navigatePage(int i, const QString &address) override;
    QString pageLocation(int i) const override;
    void setStatusText(const QString &text) override;
    QString statusText() const override;
    void setStatusFailed(bool failed) override;
    void showPanel() override;
    void hidePanel() override;
    bool panelVisible() const override;
    void setPanelCourse(const QString &name) override;
    void setbuttonok(bool enabled) override;
    void closeMainWindow() override;

Q_SIGNALS:
    // The database could not be read at start; the user has been told. The program must end.
    void startupFailed();
    // webDocumentComplete has run to its end for a finished load (tests wait on it).
    void documentHandled();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    WebView *makeTabPage();
    // Caption of the tab that holds view := its page's title, shortened.
    void followTitle(WebView *view);
    void removePage(int index);
    void placeCloseButton();
    void pageCloseRequested(WebPage *page);
    void setAddressFromActive();

    const Timings m_timings;
    MainLayout m_ui;
    BrowserTabs m_tabs;
    PageAccess m_pageAccess;
    CurrentStudentReader m_studentReader;
    TrayIcon *m_tray;
    // Owned here but not a child: see Tfrm_yxjl.
    std::unique_ptr<Tfrm_yxjl> m_journalWindow;
    HandOffNotice *m_handOffNotice = nullptr;
    QPointer<QDialog> m_studentsDialog;
    QPointer<QDialog> m_loginDialog;
    QString m_appFolder;
    QString m_homeUrl;
    Tdm_Dbase *m_dbase = nullptr;
    Tdm_Pubdata *m_pubdata = nullptr;
    bool m_formShown = false;
    bool m_navigationDone = false;
    bool m_closing = false;
    LoginWindowEvents m_loginEvents;
};
