#pragma once

#include "browser/PageDialog.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QWebEnginePage>

#include <chrono>
#include <functional>

class QTimer;
class QWidget;
class QWebEngineLoadingInfo;

// The page of one tab. New-window requests go to the owner's handler, which builds the page that
// receives the new window; navigation requests are reported and always accepted.
//
// The page's alerts, confirmations, prompts and the leave-page question are shown as modal
// PageDialogs owned by the dialog owner, where the dialog dismissal answers them. The engine shows
// them from inside one of its own calls and runs none of its work until the box is closed: no load
// starts and no lost renderer is reported meanwhile. A box therefore watches for itself what ends
// its document, and answers "no" at once when the program asks the page for another document
// (WebView::load, triggerAction), when the render process ends, or when the page is closed.
// A page with an open box is closed through its view, never with delete: it goes once the
// engine's call has returned.
//
// A document that raises box after box, each at once after the one before was answered, gets
// no more boxes once kBoxesInARow have come so: its alerts return at once, its confirmations and
// prompts get "no", its leave-page question lets it go. PageHealthReports hears of it once; the
// next document of the page may raise boxes again.
class WebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    using NewWindowHandler = std::function<QWebEnginePage *(WebPage *requester)>;

    explicit WebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    void setNewWindowHandler(NewWindowHandler handler) { m_newWindowHandler = std::move(handler); }

    // The window that owns the page's boxes: the main window. Without one, the window that shows
    // the page owns them.
    void setDialogOwner(QWidget *owner) { m_dialogOwner = owner; }
    QWidget *dialogOwner() const;

    // Bumped whenever the page starts a new load, loses its render process or is told to stop
    // being used; the page-access layer compares it before and after each wait.
    quint64 generation() const { return m_generation; }
    // From the loss of the render process until the next load starts. Nothing runs in the page
    // meanwhile: a script sent to it is never answered, so the page-access layer must not wait.
    bool isRenderProcessGone() const { return m_renderProcessGone; }

    bool hasOpenDialogs() const { return !m_openDialogs.isEmpty(); }

    // Answers every open box of the page with "no".
    void closeOpenDialogs();
    // For a page whose view goes while a box is open: answers the boxes "no" and destroys the
    // page once the engine's calls that show them have returned.
    void deleteAfterDialogs();

    // The text with which the engine asks, through javaScriptConfirm, whether to leave the page.
    static QString leavePageQuestion();
    // True while a page's box is open: the engine then answers no page until it closes.
    static bool engineHeldByBox();

    // How many boxes may come in a row, each within boxRepeatGap() of the answer to the one
    // before, before the document's boxes are stopped. The gap is the engine's time from one of a
    // script's boxes to its next, not a wait: it is the same in every table of timings.
    static constexpr int kBoxesInARow = 5;
    // The gap, from the program's timing table (the composition root sets it).
    static void setBoxRepeatGap(std::chrono::milliseconds gap) { s_boxRepeatGap = gap; }
    static std::chrono::milliseconds boxRepeatGap() { return s_boxRepeatGap; }
    // True once the document's boxes are stopped.
    bool areBoxesStopped() const { return m_boxesStopped; }

    // Longest time a load of the main document may go without its document before it is stopped
    // and reported failed (LoadFailure::NoAnswer): a network that takes connections and answers
    // nothing. A document that has begun to come is never cut off. The engine's and the network's
    // time, from the program's timing table (the composition root sets it); 0: no limit.
    static void setLoadLimit(std::chrono::milliseconds limit) { s_loadLimit = limit; }
    static std::chrono::milliseconds loadLimit() { return s_loadLimit; }

    // Back, forward and reload ask for another document: open boxes are answered "no" first.
    void triggerAction(WebAction action, bool checked = false) override;

Q_SIGNALS:
    void beforeNavigate(const QUrl &url, bool isMainFrame);
    // A box of the page is about to be shown; the page waits until it is closed.
    void dialogOpened(PageDialog *box);

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override { }
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(
        const QUrl &securityOrigin, const QString &msg, const QString &defaultValue, QString *result) override;

private:
    // Shows a box and waits for its answer; true for yes. A prompt's answer goes to text.
    bool ask(PageDialog::Kind kind, const QString &message, const QString &defaultText, QString *text);
    // Counts the box about to be raised into its row; true when the document gets no more boxes.
    bool boxesStopped();
    void followLoading(const QWebEngineLoadingInfo &info);
    // The load limit has passed: a load whose document has not come is stopped and told failed.
    void loadLimitReached();

    NewWindowHandler m_newWindowHandler;
    quint64 m_generation = 0;
    bool m_renderProcessGone = false;
    static int s_openBoxes;
    QPointer<QWidget> m_dialogOwner;
    QList<QPointer<PageDialog>> m_openDialogs;
    bool m_deleteAfterDialogs = false;
    QElapsedTimer m_sinceLastAnswer;
    int m_boxesInARow = 0;
    static inline std::chrono::milliseconds s_boxRepeatGap {1000};
    bool m_boxesStopped = false;
    static inline std::chrono::milliseconds s_loadLimit {20000};
    QTimer *m_loadLimitTimer = nullptr;
    QUrl m_loadingUrl;
    quint64 m_loadLimitRound = 0; // bumped by every load that starts or ends
};
