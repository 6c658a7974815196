#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

// Every script the page-access layer runs in a page, in one place. The page side is a prelude that
// defines one dispatcher function in the application world of the page (page scripts cannot see
// it); each operation is then a tiny call of that function. A call answers [status, value]:
// see Status. A document that has not seen the prelude yet answers NoPrelude, and the caller sends
// the same call again behind the prelude (callWithPrelude), so the prelude text is not parsed on
// every round trip.
//
// Addresses of documents and elements are JSON arrays:
//   document: [topToken, frameId, documentToken]  (frameId 0 = the top document)
//   element:  [topToken, frameId, documentToken, elementId]
//   frame:    [topToken, frameId]
class PageScripts
{
public:
    enum Status { Ok = 0, None = 1, Failed = 2, NoPrelude = 3 };

    static QString callWithPrelude(const QString &call);

    // Token of the top document's registry; Failed when it is not an HTML document.
    static QString tabDocument();
    // Frame address of the n-th frame or iframe of the top document, None when there is no such
    // frame or its document cannot be reached (another origin).
    static QString frameBrowser(int n);
    static QString frameDocument(const QJsonArray &frame);
    static QString frameUrl(const QJsonArray &frame);

    // Element id of the first element in document order whose id or name equals name, or None.
    static QString element(const QJsonArray &document, const QString &name);
    static QString elementText(const QJsonArray &element);
    // innerText of the first element of the top document whose id or name equals name, or None:
    // the lookup and the reading in one round trip.
    static QString tabElementText(const QString &name);
    static QString elementDisplay(const QJsonArray &element);
    static QString clickElement(const QJsonArray &element);
    static QString setInputValue(const QJsonArray &element, const QString &text);

    static QString bodyText(const QJsonArray &document);
    // The document's own address (document.URL): where the page the document came from is.
    static QString documentUrl(const QJsonArray &document);
    // [id, name, type] of every field a person would have to fill in on the form of the page's
    // password field, in document order; keys name the login's own elements (by id or name).
    static QString loginFormInputs(const QJsonArray &document, const QStringList &keys);
    static QString linkCount(const QJsonArray &document);
    static QString linkAt(const QJsonArray &document, int k);
    // [label, onPage] of every link in links order: its trimmed text, or for a link without text
    // its picture's alt text or title, or its own title; onPage when it only leads to a place on
    // the same page.
    static QString linkLabels(const QJsonArray &document);

    // On the top document: untrimmed text of a cell (None when the table, row or cell is
    // missing) and the number of leading rows that have a first cell.
    static QString tableCellText(int table, int row, int cell);
    static QString tableRowCount(int table);
    // Untrimmed texts of the cells columns of count rows from first on (false for a missing cell),
    // and the untrimmed innerText of each of the document's links, each in one call.
    static QString tableCellTexts(int table, int first, int count, const QList<int> &columns);
    static QString linkTexts(const QJsonArray &document);

private:
    static QString call(const char *op, const QJsonArray &args);
};
