#pragma once

#include "browser/PageBrowser.h"
#include "browser/PageDocument.h"
#include "browser/PageElementRef.h"
#include "browser/PageInput.h"
#include "browser/PageLink.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QJsonArray;
class TabHost;
struct Timings;

// The synchronous operations through which all automation reads, fills and clicks the pages of the
// browser tabs. Indexes of tabs, frames, tables, rows, cells and links count from 0.
//
// Lookups (TabDocument, FrameBrowser, Document, PageElement, LinkAt, TableCellText) give none when
// what they look for is not there. Everything applied to none, to an object of the wrong kind or to
// a stale handle raises PageError, and so does a page that does not answer within
// Timings::pageScriptLimit or goes away during the wait, and, at once, a page that has lost its
// render process and not loaded again since. Each operation is one round trip to the page and
// waits in a local event loop: timers and browser events run meanwhile, so a caller takes its
// handles again after any wait.
class PageAccess
{
public:
    PageAccess(TabHost &tabs, const Timings &timings);

    // The browser of tab page i; PageError when there is no such page.
    PageBrowser TabBrowser(int i) const;
    // Document(TabBrowser(i)).
    PageDocument TabDocument(int i) const;
    // The n-th frame or iframe element of tab i's top document, in document order. None when there
    // is no document, no such frame, its document cannot be reached from the top page (another
    // origin) or anything on the way fails; raises only when tab page i does not exist.
    PageBrowser FrameBrowser(int i, int n) const;

    // True when tab page i still holds the page doc was taken from and no load has started nor
    // render process ended there since: it can show no other top document. Known without a round
    // trip; false for none.
    bool TabStillShows(int i, const PageDocument &doc) const;

    // The HTML document a browser shows. None when a tab's browser has not been given anything to
    // show yet; PageError when it shows a document of another kind (plain text, XML, an image...),
    // and, for a frame browser, when the frame's document can no longer be reached.
    PageDocument Document(const PageBrowser &browser) const;
    // The address the browser shows, as text.
    QString LocationURL(const PageBrowser &browser) const;

    // The first element in document order whose id or name equals name; none when there is none.
    PageElementRef PageElement(const PageDocument &doc, const QString &name) const;
    // innerText, untrimmed.
    QString ElementText(const PageElementRef &el) const;
    // ElementText(PageElement(TabDocument(i), name)) in one round trip, for what is read again and
    // again; nothing when the tab's document has no such element (or the tab has no document yet).
    std::optional<QString> TabElementText(int i, const QString &name) const;
    // What TabElementText would give, as tab i's top document has told it by itself
    // (PageElementWatch), for what is followed all the time: no round trip while the document has
    // told anything since its load started. A document that has finished loading and told nothing
    // (one the watch's script does not run in) is read once, and what it gave stands until its
    // page loads again. The first call for a page starts following there. PageError at once for a
    // page that has lost its render process or while a page's box holds the engine.
    std::optional<QString> FollowedElementText(int i, const QString &name) const;
    // The element's inline style.display.
    QString ElementDisplay(const PageElementRef &el) const;
    // el.click(), run from the application world: links with a target open new windows. A click
    // after which its own page starts loading another document (a link, a submit button) has
    // gone through, whether or not the page answered before it left.
    void ClickElement(const PageElementRef &el) const;
    // Sets value of an <input> element (a textarea or anything else is an error) and then
    // dispatches "input" and "change" events, as typing would.
    void SetInputValue(const PageElementRef &el, const QString &text) const;

    // The fields a person would have to fill in on the document's login form: rendered, enabled,
    // writable inputs, text areas and lists, in document order; hidden fields, buttons, check
    // boxes and radio buttons are not among them. The form is the one that holds the document's
    // password field, unless it holds more than the login (a page that is one form all over):
    // then it is the smallest element around the elements keys name (by id or name) and every
    // password field of that form. Empty when the document has no password field to fill in.
    QList<PageInput> LoginFormInputs(const PageDocument &doc, const QStringList &keys) const;

    // The address of the document itself, as its page knows it (after every redirect): the page a
    // form of this document belongs to.
    QString DocumentURL(const PageDocument &doc) const;
    // body.innerText, untrimmed; PageError when the document has no body.
    QString BodyText(const PageDocument &doc) const;
    // Number of links and image-map areas with an href.
    int LinkCount(const PageDocument &doc) const;
    // The k-th of those; none past the end.
    PageElementRef LinkAt(const PageDocument &doc, int k) const;
    // What a person reads on each of those links, in the same order, in one round trip: the
    // trimmed text, or for a link without text (a picture) its picture's alt text or title, or the
    // link's own title; and whether it only leads to a place on the same page.
    QList<PageLink> LinkLabels(const PageDocument &doc) const;

    // Trimmed innerText of cell c of row r of the t-th table (nested tables count) of tab i's top
    // document; nullopt when the tab has no document yet or the table, row or cell does not exist.
    // Trimmed: characters of code 32 or below removed from both ends, the no-break space stays.
    std::optional<QString> TableCellText(int i, int t, int r, int c) const;
    // Number of leading rows of that table that have a cell 0; 0 when the table does not exist.
    int TableRowCount(int i, int t) const;
    // TableCellText of each of the columns of count rows from row first on, in one round trip, for
    // tables too long to be read cell by cell: one list per row, fewer rows where the table ends;
    // empty when the tab has no document yet or the table does not exist.
    QList<QList<std::optional<QString>>> TableCellTexts(int i, int t, int first, int count, const QList<int> &columns) const;
    // ElementText of each link LinkAt gives, in the same order, in one round trip.
    QStringList LinkTexts(const PageDocument &doc) const;

private:
    struct Reply;

    // One round trip: sends the call, and sends it again behind the prelude when the document has
    // not seen it yet. PageError for a failure reported by the page or by the wait.
    Reply run(WebPage *page, quint64 generation, const QString &call) const;
    // run() on the element's page; PageError for none.
    Reply runOnElement(const PageElementRef &el, const QString &call) const;
    static PageElementRef elementFrom(const PageDocument &doc, const Reply &reply);
    WebView *tabView(int i) const;
    void checkUsable(const PageDocument &doc) const;

    static QJsonArray address(const PageDocument &doc);
    static QJsonArray address(const PageElementRef &el);
    static QJsonArray frameAddress(const PageBrowser &browser);

    TabHost &m_tabs;
    const Timings &m_timings;
};
