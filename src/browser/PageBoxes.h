#pragma once

#include <QList>

class PageDialog;

// The boxes the pages have open, of every page, in the order they opened: where the dialog
// dismissal finds them. A box leaves the list when it is destroyed.
class PageBoxes
{
public:
    static void opened(PageDialog *box);
    static QList<PageDialog *> open();
};
