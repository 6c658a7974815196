#pragma once

#include "browser/WindowSystem.h"

class QWidget;

// The window-system layer over Qt's widgets: top-level widgets, their parents as owners, and a mark
// on the program's own dialogs.
class QtWindowSystem : public WindowSystem
{
public:
    static Handle handleOf(const QWidget *widget);
    // Marks a window as one of the program's own dialogs (see isProgramDialog).
    static void markProgramDialog(QWidget *window);

    QList<Handle> topLevelWindows() const override;
    Handle owner(Handle window) const override;
    bool isProgramDialog(Handle window) const override;

private:
    // The live widget behind a handle, or nullptr once it has gone.
    static QWidget *widget(Handle window);
};
