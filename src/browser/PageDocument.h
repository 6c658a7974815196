#pragma once

#include <QPointer>
#include <QString>

// Complete type needed: handles compare and copy their QPointer<WebPage>.
#include "browser/WebPage.h"

// A document of a tab page or of a frame inside it, or none. The handle names the page, the load
// it was taken in and the random token of the document's registry; once that document has gone
// (new load, frame navigation, lost render process, closed page) the handle is stale and every
// operation on it raises PageError.
class PageDocument
{
public:
    PageDocument() = default;

    bool isNull() const { return m_token.isEmpty(); }
    explicit operator bool() const { return !isNull(); }

    bool isFrameDocument() const { return m_frameId != 0; }
    WebPage *page() const { return m_page; }

    friend bool operator==(const PageDocument &a, const PageDocument &b)
    {
        return a.m_page == b.m_page && a.m_frameId == b.m_frameId && a.m_token == b.m_token;
    }

private:
    friend class PageAccess;

    QPointer<WebPage> m_page;
    quint64 m_generation = 0;
    QString m_topToken;  // registry token of the tab's top document
    int m_frameId = 0;   // id of the frame element in the top document's registry; 0 = top document
    QString m_token;     // registry token of this document (equals m_topToken for a top document)
};
