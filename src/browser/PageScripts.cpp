#include "browser/PageScripts.h"

#include <QJsonDocument>

namespace {

// The page side of the layer. It runs in the application world of the tab's top frame; frame
// documents are reached from there through their frame elements, which works exactly when the
// frame has the top page's origin.
//
// Each document gets a registry, kept on its window in this world: a random token, and elements by
// id. The token is what a handle remembers, so a new document (whose registry is new) never
// accepts an old handle. The registry also remembers its document, because a window can outlive
// its first document (a frame's initial empty document is replaced in the same window).
//
// Ids are reused for an element that is looked up again, and elements that have left the document
// are swept out once the registry has doubled since the last sweep, so repeated lookups keep the
// registry as large as the set of distinct live elements asked for, not the number of lookups.
const char preludeSource[] = R"JS(
(function () {
  'use strict';
  if (globalThis.__varnellePageAccess)
    return;
  const REGISTRY = '__varnellePageRegistry';
  const XHTML = 'http://www.w3.org/1999/xhtml';
  const NONE = {};

  function Failure(reason) { this.reason = reason; }
  function fail(reason) { throw new Failure(reason); }

  function isHtml(d) {
    return d.contentType === 'text/html' || d.contentType === 'application/xhtml+xml';
  }

  function newToken() {
    const words = new Uint32Array(4);
    crypto.getRandomValues(words);
    return Array.from(words, (w) => w.toString(16).padStart(8, '0')).join('');
  }

  function registryOf(d, create) {
    const w = d.defaultView;
    if (!w) {
      if (create)
        fail('the document has no window');
      return null;
    }
    const existing = w[REGISTRY];
    if (existing && existing.doc === d)
      return existing;
    if (!create)
      return null;
    const r = { doc: d, token: newToken(), next: 1, byId: new Map(), idOf: new WeakMap(), limit: 256 };
    w[REGISTRY] = r;
    return r;
  }

  function isInDocument(el, d) { return el.isConnected && el.ownerDocument === d; }

  function sweep(r) {
    for (const [id, el] of r.byId) {
      if (!isInDocument(el, r.doc))
        r.byId.delete(id);
    }
    r.limit = Math.max(256, 2 * r.byId.size);
  }

  function register(r, el) {
    let id = r.idOf.get(el);
    if (id === undefined) {
      id = r.next++;
      r.idOf.set(el, id);
    }
    if (!r.byId.has(id)) {
      r.byId.set(id, el);
      if (r.byId.size > r.limit)
        sweep(r);
    }
    return id;
  }

  function topRegistry(token) {
    const r = registryOf(document, false);
    if (!r || r.token !== token)
      fail('stale handle: the tab shows another document');
    return r;
  }

  function frameElement(top, id) {
    const f = top.byId.get(id);
    if (!f || !isInDocument(f, top.doc))
      fail('stale handle: the frame has left its page');
    return f;
  }

  function reachableDocument(f) {
    let d = null;
    try {
      d = f.contentDocument;
    } catch (e) {
    }
    return d;
  }

  function frameDocument(f) {
    const d = reachableDocument(f);
    if (!d)
      fail('the frame document cannot be reached');
    return d;
  }

  function resolveDocument(a) {
    const top = topRegistry(a[0]);
    if (!a[1]) {
      if (a[2] !== top.token)
        fail('stale handle: the tab shows another document');
      return top;
    }
    const r = registryOf(frameDocument(frameElement(top, a[1])), false);
    if (!r || r.token !== a[2])
      fail('stale handle: the frame shows another document');
    return r;
  }

  function resolveElement(a) {
    const r = resolveDocument(a);
    const el = r.byId.get(a[3]);
    if (!el || !isInDocument(el, r.doc))
      fail('the element has been removed from its document');
    return el;
  }

  function table(t) {
    if (!isHtml(document))
      fail('not an HTML document: ' + document.contentType);
    const tb = document.getElementsByTagName('table')[t];
    return tb && tb.rows ? tb : null;
  }

  // Controls a person does not type into: buttons, boxes to tick, and what the page keeps to
  // itself.
  const NOT_TYPED = new Set(['hidden', 'submit', 'button', 'image', 'reset', 'checkbox', 'radio']);
  // What leads somewhere else: links and buttons.
  const ACTIONS = 'a[href], area[href], button, input[type=submit], input[type=button], input[type=image], input[type=reset]';

  function typeOf(el) {
    return el.localName === 'input' ? String(el.type || 'text').toLowerCase() : el.localName;
  }

  function isRendered(el) {
    const view = el.ownerDocument.defaultView;
    const style = view ? view.getComputedStyle(el) : null;
    return el.getClientRects().length > 0 && (!style || style.visibility === 'visible');
  }

  // The fields a person fills in, in document order. Disabled, read-only and unrendered fields
  // need nothing from the person.
  function fillableInputs(d) {
    const found = [];
    for (const el of d.querySelectorAll('input, textarea, select')) {
      if (el.namespaceURI !== XHTML || NOT_TYPED.has(typeOf(el)) || el.disabled || el.readOnly)
        continue;
      if (isRendered(el))
        found.push(el);
    }
    return found;
  }

  // By id or by name, whichever comes first in the document.
  function lookUp(d, name) {
    const byId = d.getElementById(name);
    const byName = d.getElementsByName(name)[0] || null;
    // 4: byId follows byName in document order.
    return byName && (!byId || (byName.compareDocumentPosition(byId) & 4)) ? byName : byId;
  }

  function commonAncestor(elements) {
    let common = elements[0];
    while (common && !elements.every((el) => common.contains(el)))
      common = common.parentElement;
    return common || elements[0].ownerDocument.documentElement;
  }

  const ops = {
    tabDocument() {
      if (!isHtml(document))
        fail('not an HTML document: ' + document.contentType);
      return registryOf(document, true).token;
    },
    frameBrowser(n) {
      const f = document.querySelectorAll('frame,iframe')[n];
      if (!f || !reachableDocument(f))
        return NONE;
      const top = registryOf(document, true);
      return [top.token, register(top, f)];
    },
    frameDocument(topToken, frameId) {
      const d = frameDocument(frameElement(topRegistry(topToken), frameId));
      if (!isHtml(d))
        fail('not an HTML document: ' + d.contentType);
      return registryOf(d, true).token;
    },
    frameUrl(topToken, frameId) {
      const f = frameElement(topRegistry(topToken), frameId);
      frameDocument(f);
      return f.contentWindow.location.href;
    },
    element(a, name) {
      const r = resolveDocument(a);
      if (name === '')
        return NONE;
      const el = lookUp(r.doc, name);
      return el ? register(r, el) : NONE;
    },
    tabElementText(name) {
      if (!isHtml(document))
        fail('not an HTML document: ' + document.contentType);
      const el = name === '' ? null : lookUp(document, name);
      if (!el)
        return NONE;
      const text = el.innerText;
      if (typeof text !== 'string')
        fail('the element has no innerText');
      return text;
    },
    elementText(a) {
      const text = resolveElement(a).innerText;
      if (typeof text !== 'string')
        fail('the element has no innerText');
      return text;
    },
    elementDisplay(a) {
      const el = resolveElement(a);
      if (!el.style)
        fail('the element has no style');
      return el.style.display;
    },
    clickElement(a) {
      const el = resolveElement(a);
      if (typeof el.click !== 'function')
        fail('the element has no click');
      el.click();
      return null;
    },
    setInputValue(a, text) {
      const el = resolveElement(a);
      if (el.localName !== 'input' || el.namespaceURI !== XHTML)
        fail('not an input element: ' + el.localName);
      el.value = text;
      // Page scripts that validate or mirror a field listen for these, as they would for typing.
      el.dispatchEvent(new Event('input', { bubbles: true }));
      el.dispatchEvent(new Event('change', { bubbles: true }));
      return null;
    },
    documentUrl(a) { return String(resolveDocument(a).doc.URL); },
    bodyText(a) {
      const d = resolveDocument(a).doc;
      if (!d.body)
        fail('the document has no body');
      return d.body.innerText;
    },
    loginFormInputs(a, keys) {
      const d = resolveDocument(a).doc;
      const fillable = fillableInputs(d);
      const passwords = fillable.filter((el) => el.type === 'password');
      if (!passwords.length)
        return [];
      // The elements the login addresses, found as element() finds them, and the password field the
      // form is judged by: the login's own one when a person can type into it.
      const members = keys.map((key) => lookUp(d, key)).filter((el) => el);
      const anchor = passwords.find((el) => members.includes(el)) || passwords[0];
      const form = anchor.form || anchor.closest('form');
      const inForm = (el) => !form || form.contains(el);
      // The login area: the smallest element that holds the login's elements and every password
      // field of the form, so that a second password field ("confirm") counts wherever it sits.
      const area = commonAncestor([anchor].concat(members, passwords.filter(inForm)));
      // The form is the login form when it holds no more than the login: many platforms make the
      // whole page one form, and then its search box, language list or newsletter field is not the
      // login's business. Such a form shows itself by links and buttons outside the login area.
      const pageWide = !form || !form.contains(area)
        || Array.from(form.querySelectorAll(ACTIONS)).some((el) => !area.contains(el) && isRendered(el));
      const scope = pageWide ? area : form;
      return fillable.filter((el) => scope.contains(el))
        .map((el) => [el.id || '', el.getAttribute('name') || '', typeOf(el)]);
    },
    linkCount(a) { return resolveDocument(a).doc.links.length; },
    linkLabels(a) {
      const d = resolveDocument(a).doc;
      const here = String(d.URL).split('#')[0];
      return Array.from(d.links, (el) => {
        let label = String(el.innerText || '').trim();
        if (!label) {
          // A link made of a picture is named by the picture's alt text or title, or its own title.
          const img = el.querySelector('img[alt], img[title]');
          label = String((img && (img.getAttribute('alt') || img.getAttribute('title')))
            || el.getAttribute('title') || '').trim();
        }
        const href = String(el.getAttribute('href') || '').trim();
        const onPage = href.startsWith('#') || (el.hash !== '' && String(el.href).split('#')[0] === here);
        return [label, onPage];
      });
    },
    linkAt(a, k) {
      const r = resolveDocument(a);
      const el = k >= 0 ? r.doc.links.item(k) : null;
      return el ? register(r, el) : NONE;
    },
    tableCellText(t, row, cell) {
      const tb = table(t);
      const tr = tb && row >= 0 ? tb.rows[row] : null;
      const td = tr && tr.cells && cell >= 0 ? tr.cells[cell] : null;
      return td ? td.innerText : NONE;
    },
    tableCellTexts(t, first, count, columns) {
      const tb = table(t);
      const rows = [];
      if (!tb)
        return rows;
      for (let r = Math.max(first, 0); r < first + count && r < tb.rows.length; ++r) {
        const tr = tb.rows[r];
        rows.push(columns.map((c) => {
          const td = tr.cells && c >= 0 ? tr.cells[c] : null;
          return td ? td.innerText : false;
        }));
      }
      return rows;
    },
    linkTexts(a) {
      return Array.from(resolveDocument(a).doc.links, (el) => {
        const text = el.innerText;
        if (typeof text !== 'string')
          fail('the element has no innerText');
        return text;
      });
    },
    tableRowCount(t) {
      const tb = table(t);
      let n = 0;
      if (tb) {
        for (const tr of tb.rows) {
          if (!tr.cells || !tr.cells.length)
            break;
          ++n;
        }
      }
      return n;
    },
  };

  globalThis.__varnellePageAccess = function (op, args) {
    try {
      const value = ops[op](...args);
      return value === NONE ? [1] : [0, value];
    } catch (e) {
      return [2, e instanceof Failure ? e.reason : String(e && e.message || e)];
    }
  };
})();
)JS";

