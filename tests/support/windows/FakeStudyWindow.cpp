/*
 * Stands in for the study and login windows by keeping their state in plain members while its
 * pages are real browser views. Page commands go through tabView, so an index without a view does
 * nothing. Login progress is announced through m_loginEvents, after the matching state is set.
 */
#include "FakeStudyWindow.h"

#include "browser/WebView.h"

#include <QUrl>

FakeStudyWindow::FakeStudyWindow(QWebEngineProfile *profile)
    : m_views(profile)
{
    WebView *first = m_views.add();
    // m_loginEvents is the context and is declared after m_views, so it is destroyed first and
    // this handler cannot run while the views are torn down.
    QObject::connect(first, &WebView::documentComplete, &m_loginEvents, [this] {
        m_navigationDone = true;
        getcurruser();
        Q_EMIT m_loginEvents.navigationDone();
    });
}

int FakeStudyWindow::pageCount() const
{
    return m_views.pageCount();
}

WebView *FakeStudyWindow::tabView(int i) const
{
    return m_views.tabView(i);
}

void FakeStudyWindow::closeSecondPage()
{
    if (m_views.pageCount() > 1)
        m_views.remove(1);
    m_activePage = 0;
}

void FakeStudyWindow::setActivePage(int i)
{
    if (i >= 0 && i < m_views.pageCount())
        m_activePage = i;
}

void FakeStudyWindow::reloadPage(int i)
{
    if (WebView *view = tabView(i))
        view->reload();
}

void FakeStudyWindow::navigatePage(int i, const QString &address)
{
    if (WebView *view = tabView(i))
        view->load(QUrl::fromUserInput(address));
}

QString FakeStudyWindow::pageLocation(int i) const
{
    WebView *view = tabView(i);
    return view ? view->locationUrl() : QString();
}

void FakeStudyWindow::setStatusText(const QString &text)
{
    m_status = text;
    m_statusHistory << text;
}

void FakeStudyWindow::stopPage(int i)
{
    // Counted even when page i has no view.
    ++m_stops;
    if (WebView *view = tabView(i))
        view->stop();
}

bool FakeStudyWindow::getcurruser()
{
    ++m_userReads;
    return false;
}

void FakeStudyWindow::startClosing()
{
    // Set before the signal, so a handler that asks isClosing() gets true.
    m_closing = true;
    Q_EMIT m_loginEvents.closing();
}
