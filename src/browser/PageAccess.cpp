/*
 * Turns each question about a page into a script call built by PageScripts, sends it through run()
 * and converts the reply into a C++ value. Operations given a tab index read the tab's page and
 * generation afresh on each call, while document and element handles bring the page, generation
 * and tokens stored when they were taken. That stored generation goes with each round trip, which
 * ties a handle to one load of its page. FollowedElementText() is the exception to the pattern: it
 * asks a watch first and makes a round trip only when the watch has nothing to go by.
 */
#include "browser/PageAccess.h"

#include "base/TextRules.h"
#include "base/Timings.h"
#include "browser/PageElementWatch.h"
#include "browser/PageError.h"
#include "browser/PageLeftError.h"
#include "browser/PageRoundTrip.h"
#include "browser/PageScripts.h"
#include "browser/TabHost.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"

#include <QJsonArray>

// none keeps "nothing was found" apart from a value that happens to be empty; when it is set,
// value is left invalid and converts to an empty string, 0 or an empty list.
struct PageAccess::Reply {
    bool none = false;
    QVariant value;
};

// Both arguments are kept as references and must outlive this object; a changed pageScriptLimit
// counts from the next call on.
PageAccess::PageAccess(TabHost &tabs, const Timings &timings)
    : m_tabs(tabs)
    , m_timings(timings)
{
}

PageAccess::Reply PageAccess::run(WebPage *page, quint64 generation, const QString &call) const
{
    QVariantList answer = PageRoundTrip::run(page, generation, call, m_timings.pageScriptLimit).toList();
    // The bare call goes first, so a document that already has the prelude is not sent it again.
    // The second attempt is given the full limit once more, so one operation can wait longer than
    // pageScriptLimit.
    if (!answer.isEmpty() && answer.constFirst().toInt() == PageScripts::NoPrelude) {
        answer = PageRoundTrip::run(page, generation, PageScripts::callWithPrelude(call), m_timings.pageScriptLimit)
                     .toList();
    }
    // Tested after the second attempt and before constFirst(), which must not be called on an
    // empty list.
    if (answer.isEmpty())
        throw PageError(QStringLiteral("the page gave no answer"));
    switch (answer.constFirst().toInt()) {
    case PageScripts::Ok:
        return {false, answer.value(1)};
    case PageScripts::None:
        return {true, {}};
    case PageScripts::Failed:
        throw PageError(answer.value(1).toString());
    // A second NoPrelude ends here too, so the prelude is sent at most once per call and the two
    // sides cannot loop.
    default:
        throw PageError(QStringLiteral("the page gave an unexpected answer"));
    }
}

WebView *PageAccess::tabView(int i) const
{
    // The index is checked before the host is asked; an index out of range and a tab without a
    // view raise the same error.
    WebView *view = i >= 0 && i < m_tabs.pageCount() ? m_tabs.tabView(i) : nullptr;
    if (!view)
        throw PageError(u"there is no tab page " % QString::number(i));
    return view;
}

void PageAccess::checkUsable(const PageDocument &doc) const
{
    // Catches only the null handle. Whether the handle is stale is left to the round trip, which
    // receives its generation.
    if (doc.isNull())
        throw PageError(QStringLiteral("no document"));
}

QJsonArray PageAccess::address(const PageDocument &doc)
{
    // The order is fixed: top document, frame, then the document itself. For a tab's own document
    // the first and last entries are the same token.
    return {doc.m_topToken, doc.m_frameId, doc.m_token};
}

QJsonArray PageAccess::address(const PageElementRef &el)
{
    QJsonArray a = address(el.m_document);
    a.append(el.m_id);
    return a;
}

QJsonArray PageAccess::frameAddress(const PageBrowser &browser)
{
    // Leaves out the document's token, so it names the frame whatever it holds now; Document()
    // uses it to obtain that token.
    return {browser.m_topToken, browser.m_frameId};
}