// Compact JSON also reads as a JavaScript array literal, so the JSON writer does all the quoting:
// a quote, backslash or line break inside a name or text stays part of one string argument.
QString json(const QJsonArray &args)
{
    return QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
}

} // namespace

// op goes between the quotes unescaped and must be a key of the prelude's ops table; an unknown
// one ends as Failed, because the lookup happens inside the dispatcher's try block. For example,
// linkAt with k = 2 ends in ("linkAt",[[...],2]), the inner array being the document address.
// Where the dispatcher is not defined, the fallback arrow function ignores its arguments and
// answers [3].
QString PageScripts::call(const char *op, const QJsonArray &args)
{
    return u"(globalThis.__varnellePageAccess||(()=>[3]))(\"" % QLatin1String(op) % u"\"," % json(args)
        % u')';
}

// The call comes last because a script's value is that of its last expression. The semicolon that
// closes the prelude matters: without it, the parenthesis that opens the call would be read as
// calling the prelude's result. Sending the prelude to a document that already has it changes
// nothing, since it returns at once when the dispatcher exists.
QString PageScripts::callWithPrelude(const QString &call)
{
    static const QString prelude = QString::fromUtf8(preludeSource);
    return prelude % u'\n' % call;
}

// Makes the registry on the first call and returns the same token afterwards, so handles taken
// twice from one document compare equal. A token is four random 32-bit words, each padded to 8 hex
// digits: 32 characters.
QString PageScripts::tabDocument()
{
    return call("tabDocument", {});
}

