#pragma once

#include <QString>

// The frame every page of the platform shares: document head, the blue header bar with the
// college's name, the navigation row and the footer.
class SimLayout
{
public:
    struct Page {
        QString title;
        QString body;
        QString userName;      // shown in the header bar when someone is logged in
        bool navigation = true;
        bool logoutLink = true;        // the header's 退出 beside the name of who is logged in
        QString bodyClass;
        QString head;          // extra elements for <head>
        // When set, the whole body is one form posting here (as on many platforms built from
        // server-side forms); the page's own parts then hold no <form> of their own.
        QString pageFormAction;
    };

    static QString render(const Page &page);
    static QString escape(const QString &text) { return text.toHtmlEscaped(); }
    static QString siteName();
};
