#pragma once

#include "browser/PageDocument.h"

// An element of a document, or none. It carries its document's handle and its id in that
// document's registry, so it goes stale with the document; an element that has been taken out of
// its document is an error to use as well.
class PageElementRef
{
public:
    PageElementRef() = default;

    bool isNull() const { return m_id == 0; }
    explicit operator bool() const { return !isNull(); }

    const PageDocument &document() const { return m_document; }

    // The registry hands out one id per element, so two lookups of the same element compare equal.
    friend bool operator==(const PageElementRef &a, const PageElementRef &b)
    {
        return a.m_id == b.m_id && a.m_document == b.m_document;
    }

private:
    friend class PageAccess;

    PageDocument m_document;
    int m_id = 0;
};