// n counts from 0 over frame and iframe elements together, in document order, without those nested
// inside other frames; a negative n finds nothing and gives None. The frame element is registered
// in the top document's registry, which is made if needed. The type of the frame's document is not
// checked until frameDocument().
QString PageScripts::frameBrowser(int n)
{
    return call("frameBrowser", {n});
}

// The frame address is itself the argument list: its two entries become topToken and frameId. The
// token returned belongs to the document the frame shows now, so after the frame navigates this
// must be called again for a new handle.
QString PageScripts::frameDocument(const QJsonArray &frame)
{
    return call("frameDocument", frame);
}

// Reads the frame window's current location, not the src attribute, so it follows navigations
// inside the frame. Unlike frameDocument() it accepts documents that are not HTML and makes no
// registry for them.
QString PageScripts::frameUrl(const QJsonArray &frame)
{
    return call("frameUrl", frame);
}

// An input named "user" that stands before a div with the id "user" wins, and the other way round.
// An empty name gives None, but only after the handle has been checked, so a stale handle still
// fails. Ids start at 1, which leaves 0 for "no element" in PageElementRef. The 257th registered
// element triggers the first sweep; if 200 survive it, the next comes above 400. A swept element
// that returns to the document gets its old id back.
QString PageScripts::element(const QJsonArray &document, const QString &name)
{
    return call("element", {document, name});
}

