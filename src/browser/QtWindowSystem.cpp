#include "browser/QtWindowSystem.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

WindowSystem::Handle QtWindowSystem::handleOf(const QWidget *widget)
{
    return reinterpret_cast<Handle>(widget);
}

namespace {

const char *const kProgramDialog = "programDialog";

} // namespace

void QtWindowSystem::markProgramDialog(QWidget *window)
{
    window->setProperty(kProgramDialog, true);
}

QWidget *QtWindowSystem::widget(Handle window)
{
    if (window == None)
        return nullptr;
    // Only widgets that still exist are ever dereferenced.
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget *w : all) {
        if (handleOf(w) == window)
            return w;
    }
    return nullptr;
}

QList<WindowSystem::Handle> QtWindowSystem::topLevelWindows() const
{
    QList<Handle> result;
    // A hidden window asks nobody anything: the program's own dialogs that live for the whole run
    // wait hidden between their uses and must never be answered.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w->isVisible())
            result << handleOf(w);
    }
    return result;
}

WindowSystem::Handle QtWindowSystem::owner(Handle window) const
{
    QWidget *w = widget(window);
    if (!w || !w->isWindow())
        return None;
    return handleOf(w->parentWidget());
}

bool QtWindowSystem::isProgramDialog(Handle window) const
{
    QWidget *w = widget(window);
    return w && w->property(kProgramDialog).toBool();
}
