#pragma once

#include <QWebEngineView>

class WebPage;
class QWebEngineProfile;

// The browser of one tab page. It tracks whether its last load has finished, which the rest of
// the program reads as "the document is complete".
class WebView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit WebView(QWebEngineProfile *profile, QWidget *parent = nullptr);
    ~WebView() override;

    WebPage *webPage() const { return m_page; }

    // True once the last load started has finished, successfully or not.
    bool isComplete() const { return m_loadsStarted > 0 && !m_loading; }
    // False until the view has been asked to show anything: it holds no document yet.
    bool hasDocument() const { return m_loadsStarted > 0; }

    // Address and title of the page shown, as text.
    QString locationUrl() const;
    QString locationName() const;

    // Loads url in the page. A box the page has open belongs to the document that goes and is
    // answered "no" first; the engine would start the load only once the box was closed.
    void load(const QUrl &url);
    // Shows the engine's own empty page.
    void goHome();

protected:
    void hideEvent(QHideEvent *event) override;

Q_SIGNALS:
    // The last load of this view finished (the document is complete).
    void documentComplete(WebView *view);

private:
    WebPage *m_page;
    int m_loadsStarted = 0;
    bool m_loading = false;
};
