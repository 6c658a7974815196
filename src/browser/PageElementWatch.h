#pragma once

#include <QObject>
#include <QString>

#include <optional>

class WebPage;

// Follows one element of a page's top document by what the document tells by itself, so that
// whoever wants to know it all the time asks the page nothing. A script in the application world
// of every top document of the page (page scripts cannot see it) watches the document with a
// MutationObserver and reports over the page's web channel, bound to that world, whenever the
// first element whose id or name equals the name appears, goes or changes its innerText; and
// again, changed or not, once the document is parsed, loaded or shown from the history. Frames
// are not watched: the element is looked for in the top document only, as
// PageAccess::TabElementText does.
//
// What a document has told stands until another tells otherwise: a load that has started leaves
// it to the new document, whose first report comes as soon as it exists. A page that lost its
// render process tells nothing any more; the watch forgets what it was told then.
class PageElementWatch : public QObject
{
    Q_OBJECT
public:
    // The watch of name on page, made on the first call: from then on every new top document of
    // the page runs the script, and the document there now is given it at once.
    static PageElementWatch &of(WebPage *page, const QString &name);

    // Something has been told since the last load of the page started (or since the watch was
    // made): text() is the current document's word.
    bool toldSinceLoad() const { return m_toldSinceLoad; }
    // What was told last: the element's innerText, nothing when the document has no such element.
    const std::optional<QString> &text() const { return m_text; }
    // Bumped by every report and by what the owner learns itself (learn): a reader that keeps the
    // serial it acted on sees whether there is anything new.
    quint64 serial() const { return m_serial; }

    // For a document that cannot tell (one the script does not run in): what a read of it found.
    // It stands until the document tells, or the next load.
    void learn(const std::optional<QString> &text);

    // How the page's script reports; only the script calls it.
    Q_INVOKABLE void report(bool present, const QString &text);

Q_SIGNALS:
    void told();

private:
    PageElementWatch(WebPage *page, const QString &name);
    static QString objectId(const QString &name);
    QString scriptSource() const;

    WebPage *m_page;
    QString m_name;
    std::optional<QString> m_text;
    bool m_toldSinceLoad = false;
    quint64 m_serial = 0;
};
