#include "browser/WebPage.h"

#include "browser/PageBoxes.h"
#include "browser/PageHealthReports.h"
#include "browser/ProcessEndWatch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>

WebPage::WebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    // A new load brings a new render process with it.
    connect(this, &QWebEnginePage::loadStarted, this, [this] {
        ++m_generation;
        m_renderProcessGone = false;
        // A new document may raise its boxes again.
        m_boxesStopped = false;
        m_boxesInARow = 0;
    });
    connect(this, &QWebEnginePage::renderProcessTerminated, this, [this](RenderProcessTerminationStatus status, int) {
        ++m_generation;
        m_renderProcessGone = true;
        m_loadLimitTimer->stop();
        ++m_loadLimitRound;
        Q_EMIT PageHealthReports::instance().renderProcessEnded(this, status);
    });
    m_loadLimitTimer = new QTimer(this);
    m_loadLimitTimer->setSingleShot(true);
    connect(m_loadLimitTimer, &QTimer::timeout, this, &WebPage::loadLimitReached);
    connect(this, &QWebEnginePage::loadingChanged, this, &WebPage::followLoading);
}

void WebPage::followLoading(const QWebEngineLoadingInfo &info)
{
    ++m_loadLimitRound;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_loadingUrl = info.url();
        if (s_loadLimit.count() > 0)
            m_loadLimitTimer->start(s_loadLimit);
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_loadLimitTimer->stop();
        // The engine's own page for a failed load "succeeds" too.
        if (!info.isErrorPage())
            Q_EMIT PageHealthReports::instance().loadSucceeded(this);
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_loadLimitTimer->stop();
        if (const std::optional<LoadFailure::Cause> cause = LoadFailure::causeOf(info.errorDomain(), info.errorCode()))
            Q_EMIT PageHealthReports::instance().loadFailed(this, LoadFailure {*cause, info.url(), info.errorString()});
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_loadLimitTimer->stop();
        return;
    }
}

void WebPage::loadLimitReached()
{
    if (m_renderProcessGone || !isLoading())
        return;
    // While a box is open the engine answers no page and loads nothing: the box's time, not the
    // network's.
    if (engineHeldByBox()) {
        m_loadLimitTimer->start(s_loadLimit);
        return;
    }
    // Which document is there now? While the load's document has not come, the one before it
    // stays, loaded to its end ("complete"); once the new one has begun it is not complete before
    // its load ends. A page that does not answer at all has not got a new document either.
    const quint64 round = m_loadLimitRound;
    const QUrl url = m_loadingUrl;
    struct Look {
        bool done = false;
    };
    auto look = std::make_shared<Look>();
    QPointer<WebPage> self(this);
    const auto decide = [self, look, round, url](bool documentCame) {
        if (look->done || !self || self->m_loadLimitRound != round)
            return;
        look->done = true;
        if (documentCame)
            return;
        self->triggerAction(Stop);
        Q_EMIT PageHealthReports::instance().loadFailed(self,
            LoadFailure {LoadFailure::Cause::NoAnswer, url, QStringLiteral("%1秒").arg(s_loadLimit.count() / 1000)});
    };
    runJavaScript(
        QStringLiteral("document.readyState"), QWebEngineScript::ApplicationWorld, [decide](const QVariant &state) {
            // Also called, without a value, from the page's destructor: decide() checks the page.
            if (state.isValid())
                decide(state.toString() != QLatin1String("complete"));
        });
    QTimer::singleShot(1000, this, [decide] { decide(false); });
}

int WebPage::s_openBoxes = 0;

bool WebPage::engineHeldByBox()
{
    return s_openBoxes > 0;
}

QWidget *WebPage::dialogOwner() const
{
    if (m_dialogOwner)
        return m_dialogOwner;
    QWebEngineView *view = QWebEngineView::forPage(this);
    return view ? view->window() : nullptr;
}

void WebPage::closeOpenDialogs()
{
    const QList<QPointer<PageDialog>> open = m_openDialogs;
    for (const QPointer<PageDialog> &box : open) {
        if (box)
            box->reject();
    }
}

void WebPage::deleteAfterDialogs()
{
    m_deleteAfterDialogs = true;
    closeOpenDialogs();
}

