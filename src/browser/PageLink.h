#pragma once

#include <QString>

// A link of a page as a person reads it: its text, or the name of its picture, and whether it
// only leads to a place on the same page.
struct PageLink {
    QString label;
    bool onPage = false;
};
