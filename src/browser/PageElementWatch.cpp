#include "browser/PageElementWatch.h"

#include "browser/WebPage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

// The engine's own client of the web channel, from its resources; once per document, shared by
// every watch of the page (one transport, one client). The transport is put into a document that
// exists when the channel is set a moment after the script given to it then may run: the client
// waits for it a little.
const char channelOpen[] = R"JS(
globalThis.__varnelleChannel = new Promise((resolve) => {
  let tries = 0;
  (function open() {
    if (globalThis.qt && qt.webChannelTransport)
      new QWebChannel(qt.webChannelTransport, (channel) => resolve(channel.objects));
    else if (++tries < 40)
      setTimeout(open, 25);
  })();
});
}
)JS";

QString channelClient()
{
    static const QString source = [] {
        QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        QString text = QStringLiteral("if (!globalThis.__varnelleChannel) {\n");
        if (file.open(QIODevice::ReadOnly))
            text.append(QString::fromUtf8(file.readAll()));
        text.append(QString::fromUtf8(channelOpen));
        return text;
    }();
    return source;
}

// %1: the name as a JSON string, %2: the channel object's id as a JSON string.
//
// The observer's callback is kept cheap for pages that change all the time: it looks the element
// up again (by id and name, no layout) only when nodes or ids and names have changed, and reads
// innerText, which lays the page out, only when the element is another one or a change happened
// inside it. What was sent last is not sent again, except after parsing, loading and a return
// from the history, when the document says again what it has, to settle any report of the
// document before it that crossed its own.
const char watchSource[] = R"JS(
(function () {
  'use strict';
  const NAME = %1;
  const KEY = '__varnelleElementWatch:' + NAME;
  if (globalThis[KEY]) {
    globalThis[KEY]();
    return;
  }
  let reporter = null;
  let element = null;
  let sent = null;
  let due = true;

  function lookUp() {
    if (!(document.contentType === 'text/html' || document.contentType === 'application/xhtml+xml'))
      return null;
    const byId = document.getElementById(NAME);
    const byName = document.getElementsByName(NAME)[0] || null;
    return byName && (!byId || (byName.compareDocumentPosition(byId) & 4)) ? byName : byId;
  }

  function send(again) {
    if (!reporter)
      return;
    const text = element ? element.innerText : null;
    const now = JSON.stringify([element !== null, typeof text === 'string' ? text : '']);
    due = false;
    if (now === sent && !again)
      return;
    sent = now;
    reporter.report(element !== null, typeof text === 'string' ? text : '');
  }

  function look(again) {
    element = lookUp();
    send(again);
  }

  new MutationObserver((records) => {
    let lookAgain = false;
    let inside = due;
    for (const r of records) {
      if (r.type === 'childList' || r.attributeName === 'id' || r.attributeName === 'name')
        lookAgain = true;
      if (element && element.contains(r.target))
        inside = true;
    }
    if (lookAgain) {
      const found = lookUp();
      if (found !== element) {
        element = found;
        inside = true;
      }
    }
    if (inside)
      send(false);
  }).observe(document, { childList: true, subtree: true, characterData: true, attributes: true,
    attributeFilter: ['id', 'name', 'style', 'class', 'hidden'] });

  for (const [target, event] of [[document, 'DOMContentLoaded'], [window, 'load'], [window, 'pageshow']])
    target.addEventListener(event, () => look(true));

  globalThis[KEY] = () => look(true);
  if (globalThis.__varnelleChannel) {
    globalThis.__varnelleChannel.then((objects) => {
      reporter = objects[%2] || null;
      look(true);
    });
  }
})();
)JS";

QString json(const QString &text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray {text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

} // namespace

PageElementWatch &PageElementWatch::of(WebPage *page, const QString &name)
{
    if (auto *existing = page->findChild<PageElementWatch *>(objectId(name), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new PageElementWatch(page, name);
}

QString PageElementWatch::objectId(const QString &name)
{
    return QStringLiteral("varnelleElement:") + name;
}

PageElementWatch::PageElementWatch(WebPage *page, const QString &name)
    : QObject(page)
    , m_page(page)
    , m_name(name)
{
    setObjectName(objectId(name));
    connect(page, &QWebEnginePage::loadStarted, this, [this] { m_toldSinceLoad = false; });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        m_toldSinceLoad = false;
        m_text.reset();
        ++m_serial;
    });

    QWebChannel *channel = page->webChannel();
    if (!channel) {
        channel = new QWebChannel(page);
        channel->registerObject(objectName(), this);
        page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    } else {
        channel->registerObject(objectName(), this);
    }

    QWebEngineScript script;
    script.setName(objectName());
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(scriptSource());
    page->scripts().insert(script);
    // The document there now was made without the script.
    page->runJavaScript(script.sourceCode(), QWebEngineScript::ApplicationWorld);
}

QString PageElementWatch::scriptSource() const
{
    QString source = channelClient();
    source.append(QString::fromUtf8(watchSource).arg(json(m_name), json(objectName())));
    return source;
}

void PageElementWatch::learn(const std::optional<QString> &text)
{
    m_text = text;
    m_toldSinceLoad = true;
    ++m_serial;
}

void PageElementWatch::report(bool present, const QString &text)
{
    // A report that crossed the loss of the render process is the old document's last word.
    if (m_page->isRenderProcessGone())
        return;
    m_text = present ? std::optional<QString>(text) : std::nullopt;
    m_toldSinceLoad = true;
    ++m_serial;
    Q_EMIT told();
}
