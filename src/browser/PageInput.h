#pragma once

#include <QString>

// A field of a page that a person fills in, as the page-access layer reports it.
struct PageInput {
    QString id;
    QString name;
    // The input's type in lower case ("text", "password"...), or "textarea" / "select".
    QString type;

    // Whether the page-access lookups find it under this name (by id or by name).
    bool isCalled(const QString &key) const { return id == key || name == key; }
};
