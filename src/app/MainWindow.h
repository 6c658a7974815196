#pragma once

#include "app/MainLayout.h"
#include "app/TabController.h"
#include "base/Timings.h"

#include <QPointer>
#include <QWidget>

class QDialog;
class QWebEngineProfile;
class StatusLine;
class Tdm_Dbase;
class Tdm_Pubdata;

// The main window: the tool strips, the browser tabs with their navigation and the status line.
// It owns the widgets and draws them; the tab rules are its TabController's, which its own
// navigation works on. What the automation does to it goes through AutomationWindow, and what its
// tool buttons start the program assembly connects.
class Tfrm_main : public QWidget
{
    Q_OBJECT
public:
    // Creation builds tab page 0 with its browser, places the "X" button and fixes appFolder.
    Tfrm_main(const Timings &timings, QWebEngineProfile *profile, QWidget *parent = nullptr);
    ~Tfrm_main() override;

    // The modules are made after the window (they need appFolder) and live as long as it does.
    void setModules(Tdm_Dbase *dbase, Tdm_Pubdata *pubdata);
    // The student management and one-click login dialogs, made after the window and living as long
    // as it does; the tool buttons show them.
    void setStudentDialogs(QDialog *students, QDialog *login);
    // "设置", made after the window (it needs where the autostart entry goes); the tool button
    // shows it.
    void setSettingsDialog(QDialog *settings) { m_settingsDialog = settings; }

    // Folder of the running executable, with a trailing separator.
    const QString &appFolder() const { return m_appFolder; }
    const QString &homeUrl() const { return m_homeUrl; }
    bool formShown() const { return m_formShown; }
    // Shown after the program's own caption: whose a study lane's window is.
    void setCaptionNote(const QString &note);

    MainLayout &ui() { return m_ui; }
    // The tab pages with their rules and the page access over them. They are widgets of this
    // window's tab set, so the window owns them; a study lane works in them.
    TabController &tabs() { return m_tabs; }
    const TabController &tabs() const { return m_tabs; }
    StatusLine *statusLine() const { return m_ui.StatusBar1; }

    // Start-up.
    void FormShow();
    void softFormShow();

    // Tabs and navigation.
    void closexxClick() { m_tabs.closeSecondPage(); }
    void pgc1DoubleClick(int index) { m_tabs.closePageAt(index); }
    void Btn_refClick();
    void Btn_sethomeClick();
    void Button10Click();
    void Button11Click();
    void Button12Click();
    void Button13Click();

    // Shows the name of the student found logged in.
    void showStudent(const QString &name);

    // The remaining tool buttons.
    void Btn_xygnClick();
    void Btn_onelogClick();
    void Btn_useSMClick();
    void Btn_myhomeClick();
    // "设置" and its tray entry.
    void Btn_settingsClick();

Q_SIGNALS:
    // The database could not be read at start; the user has been told. The program must end.
    void startupFailed();
    // webDocumentComplete has run to its end for a finished load (tests wait on it).
    void documentHandled();
    // The first show has read the database and loaded the home page.
    void startedUp();
    // The window has taken its close (once): it goes away and the program ends.
    void closing();
    // The student's name or its caption was clicked: who is logged in is to be read again.
    void studentNameClicked();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void placeCloseButton();
    void showCloseButton(bool shown);
    void showCaption();

    const Timings m_timings;
    MainLayout m_ui;
    TabController m_tabs;
    QPointer<QDialog> m_studentsDialog;
    QPointer<QDialog> m_loginDialog;
    QPointer<QDialog> m_settingsDialog;
    QString m_appFolder;
    QString m_homeUrl;
    Tdm_Dbase *m_dbase = nullptr;
    Tdm_Pubdata *m_pubdata = nullptr;
    bool m_formShown = false;
    // The caption's suffix comes with the first show.
    bool m_captionComplete = false;
    QString m_captionNote;
    bool m_closing = false;
};
