#pragma once

#include "base/Timings.h"
#include "browser/BrowserTabs.h"
#include "browser/PageAccess.h"
#include "browser/TabHost.h"
#include "login/CurrentStudentReader.h"
#include "login/LoginWindowEvents.h"

#include <QObject>
#include <QString>

#include <optional>

class QTabWidget;
class QWebEngineProfile;
class QWebEnginePage;
class QWidget;
class WebPage;
class WebView;

// The browser tabs as the program uses them: tab page 0 for the platform's own pages, tab page 1
// for the window a page opens. Owns the tab pages, the one page-access layer over them and the
// current-student reader; it keeps each tab's caption on its page's title, decides what a new
// window or a close request does to the tab set and raises navigationDone. What the window around
// it shows (the address bar, the tab close button, the status line) it learns from the signals.
class TabController : public QObject, public TabHost
{
    Q_OBJECT
public:
    // dialogOwner: the window that owns the boxes the pages raise.
    TabController(const Timings &timings, QTabWidget *tabs, QWebEngineProfile *profile, QWidget *dialogOwner,
        QObject *parent = nullptr);

    // TabHost.
    int pageCount() const override;
    WebView *tabView(int i) const override;

    int activeIndex() const;
    WebView *activeView() const;
    // Brings tab page i to the front; nothing happens when there is no such page.
    void setActivePage(int index);
    // The synchronous page operations on these tabs.
    const PageAccess &pageAccess() const { return m_pageAccess; }

    // A new tab page at the end, made active; its page.
    QWebEnginePage *addIEPage();
    // A page asks for a new window: it becomes the new tab page 1, replacing the one there was.
    QWebEnginePage *webNewWindow2(WebPage *requester);
    // The active tab starts a navigation / has completed a document.
    void webBeforeNavigate2();
    void webDocumentComplete();
    // Closes the active tab page unless it is tab page 0.
    void pgc1Close();
    // Closes tab page 1 when there is one; tab page 0 becomes the active page.
    void closeSecondPage();
    // Closes tab page index when it is tab page 1 (a double click on its tab).
    void closePageAt(int index);

    void reloadPage(int i);
    void navigatePage(int i, const QString &address);
    void stopPage(int i);
    // The address tab page i shows, as text; empty when there is no such page.
    QString pageLocation(int i) const;
    // Loads address in the active tab.
    void loadActive(const QString &address);

    // Set whenever a document of the active tab has completely loaded; cleared by the login.
    bool navigationDone() const { return m_navigationDone; }
    void setNavigationDone(bool done) { m_navigationDone = done; }
    LoginWindowEvents &loginEvents() { return m_loginEvents; }

    // Who is logged in on tab page 0, whichever tab is in front.
    std::optional<QString> readCurrentStudent() const { return m_studentReader.readName(); }

Q_SIGNALS:
    // What the address bar shows: the active tab's address.
    void addressChanged(const QString &address);
    // Tab page 1 came or went: the window shows its close button only while there is one.
    void secondPageChanged(bool present);
    // The active tab page 1 was closed by its own close command (its status goes with it).
    void activeSecondPageClosed();
    // A document of the active tab has completed and navigationDone is set: the window shows who
    // is logged in.
    void documentCompleted();
    // webDocumentComplete has run to its end for a finished load (tests wait on it).
    void documentHandled();
    // A document of tab page `tab`, in front or not, has completely loaded.
    void pageLoaded(int tab);
    // The page of tab page 1 has asked for its window to be closed: closed when it was behind,
    // kept when it was in front. Either way the platform has ended what it showed.
    void secondPageCloseRequested();

private:
    WebView *makeTabPage();
    // Caption of the tab that holds view := its page's title, shortened.
    void followTitle(WebView *view);
    void removeSecondPage(int index);
    void pageCloseRequested(WebPage *page);
    void showActiveAddress();

    const Timings m_timings;
    BrowserTabs m_tabs;
    PageAccess m_pageAccess;
    CurrentStudentReader m_studentReader;
    bool m_navigationDone = false;
    LoginWindowEvents m_loginEvents;
};
