#pragma once

class WebView;

// Whatever holds the browser tabs: the main window's tab set in the program, a plain list of views
// in tests. Index 0 is the first tab page.
class TabHost
{
public:
    virtual ~TabHost() = default;
    virtual int pageCount() const = 0;
    // The browser of tab page i, or nullptr when there is no such page.
    virtual WebView *tabView(int i) const = 0;
};
