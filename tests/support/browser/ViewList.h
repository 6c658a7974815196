#pragma once

#include "browser/TabHost.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QWebEngineProfile;

// A plain list of browsers standing in for the main window's tab set.
class ViewList : public TabHost
{
public:
    explicit ViewList(QWebEngineProfile *profile);
    ~ViewList() override;

    WebView *add();
    void remove(int i);

    int pageCount() const override;
    WebView *tabView(int i) const override;

private:
    QWebEngineProfile *m_profile;
    std::vector<std::unique_ptr<WebView>> m_views;
};

// Starts a load with start() and waits until the view reports it finished successfully.
bool loadAndWait(WebView *view, const std::function<void()> &start);
bool load(WebView *view, const QUrl &url);
