#pragma once

#include <QList>
#include <QString>

// The few window-system operations the dismissal of page boxes needs: the top-level windows, the
// owner of a window, the first direct child with a class and a text, all descendants with their
// classes and texts, and a synchronous press of a button. Windows are opaque handles; a handle of
// a window that has gone is harmless: it has no owner, no children, no texts, and cannot be
// pressed.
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
    // The first direct child of parent whose class and text equal the given ones.
    virtual Handle findChild(Handle parent, const QString &className, const QString &text) const = 0;
    // Every descendant of parent, children of children included, parents before their children.
    virtual QList<Handle> descendants(Handle parent) const = 0;
    virtual QString className(Handle window) const = 0;
    virtual QString text(Handle window) const = 0;
    // Presses a button and returns once the press has been handled.
    virtual bool press(Handle button) = 0;
    // Whether the window is one of the program's own dialogs or message boxes, which the person at
    // the computer answers; a page's box never is.
    virtual bool isProgramDialog(Handle /*window*/) const { return false; }
};
