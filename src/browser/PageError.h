#pragma once

#include <QString>

#include <stdexcept>

// The one failure of the page-access layer: an operation applied to none, to an object of the
// wrong kind or to a stale handle, or a page that did not answer. Automation steps catch it and
// abandon the step; the reason is for developers, never shown to users.
class PageError : public std::runtime_error
{
public:
    explicit PageError(const QString &reason)
        : std::runtime_error(reason.toStdString())
    {
    }

    QString reason() const { return QString::fromStdString(what()); }
};
