/*
 * Owns real browser views in a vector and loads pages in them; removing an entry destroys its view
 * and moves later ones down an index.
 */
#include "ViewList.h"

#include "browser/WebView.h"

#include <QSignalSpy>

ViewList::ViewList(QWebEngineProfile *profile)
    : m_profile(profile)
{
}

ViewList::~ViewList() = default;

WebView *ViewList::add()
{
    m_views.push_back(std::make_unique<WebView>(m_profile));
    m_views.back()->resize(1000, 700);
    return m_views.back().get();
}

void ViewList::remove(int i)
{
    // Unlike tabView, this needs i to be a valid index.
    m_views.erase(m_views.begin() + i);
}

int ViewList::pageCount() const
{
    return int(m_views.size());
}

WebView *ViewList::tabView(int i) const
{
    return i >= 0 && i < pageCount() ? m_views[size_t(i)].get() : nullptr;
}

bool loadAndWait(WebView *view, const std::function<void()> &start)
{
    // The spy is connected before start() so that it covers the whole load.
    QSignalSpy finished(view->page(), &QWebEnginePage::loadFinished);
    start();
    return finished.wait(30000) && finished.constFirst().constFirst().toBool();
}

bool load(WebView *view, const QUrl &url)
{
    return loadAndWait(view, [&] { view->load(url); });
}