QString WebPage::leavePageQuestion()
{
    // The engine words the question itself (pages may no longer choose the text) and translates
    // it in the page's context like its other texts.
    return QCoreApplication::translate(
        "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

void WebPage::triggerAction(WebAction action, bool checked)
{
    switch (action) {
    case Back:
    case Forward:
    case Reload:
    case ReloadAndBypassCache:
        closeOpenDialogs();
        break;
    default:
        break;
    }
    QWebEnginePage::triggerAction(action, checked);
}

QWebEnginePage *WebPage::createWindow(WebWindowType)
{
    return m_newWindowHandler ? m_newWindowHandler(this) : nullptr;
}

bool WebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    Q_EMIT beforeNavigate(url, isMainFrame);
    return true;
}

void WebPage::javaScriptAlert(const QUrl &, const QString &msg)
{
    ask(PageDialog::Kind::Alert, msg, QString(), nullptr);
}

bool WebPage::javaScriptConfirm(const QUrl &, const QString &msg)
{
    // The leave-page question reaches the page as a confirmation; only its text tells it apart. A
    // page's own confirmation with that very text gets the leave-page box instead of the ordinary
    // one, and the dismissal answers both with yes, so the page sees no difference.
    const PageDialog::Kind kind
        = msg == leavePageQuestion() ? PageDialog::Kind::LeavePage : PageDialog::Kind::Confirmation;
    return ask(kind, msg, QString(), nullptr);
}

bool WebPage::javaScriptPrompt(const QUrl &, const QString &msg, const QString &defaultValue, QString *result)
{
    return ask(PageDialog::Kind::Prompt, msg, defaultValue, result);
}

bool WebPage::boxesStopped()
{
    if (!m_boxesStopped) {
        // A box raised at once after the one before was answered continues the row; a pause ends it.
        const bool atOnce = m_sinceLastAnswer.isValid() && m_sinceLastAnswer.elapsed() < s_boxRepeatGap.count();
        m_boxesInARow = atOnce ? m_boxesInARow + 1 : 1;
        if (m_boxesInARow <= kBoxesInARow)
            return false;
        m_boxesStopped = true;
        Q_EMIT PageHealthReports::instance().boxesStopped(this, url());
    }
    // The box is not shown; the page gets the answer a box nobody can see gives. The leave-page
    // question lets the page go, so the program can still load another document over it.
    return true;
}

bool WebPage::ask(PageDialog::Kind kind, const QString &message, const QString &defaultText, QString *text)
{
    if (boxesStopped())
        return kind == PageDialog::Kind::LeavePage;
    // On the heap and guarded: the owner may go while the box is open and takes the box with it.
    QPointer<PageDialog> box = new PageDialog(kind, message, defaultText, dialogOwner());
    // The page's view may go while the box is open; this function then touches the page only
    // through this guard.
    QPointer<WebPage> self(this);
    m_openDialogs.append(box);
    PageBoxes::opened(box);
    // The engine would report a lost renderer only after the box: the system tells the box itself.
    auto *rendererEnd = new ProcessEndWatch(renderProcessPid(), box);
    connect(rendererEnd, &ProcessEndWatch::ended, box, &QDialog::reject);
    Q_EMIT dialogOpened(box);

    // The box runs inside one of the engine's own calls: until it closes, the engine does no work
    // for any page, so nothing may wait for a page's answer meanwhile. It is not modal: a box
    // blocking the main window would take its close box, its tool buttons and the tray away from
    // the person, and a page raising one box after another would keep them so for good. Its loop
    // ends when the box is answered or the program ends.
    ++s_openBoxes;
    bool yes = false;
    if (box) {
        QEventLoop loop;
        connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
        connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
        box->show();
        if (box->isVisible())
            loop.exec(QEventLoop::DialogExec);
        yes = box && box->result() == QDialog::Accepted && !box->isVisible();
    }
    --s_openBoxes;
    if (yes && text)
        *text = box->promptText();
    delete box.data();
    if (self) {
        self->m_sinceLastAnswer.start();
        self->m_openDialogs.removeIf([](const QPointer<PageDialog> &open) { return open.isNull(); });
        // Posted from within the engine's call: it is carried out once that call has returned.
        if (self->m_deleteAfterDialogs && !self->hasOpenDialogs())
            self->deleteLater();
    }
    return yes;
}