PageBrowser PageAccess::TabBrowser(int i) const
{
    PageBrowser browser;
    browser.m_set = true;
    // Only the view is stored, not its page or generation, so this handle can be used again after
    // a new load and Document() then takes what the tab holds at that moment.
    browser.m_view = tabView(i);
    return browser;
}

PageDocument PageAccess::TabDocument(int i) const
{
    return Document(TabBrowser(i));
}

bool PageAccess::TabStillShows(int i, const PageDocument &doc) const
{
    const WebView *view = i >= 0 && i < m_tabs.pageCount() ? m_tabs.tabView(i) : nullptr;
    // Page and generation must both match: the tab may have been given another page, or the same
    // page may have moved on to a new load. Frame documents are refused because the question is
    // about the top document.
    return view && !doc.isNull() && !doc.isFrameDocument() && doc.m_page == view->webPage()
        && doc.m_generation == view->webPage()->generation();
}

PageBrowser PageAccess::FrameBrowser(int i, int n) const
{
    // Stands outside the try block, so that a missing tab page still raises instead of reading as
    // a missing frame.
    WebView *view = tabView(i);
    if (!view->hasDocument() || n < 0)
        return {};
    WebPage *page = view->webPage();
    // Read before the round trip, because events run during the wait; the handle must carry the
    // generation the question was asked under, not a later one.
    const quint64 generation = page->generation();
    // Whatever goes wrong past the tab itself means "no such frame" to the caller.
    try {
        const Reply reply = run(page, generation, PageScripts::frameBrowser(n));
        const QVariantList frame = reply.value.toList();
        if (reply.none || frame.size() != 2)
            return {};
        PageBrowser browser;
        browser.m_page = page;
        browser.m_generation = generation;
        browser.m_topToken = frame.at(0).toString();
        browser.m_frameId = frame.at(1).toInt();
        // toInt() gives 0 for an id that is not a number, so such an answer ends as no frame, as
        // an empty token does.
        browser.m_set = !browser.m_topToken.isEmpty() && browser.m_frameId > 0;
        return browser.m_set ? browser : PageBrowser();
    } catch (const PageError &) {
        return {};
    }
}

PageDocument PageAccess::Document(const PageBrowser &browser) const
{
    if (browser.isNull())
        throw PageError(QStringLiteral("no browser"));

    PageDocument doc;
    if (!browser.isFrame()) {
        WebView *view = browser.m_view;
        if (!view)
            throw PageError(QStringLiteral("the tab's browser is gone"));
        if (!view->hasDocument())
            return {};
        doc.m_page = view->webPage();
        doc.m_generation = doc.m_page->generation();
        doc.m_token = run(doc.m_page, doc.m_generation, PageScripts::tabDocument()).value.toString();
        doc.m_topToken = doc.m_token;
    } else {
        // A frame keeps the generation its browser was taken under. Reading the current one here
        // would make a handle from before a load look fresh.
        doc.m_page = browser.m_page;
        doc.m_generation = browser.m_generation;
        doc.m_topToken = browser.m_topToken;
        doc.m_frameId = browser.m_frameId;
        doc.m_token = run(browser.m_page, browser.m_generation, PageScripts::frameDocument(frameAddress(browser)))
                          .value.toString();
    }
    // A None reply ends here as well, since its invalid value reads as an empty token; no document
    // handle leaves this method without one.
    if (doc.m_token.isEmpty())
        throw PageError(QStringLiteral("the page gave no document token"));
    return doc;
}

QString PageAccess::LocationURL(const PageBrowser &browser) const
{
    if (browser.isNull())
        throw PageError(QStringLiteral("no browser"));
    if (!browser.isFrame()) {
        if (!browser.m_view)
            throw PageError(QStringLiteral("the tab's browser is gone"));
        // A tab's address is taken from the view, while a frame's has to be asked of the page
        // below, with a wait.
        return browser.m_view->locationUrl();
    }
    return run(browser.m_page, browser.m_generation, PageScripts::frameUrl(frameAddress(browser))).value.toString();
}

