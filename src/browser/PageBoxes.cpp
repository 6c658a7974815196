/*
 * Keeps one program-wide list of guarded pointers: a destroyed box turns null by itself and is
 * swept out at the next call.
 */
#include "browser/PageBoxes.h"

#include "browser/PageDialog.h"

#include <QPointer>

namespace {

QList<QPointer<PageDialog>> &boxes()
{
    static QList<QPointer<PageDialog>> list;
    return list;
}

} // namespace

void PageBoxes::opened(PageDialog *box)
{
    // Sweeping here too bounds the list even when nobody calls open().
    boxes().removeIf([](const QPointer<PageDialog> &open) { return open.isNull(); });
    boxes().append(box);
}

QList<PageDialog *> PageBoxes::open()
{
    boxes().removeIf([](const QPointer<PageDialog> &open) { return open.isNull(); });
    QList<PageDialog *> result;
    for (const QPointer<PageDialog> &box : std::as_const(boxes()))
        result << box.data();
    return result;
}
