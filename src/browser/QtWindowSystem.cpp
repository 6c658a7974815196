#include "browser/QtWindowSystem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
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

WindowSystem::Handle QtWindowSystem::findChild(Handle parent, const QString &className, const QString &text) const
{
    QWidget *p = widget(parent);
    if (!p)
        return None;
    const QList<QWidget *> children = p->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isWindow())
            continue;
        const Handle h = handleOf(child);
        if (this->className(h) == className && this->text(h) == text)
            return h;
    }
    return None;
}

QList<WindowSystem::Handle> QtWindowSystem::descendants(Handle parent) const
{
    QList<Handle> result;
    QWidget *p = widget(parent);
    if (!p)
        return result;
    QList<QWidget *> level = p->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    while (!level.isEmpty()) {
        QList<QWidget *> next;
        for (QWidget *child : std::as_const(level)) {
            if (child->isWindow())
                continue;
            result << handleOf(child);
            next << child->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        }
        level = next;
    }
    return result;
}

QString QtWindowSystem::className(Handle window) const
{
    QWidget *w = widget(window);
    if (!w)
        return {};
    const QVariant declared = w->property("windowClass");
    if (declared.isValid())
        return declared.toString();
    if (qobject_cast<QPushButton *>(w))
        return QStringLiteral("Button");
    return QString::fromLatin1(w->metaObject()->className());
}

QString QtWindowSystem::text(Handle window) const
{
    QWidget *w = widget(window);
    if (!w)
        return {};
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    return w->windowTitle();
}

bool QtWindowSystem::press(Handle button)
{
    auto *b = qobject_cast<QAbstractButton *>(widget(button));
    if (!b || !b->isEnabled())
        return false;
    b->click();
    return true;
}

bool QtWindowSystem::isProgramDialog(Handle window) const
{
    QWidget *w = widget(window);
    return w && w->property(kProgramDialog).toBool();
}
