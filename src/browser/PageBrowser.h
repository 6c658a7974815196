#pragma once

#include <QPointer>
#include <QString>

// Complete type needed: handles compare and copy their QPointer<WebPage>.
#include "browser/WebPage.h"
#include "browser/WebView.h"

// The browser of a tab page, or the browser of a frame inside the tab's top document, or none.
// A tab browser lives as long as its view; a frame browser belongs to the top document it was
// found in (it survives navigations of the frame itself, like the frame element does).
class PageBrowser
{
public:
    PageBrowser() = default;

    bool isNull() const { return !m_set; }
    explicit operator bool() const { return m_set; }

    bool isFrame() const { return m_frameId != 0; }
    // The tab's view for a tab browser; nullptr for a frame browser or once the view is gone.
    WebView *view() const { return m_view; }

private:
    friend class PageAccess;

    bool m_set = false;
    QPointer<WebView> m_view;  // tab browsers
    QPointer<WebPage> m_page;  // frame browsers: the tab's page
    quint64 m_generation = 0;  // frame browsers: the load of the top document
    QString m_topToken;        // frame browsers: registry token of the top document
    int m_frameId = 0;         // frame browsers: id of the frame element in the top registry
};
