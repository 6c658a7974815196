#pragma once

#include "browser/WindowSystem.h"

class QWidget;

// The window-system layer over Qt's widgets. A widget's class is the value of its "windowClass"
// property when it has one, "Button" for a push button, and its Qt class name otherwise; its text
// is its button text, window title or label text.
class QtWindowSystem : public WindowSystem
{
public:
    static Handle handleOf(const QWidget *widget);
    // Marks a window as one of the program's own dialogs (see isProgramDialog).
    static void markProgramDialog(QWidget *window);

    QList<Handle> topLevelWindows() const override;
    Handle owner(Handle window) const override;
    Handle findChild(Handle parent, const QString &className, const QString &text) const override;
    QList<Handle> descendants(Handle parent) const override;
    QString className(Handle window) const override;
    QString text(Handle window) const override;
    bool press(Handle button) override;
    bool isProgramDialog(Handle window) const override;

private:
    // The live widget behind a handle, or nullptr once it has gone.
    static QWidget *widget(Handle window);
};
