#pragma once

#include <QString>

// What the automation may do to the main window, and nothing more: the tabs, the status line,
// the study panel, the tool strips and closing. No widget types: the program implements it over
// its main window (AutomationWindow), and so does a fake in the tests.
class StudyWindow
{
public:
    virtual ~StudyWindow() = default;

    // Tab pages: 1 or 2.
    virtual int pageCount() const = 0;
    // Closes tab page 1 when there is one; tab page 0 becomes the active page.
    virtual void closeSecondPage() = 0;
    // Brings tab page i to the front; nothing happens when there is no such page.
    virtual void setActivePage(int i) = 0;
    virtual void reloadPage(int i) = 0;
    virtual void navigatePage(int i, const QString &address) = 0;
    // The address tab page i shows, as text; empty when there is no such page.
    virtual QString pageLocation(int i) const = 0;

    // The status line, with the bar's colour: red after a failure, normal otherwise.
    virtual void setStatusText(const QString &text) = 0;
    virtual QString statusText() const = 0;
    virtual void setStatusFailed(bool failed) = 0;

    // The floating study panel. Whether a player is there is StudyState::playerPresent, not the
    // panel: a page's box hides the panel over a player that is still there.
    virtual void showPanel() = 0;
    virtual void hidePanel() = 0;
    virtual void setPanelCourse(const QString &name) = 0;
    // Which student of a queue studies now ("学员 2/3：name"); empty outside a queue.
    virtual void setPanelStudent(const QString &text) { Q_UNUSED(text); }

    // Enables or disables both tool strips.
    virtual void setbuttonok(bool enabled) = 0;
    // Closes the main window, which ends the program.
    virtual void closeMainWindow() = 0;
};
