#pragma once

#include <QList>
#include <QString>

// The few window-system operations the program needs to tell boxes over the main window apart:
// the top-level windows, the owner of a window, and whether a window is one of the program's own
// dialogs. Windows are opaque handles; a handle of a window that has gone is harmless: it has no
// owner and is nobody's dialog.
class WindowSystem
{
public:
    using Handle = quintptr;
    static constexpr Handle None = 0;

    virtual ~WindowSystem() = default;

    // The top-level windows on the screen.
    virtual QList<Handle> topLevelWindows() const = 0;
    // The window that owns a top-level window (a box's parent window); None for an unowned one.
    virtual Handle owner(Handle window) const = 0;
    // Whether the window is one of the program's own dialogs or message boxes, which the person at
    // the computer answers; a page's box never is.
    virtual bool isProgramDialog(Handle /*window*/) const { return false; }
};