PageAccess::Reply PageAccess::runOnElement(const PageElementRef &el, const QString &call) const
{
    if (el.isNull())
        throw PageError(QStringLiteral("no element"));
    return run(el.m_document.m_page, el.m_document.m_generation, call);
}

// The element a lookup found, or none.
PageElementRef PageAccess::elementFrom(const PageDocument &doc, const Reply &reply)
{
    PageElementRef el;
    if (!reply.none) {
        // The document is copied in, so the element alone is enough to address it later and goes
        // stale together with its document.
        el.m_document = doc;
        el.m_id = reply.value.toInt();
    }
    return el;
}

PageElementRef PageAccess::PageElement(const PageDocument &doc, const QString &name) const
{
    checkUsable(doc);
    return elementFrom(doc, run(doc.m_page, doc.m_generation, PageScripts::element(address(doc), name)));
}

QString PageAccess::ElementText(const PageElementRef &el) const
{
    return runOnElement(el, PageScripts::elementText(address(el))).value.toString();
}

std::optional<QString> PageAccess::TabElementText(int i, const QString &name) const
{
    WebView *view = tabView(i);
    if (!view->hasDocument())
        return std::nullopt;
    WebPage *page = view->webPage();
    const Reply reply = run(page, page->generation(), PageScripts::tabElementText(name));
    // Kept apart from an empty text, which is returned as an empty string.
    if (reply.none)
        return std::nullopt;
    return reply.value.toString();
}

std::optional<QString> PageAccess::FollowedElementText(int i, const QString &name) const
{
    WebView *view = tabView(i);
    if (!view->hasDocument())
        return std::nullopt;
    WebPage *page = view->webPage();
    // The watch can answer below without a round trip, which would not notice a lost process or a
    // held engine, so both are tested first.
    if (page->isRenderProcessGone())
        throw PageError(QStringLiteral("the page has lost its render process and not loaded again since"));
    if (WebPage::engineHeldByBox())
        throw PageError(QStringLiteral("a page's box holds the engine"));
    PageElementWatch &watch = PageElementWatch::of(page, name);
    // While the page is still loading, the watch's present text is returned as it stands and no
    // read is made.
    if (watch.toldSinceLoad() || !view->isComplete())
        return watch.text();
    // Marks the state before the wait. If it is 4 here and 5 after the read, the document told
    // something meanwhile, and the text just read is dropped.
    const quint64 before = watch.serial();
    std::optional<QString> text;
    try {
        text = TabElementText(i, name);
    } catch (const PageError &) {
        // Read once, whatever came of it: the next load brings the next chance.
        if (watch.serial() == before)
            watch.learn(std::nullopt);
        // This call still fails for its caller; the none learned above is for the calls after it.
        throw;
    }
    // The document may have told meanwhile; that is the later word.
    if (watch.serial() == before)
        watch.learn(text);
    return watch.text();
}

QString PageAccess::ElementDisplay(const PageElementRef &el) const
{
    return runOnElement(el, PageScripts::elementDisplay(address(el))).value.toString();
}

void PageAccess::ClickElement(const PageElementRef &el) const
{
    // Other errors pass through, so a normal return means that the page confirmed the click or
    // left because of it.
    try {
        runOnElement(el, PageScripts::clickElement(address(el)));
    } catch (const PageLeftError &) {
        // A link or a submit button whose page leaves before the answer comes back: the click
        // is done, and the caller takes the new document after its own wait.
    }
}

void PageAccess::SetInputValue(const PageElementRef &el, const QString &text) const
{
    runOnElement(el, PageScripts::setInputValue(address(el), text));
}

QString PageAccess::DocumentURL(const PageDocument &doc) const
{
    checkUsable(doc);
    return run(doc.m_page, doc.m_generation, PageScripts::documentUrl(address(doc))).value.toString();
}

QString PageAccess::BodyText(const PageDocument &doc) const
{
    checkUsable(doc);
    return run(doc.m_page, doc.m_generation, PageScripts::bodyText(address(doc))).value.toString();
}