// Takes no handle and makes no registry: it reads whatever document the tab shows at that moment.
// An element that has no innerText, such as an SVG one, is a failure, not None.
QString PageScripts::tabElementText(const QString &name)
{
    return call("tabElementText", {name});
}

QString PageScripts::elementText(const QJsonArray &element)
{
    // The explicit QJsonValue nests the address as one argument. With the array alone in the
    // braces, the compiler may copy it instead, and its entries would be spread over the
    // operation's parameters.
    return call("elementText", QJsonArray{QJsonValue(element)});
}

// Reads the inline style only: an element hidden by a style sheet answers with an empty string,
// not "none".
QString PageScripts::elementDisplay(const QJsonArray &element)
{
    return call("elementDisplay", QJsonArray{QJsonValue(element)});
}

// The page's click handlers run before the script answers, and the null answer says only that
// click() returned. When the click starts a load, the round trip may end in PageLeftError instead.
QString PageScripts::clickElement(const QJsonArray &element)
{
    return call("clickElement", QJsonArray{QJsonValue(element)});
}

// Accepts HTML input elements only; a textarea or select fails. The value is set before the input
// and change events go out, so their listeners read the new text.
QString PageScripts::setInputValue(const QJsonArray &element, const QString &text)
{
    return call("setInputValue", {element, text});
}

QString PageScripts::documentUrl(const QJsonArray &document)
{
    return call("documentUrl", QJsonArray {QJsonValue(document)});
}

// innerText follows the rendering, so text the page hides is left out. A document without a body
// fails.
QString PageScripts::bodyText(const QJsonArray &document)
{
    return call("bodyText", QJsonArray {QJsonValue(document)});
}

// Without a fillable password field the list is empty. Otherwise the form of the password field
// named in keys, or else of the first one, is judged. The login area is the smallest element
// around the found keys and the form's password fields. If the form shows a link or button outside
// that area, only the area's fields count: with user and password in one div and a search box with
// its button elsewhere in the form, the search box is left out. Without such links or buttons, the
// whole form counts. Naming the login's button in keys widens the area to include it.
QString PageScripts::loginFormInputs(const QJsonArray &document, const QStringList &keys)
{
    // The keys stay one nested array; those that match no element are skipped in the page.
    return call("loginFormInputs", {document, QJsonArray::fromStringList(keys)});
}

// Counts a and area elements with an href, the same live collection that linkAt() indexes, so k
// runs from 0 to the count minus 1 only while the page leaves its links unchanged.
QString PageScripts::linkCount(const QJsonArray &document)
{
    return call("linkCount", QJsonArray {QJsonValue(document)});
}

QString PageScripts::linkLabels(const QJsonArray &document)
{
    return call("linkLabels", QJsonArray {QJsonValue(document)});
}

// A k that is negative or past the end gives None. The id returned stays with the element, even if
// links inserted later shift its position.
QString PageScripts::linkAt(const QJsonArray &document, int k)
{
    return call("linkAt", {document, k});
}

// Indices start at 0, and table also counts nested tables, in document order. Cells are counted as
// elements, so one that spans three columns takes a single index. Negative indices give None, but
// a top document that is not HTML fails.
QString PageScripts::tableCellText(int table, int row, int cell)
{
    return call("tableCellText", {table, row, cell});
}

QString PageScripts::tableCellTexts(int table, int first, int count, const QList<int> &columns)
{
    QJsonArray cells;
    for (int c : columns)
        cells.append(c);
    return call("tableCellTexts", {table, first, count, cells});
}

QString PageScripts::linkTexts(const QJsonArray &document)
{
    return call("linkTexts", QJsonArray {QJsonValue(document)});
}

// Stops at the first row without cells: rows with 3, 0 and 2 cells give 1. A missing table gives
// 0, not None, so a caller cannot tell it from an empty one by this answer.
QString PageScripts::tableRowCount(int table)
{
    return call("tableRowCount", {table});
}
