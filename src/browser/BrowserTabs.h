#pragma once

#include "browser/TabHost.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QTabWidget;
class QWebEngineProfile;
class QWidget;
class WebView;
class WindowSight;

// The tab pages of a tab widget, each holding one browser that fills it. Owns the pages' lifetime:
// a page removed while its own event is being handled is destroyed once that event has returned,
// and at the latest with this object, so that no page outlives the profile it belongs to.
// While nobody can see the window (minimised, hidden, unexposed) the browsers that were on the screen
// are hidden too, so that no picture of theirs is drawn, and so is one that opens meanwhile once it
// has shown its first document; their pages go on as shown to their scripts, as in a hidden tab.
class BrowserTabs : public QObject, public TabHost
{
    Q_OBJECT
public:
    BrowserTabs(QTabWidget *tabs, QWebEngineProfile *profile, QObject *parent = nullptr);
    ~BrowserTabs() override;

    int pageCount() const override;
    WebView *tabView(int i) const override;
    int activeIndex() const;
    WebView *activeView() const;
    // Changes the active page without it counting as the user's choice.
    void setActivePage(int index);

    // A new tab page at the end with its own browser; it does not become active.
    WebView *addPage();
    // Takes tab page i out of the set at once; its browser is destroyed after the current event.
    void removePage(int i);
    // The caption on tab page i's tab.
    void setCaption(int i, const QString &caption);
    QString caption(int i) const;

    // The window that owns the boxes the pages raise (the main window), for the pages there are and
    // those still to come.
    void setDialogOwner(QWidget *owner);

Q_SIGNALS:
    // The user picked another tab page.
    void userChangedPage();

private:
    void showBrowsers(bool shown);
    void hideIfUnseen(WebView *view);

    QPointer<QTabWidget> m_tabs;
    WindowSight *m_sight;
    // The browsers hidden because nobody sees the window, and the part of them that had its focus.
    QList<QPointer<WebView>> m_hidden;
    QPointer<QWidget> m_focus;
    QWebEngineProfile *m_profile;
    // Set while the program itself changes the pages: only a user's choice is reported.
    bool m_changing = false;
    QList<QPointer<QWidget>> m_retiring;
    QPointer<QWidget> m_dialogOwner;
};