QList<PageInput> PageAccess::LoginFormInputs(const PageDocument &doc, const QStringList &keys) const
{
    checkUsable(doc);
    QList<PageInput> inputs;
    const QVariantList found
        = run(doc.m_page, doc.m_generation, PageScripts::loginFormInputs(address(doc), keys)).value.toList();
    for (const QVariant &entry : found) {
        const QVariantList parts = entry.toList();
        // One malformed entry fails the whole call, so no caller works with a form that lacks a
        // field.
        if (parts.size() != 3)
            throw PageError(QStringLiteral("the page gave an unexpected list of inputs"));
        inputs.append({parts.at(0).toString(), parts.at(1).toString(), parts.at(2).toString()});
    }
    return inputs;
}

int PageAccess::LinkCount(const PageDocument &doc) const
{
    checkUsable(doc);
    return run(doc.m_page, doc.m_generation, PageScripts::linkCount(address(doc))).value.toInt();
}

QList<PageLink> PageAccess::LinkLabels(const PageDocument &doc) const
{
    checkUsable(doc);
    QList<PageLink> links;
    const QVariantList found = run(doc.m_page, doc.m_generation, PageScripts::linkLabels(address(doc))).value.toList();
    for (const QVariant &entry : found) {
        const QVariantList fields = entry.toList();
        if (fields.size() == 2)
            links.append({fields[0].toString(), fields[1].toBool()});
    }
    return links;
}

PageElementRef PageAccess::LinkAt(const PageDocument &doc, int k) const
{
    checkUsable(doc);
    // k is passed on unchecked; a None reply becomes a null element.
    return elementFrom(doc, run(doc.m_page, doc.m_generation, PageScripts::linkAt(address(doc), k)));
}

std::optional<QString> PageAccess::TableCellText(int i, int t, int r, int c) const
{
    WebView *view = tabView(i);
    if (!view->hasDocument())
        return std::nullopt;
    WebPage *page = view->webPage();
    const Reply reply = run(page, page->generation(), PageScripts::tableCellText(t, r, c));
    if (reply.none)
        return std::nullopt;
    return trimControl(reply.value.toString());
}

QList<QList<std::optional<QString>>> PageAccess::TableCellTexts(
    int i, int t, int first, int count, const QList<int> &columns) const
{
    WebView *view = tabView(i);
    QList<QList<std::optional<QString>>> rows;
    if (!view->hasDocument())
        return rows;
    WebPage *page = view->webPage();
    // A None reply converts to an empty list, so it gives no rows.
    const QVariantList found
        = run(page, page->generation(), PageScripts::tableCellTexts(t, first, count, columns)).value.toList();
    rows.reserve(found.size());
    for (const QVariant &entry : found) {
        QList<std::optional<QString>> cells;
        for (const QVariant &cell : entry.toList()) {
            // The type separates an empty cell from a missing one: a string, even an empty one,
            // stays a text, and anything else becomes nullopt. The entry keeps its place, so "a"
            // followed by a null gives "a" and nullopt, still matching the columns asked for.
            if (cell.typeId() == QMetaType::QString)
                cells.append(trimControl(cell.toString()));
            else
                cells.append(std::nullopt);
        }
        rows.append(cells);
    }
    return rows;
}

QStringList PageAccess::LinkTexts(const PageDocument &doc) const
{
    checkUsable(doc);
    QStringList texts;
    const QVariantList found = run(doc.m_page, doc.m_generation, PageScripts::linkTexts(address(doc))).value.toList();
    for (const QVariant &text : found)
        texts.append(text.toString());
    return texts;
}

int PageAccess::TableRowCount(int i, int t) const
{
    WebView *view = tabView(i);
    if (!view->hasDocument())
        return 0;
    WebPage *page = view->webPage();
    // A None reply has no value and converts to 0, the same result as for a tab without a
    // document.
    return run(page, page->generation(), PageScripts::tableRowCount(t)).value.toInt();
}
