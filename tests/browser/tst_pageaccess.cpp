// The page-access operations on real pages: tabs and documents, element lookup, reading, clicking
// and filling, links, tables, frames, and PumpWait.

#include "LocalPages.h"
#include "TestMain.h"
#include "ViewList.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/PageAccess.h"
#include "browser/PageError.h"
#include "browser/PumpWait.h"
#include "browser/TabHost.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The pairs sharing a name or id are placed in both orders, so a lookup that prefers ids to names,
// or the reverse, picks the wrong one in one of them. The events element is written only by the
// change listener, which joins what both listeners collected: setting ab gives "input:ab
// change:ab". The raw string ends at the first closing parenthesis followed by a double quote, so
// the markup must not contain that pair.
const QString elementsPage = QStringLiteral(R"(<!DOCTYPE html><title>elements</title><body>
<div id="first">first div</div>
<span id="dup">dup one</span><span id="dup">dup two</span>
<a name="nameFirst">named anchor</a><div id="nameFirst">div after the name</div>
<div id="idFirst">div with the id</div><a name="idFirst">anchor after the id</a>
<div id="shown" style="display: block">s</div><div id="hidden" style="display:none">h</div><div id="plain">p</div>
<input id="field" value="old"><textarea id="area">t</textarea>
<button id="btn" onclick="document.getElementById('out').textContent = 'clicked'">press</button>
<div id="out"></div><div id="events"></div>
<svg><circle id="circle" r="1"/></svg>
<script>
  const field = document.getElementById('field');
  const seen = [];
  field.addEventListener('input', () => seen.push('input:' + field.value));
  field.addEventListener('change', () => {
    seen.push('change:' + field.value);
    document.getElementById('events').textContent = seen.join(' ');
  });
</script>)");

// Of the four anchors one has no href, and the image-map area sits between the second and third of
// those that do, so four links are expected. The area carries no text of its own, which is why its
// entry in the expected texts is empty.
const QString linksPage = QStringLiteral(R"(<!DOCTYPE html><body>
<p>学习课程 page</p>
<a href="#one">one</a><a>no href</a><a href="#two">two</a>
<map name="m"><area href="#three" alt="three" shape="rect" coords="0,0,1,1"></map>
<a href="#four">four</a>)");

// Table 0: the course table with a header and five rows; table 1 is nested in its last row.
// Table 2: head, body and foot rows; table 3: a row without cells in the middle.
const QString tablesPage = QStringLiteral(R"(<!DOCTYPE html><body><table>
<tr><th>序号</th><th>课程名称</th></tr>
<tr><td>1</td><td>
   课程 一
	</td></tr>
<tr><td>2</td><td>&nbsp;&nbsp;</td></tr>
<tr><td>3</td><td>&nbsp;x&nbsp;</td></tr>
<tr><td>4</td><td></td></tr>
<tr><td>5</td><td><table><tr><td>inner</td></tr></table></td></tr>
</table>
<table><tfoot><tr><td>foot</td></tr></tfoot><tbody><tr><td>body</td></tr></tbody><thead><tr><td>head</td></tr></thead></table>
<table><tr><td>a</td></tr><tr><td>b</td></tr><tr></tr><tr><td>after the gap</td></tr></table>)");

} // namespace

// The page server and the profile last for the whole run, while the tabs and the PageAccess are
// built anew around each test function and each data row. A test can therefore count on its first
// add() giving tab 0 and on no page left over from the row before.
class TestPageAccess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void tabsAndDocuments();
    void documentOfAnotherKind_data();
    void documentOfAnotherKind();
    void pageElementFindsFirstByIdOrName_data();
    void pageElementFindsFirstByIdOrName();
    void noneAndWrongKindsRaise();
    void readsClicksAndFills();
    void bodyTextAndLinks();
    void tableCellText_data();
    void tableCellText();
    void tableRowCount_data();
    void tableRowCount();
    void tablesOfATabWithoutDocument();
    void frames_data();
    void frames();
    void pumpWaitOfZeroProcessesNothing();
    void pumpWaitKeepsTimersRunning();

private:
    LocalPages m_pages;
    Timings m_timings = Timings::defaults();
    // Members are destroyed in reverse order of declaration, so the access object goes before the
    // tabs, the tabs before the profile, and the profile before the timings and the page server.
    // Keep that order when adding members.
    std::unique_ptr<BrowserProfile> m_profile;
    std::unique_ptr<ViewList> m_tabs;
    std::unique_ptr<PageAccess> m_access;
};

void TestPageAccess::initTestCase()
{
    // A failure here stops the run before the first test, instead of letting each test fail on a
    // page that cannot load.
    QVERIFY(m_pages.isListening());
    m_pages.set(QStringLiteral("/elements.html"), elementsPage);
    m_pages.set(QStringLiteral("/links.html"), linksPage);
    m_pages.set(QStringLiteral("/tables.html"), tablesPage);
    m_pages.set(QStringLiteral("/progress.html"), QStringLiteral("<body><div id='LenInfoDiv'>已学习 3 分钟</div>"));
    m_pages.set(QStringLiteral("/other.html"), QStringLiteral("<body><div id='LenInfoDiv'>elsewhere</div>"));
    const QString progress = m_pages.url(QStringLiteral("/progress.html")).toString();
    // The same page server under another host name. The host is part of an origin, so this page is
    // foreign to the ones that embed it, although it holds an element with the same id as the
    // reachable frame's page.
    const QString foreign = m_pages.url(QStringLiteral("/other.html"), QStringLiteral("foreign.localhost")).toString();
    // Passing both addresses to one arg() call fills %1 and %2 in a single pass, so a percent
    // sequence inside the first address is not taken for a placeholder.
    m_pages.set(QStringLiteral("/iframes.html"),
                QStringLiteral("<body><p>player</p><iframe src='%1'></iframe><iframe src='%2'></iframe>")
                    .arg(progress, foreign));
    m_pages.set(QStringLiteral("/frameset.html"),
                QStringLiteral("<frameset cols='50%,50%'><frame src='%1'><frame src='%2'></frameset>")
                    .arg(progress, foreign));
    m_pages.set(QStringLiteral("/oneframe.html"), QStringLiteral("<body><iframe src='%1'></iframe>").arg(progress));
    m_profile = std::make_unique<BrowserProfile>(QString(), true);
}

void TestPageAccess::init()
{
    // The tab list has to exist first, because the PageAccess is constructed on it.
    m_tabs = std::make_unique<ViewList>(m_profile->profile());
    m_access = std::make_unique<PageAccess>(*m_tabs, m_timings);
}

void TestPageAccess::cleanup()
{
    // Torn down in the reverse order of init(), so the access object is gone before the tab list
    // it was constructed on. The profile stays for the next test.
    m_access.reset();
    m_tabs.reset();
}

void TestPageAccess::tabsAndDocuments()
{
    // Tab 0 stays without a load and tab 1 gets a page, so the checks below can tell an existing
    // tab without a document from a tab that does not exist.
    WebView *fresh = m_tabs->add();
    WebView *loaded = m_tabs->add();
    const QUrl url = m_pages.url(QStringLiteral("/elements.html"));
    QVERIFY(load(loaded, url));

    // With two tabs the valid indexes are 0 and 1: 5 lies far outside, -1 is below the range and 2
    // is the first index past the end.
    QVERIFY_THROWS_EXCEPTION(PageError, m_access->TabBrowser(5));
    QVERIFY_THROWS_EXCEPTION(PageError, m_access->TabBrowser(-1));
    QVERIFY_THROWS_EXCEPTION(PageError, m_access->TabDocument(2));
    // Index 0 must lead to the view returned by the first add(), so tab numbers follow the order
    // of adding.
    QCOMPARE(m_access->TabBrowser(0).view(), fresh);

    // A browser that was never sent anywhere holds no document; that is none, not an error.
    QVERIFY(m_access->TabDocument(0).isNull());
    QVERIFY(m_access->Document(m_access->TabBrowser(0)).isNull());

    const PageDocument doc = m_access->TabDocument(1);
    QVERIFY(!doc.isNull());
    QVERIFY(!doc.isFrameDocument());
    QCOMPARE(doc, m_access->TabDocument(1));
    QCOMPARE(m_access->LocationURL(m_access->TabBrowser(1)), url.toString());
    // A null browser handle raises, unlike the handle of an empty tab above, whose missing
    // document is an ordinary null result.
    QVERIFY_THROWS_EXCEPTION(PageError, m_access->LocationURL(PageBrowser()));
    QVERIFY_THROWS_EXCEPTION(PageError, m_access->Document(PageBrowser()));
}

void TestPageAccess::documentOfAnotherKind_data()
{
    QTest::addColumn<QByteArray>("mimeType");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("isHtml");

    // The picture is encoded in memory, so the test needs no image file. The buffer writes into
    // png, which is filled only once save() has run and is then copied into the last row.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    QTest::newRow("html") << QByteArrayLiteral("text/html") << QByteArrayLiteral("<table><tr><td>x</td></tr></table>")
                          << true;
    // The namespace is what makes these elements HTML ones in an XML document; the plain xml row
    // uses a table element without it and counts as another kind.
    QTest::newRow("xhtml") << QByteArrayLiteral("application/xhtml+xml")
                           << QByteArrayLiteral("<html xmlns='http://www.w3.org/1999/xhtml'><body><table><tr>"
                                                "<td>x</td></tr></table></body></html>")
                           << true;
    // The content looks like HTML markup on purpose: the declared type decides the kind of
    // document, not the text in it.
    QTest::newRow("plain text") << QByteArrayLiteral("text/plain") << QByteArrayLiteral("<table>x</table>") << false;
    QTest::newRow("xml") << QByteArrayLiteral("application/xml") << QByteArrayLiteral("<table><tr/></table>")
                         << false;
    QTest::newRow("image") << QByteArrayLiteral("image/png") << png << false;
}

void TestPageAccess::documentOfAnotherKind()
{
    QFETCH(QByteArray, mimeType);
    QFETCH(QByteArray, content);
    QFETCH(bool, isHtml);
    WebView *view = m_tabs->add();
    // The callback starts the load from inside loadAndWait(), and the checks below run only after
    // it has reported success.
    QVERIFY(loadAndWait(view, [&] { view->setContent(content, QString::fromLatin1(mimeType)); }));

    if (isHtml) {
        QVERIFY(!m_access->TabDocument(0).isNull());
        QCOMPARE(m_access->TableCellText(0, 0, 0, 0).value_or(QString()), QStringLiteral("x"));
    } else {
        // A document of another kind is an error for these operations, whereas a tab with no
        // document gives them a null, missing or zero result, as tablesOfATabWithoutDocument()
        // checks.
        QVERIFY_THROWS_EXCEPTION(PageError, m_access->TabDocument(0));
        QVERIFY_THROWS_EXCEPTION(PageError, m_access->TabElementText(0, QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(PageError, m_access->TableCellText(0, 0, 0, 0));
        QVERIFY_THROWS_EXCEPTION(PageError, m_access->TableRowCount(0, 0));
        // A frame lookup turns every failure past the tab into none.
        QVERIFY(m_access->FrameBrowser(0, 0).isNull());
    }
}

void TestPageAccess::pageElementFindsFirstByIdOrName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text"); // null: no element

    QTest::newRow("id") << QStringLiteral("first") << QStringLiteral("first div");
    QTest::newRow("duplicate ids") << QStringLiteral("dup") << QStringLiteral("dup one");
    QTest::newRow("name before id") << QStringLiteral("nameFirst") << QStringLiteral("named anchor");
    QTest::newRow("id before name") << QStringLiteral("idFirst") << QStringLiteral("div with the id");
    QTest::newRow("missing") << QStringLiteral("nothing") << QString();
    // The page has the id in lower case, so this row requires lookup to be case-sensitive.
    QTest::newRow("other case") << QStringLiteral("FIRST") << QString();
    QTest::newRow("empty") << QStringLiteral("") << QString();
}

void TestPageAccess::pageElementFindsFirstByIdOrName()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QVERIFY(load(m_tabs->add(), m_pages.url(QStringLiteral("/elements.html"))));

    const PageElementRef el = m_access->PageElement(m_access->TabDocument(0), name);
    // A null expected text stands for no element, so the handle must be null in exactly those
    // rows. ElementText() is then called only for a found element, since it raises on a null one.
    QCOMPARE(el.isNull(), text.isNull());
    if (!text.isNull())
        QCOMPARE(m_access->ElementText(el), text);
    // The same lookup and reading in one round trip.
    QCOMPARE(m_access->TabElementText(0, name), text.isNull() ? std::nullopt : std::optional<QString>(text));
}

void TestPageAccess::noneAndWrongKindsRaise()
{
    QVERIFY(load(m_tabs->add(), m_pages.url(QStringLiteral("/elements.html"))));
    const PageDocument doc = m_access->TabDocument(0);
    const PageElementRef missing = m_access->PageElement(doc, QStringLiteral("nothing"));
    QVERIFY(missing.isNull());
    const PageElementRef div = m_access->PageElement(doc, QStringLiteral("first"));
    const PageElementRef area = m_access->PageElement(doc, QStringLiteral("area"));
    const PageElementRef circle = m_access->PageElement(doc, QStringLiteral("circle"));
    // These lookups must succeed before the table below means anything: a null div or circle would
    // raise for being null, and the cases about the wrong kind of element would pass for the wrong
    // reason.
    QVERIFY(!div.isNull() && !area.isNull() && !circle.isNull());

    // The operations capture the local handles by reference, which is fine because they run in the
    // loop below, before this function returns. The braces drop the results, so operations with
    // different return types fit one function type.
    const std::vector<std::pair<const char *, std::function<void()>>> cases = {
        {"ClickElement(none)", [&] { m_access->ClickElement(missing); }},
        {"ElementText(none)", [&] { m_access->ElementText(missing); }},
        {"ElementDisplay(none)", [&] { m_access->ElementDisplay(missing); }},
        {"SetInputValue(none)", [&] { m_access->SetInputValue(missing, QStringLiteral("x")); }},
        {"SetInputValue(div)", [&] { m_access->SetInputValue(div, QStringLiteral("x")); }},
        {"SetInputValue(textarea)", [&] { m_access->SetInputValue(area, QStringLiteral("x")); }},
        {"ClickElement(svg element)", [&] { m_access->ClickElement(circle); }},
        {"PageElement(none)", [&] { m_access->PageElement(PageDocument(), QStringLiteral("first")); }},
        {"BodyText(none)", [&] { m_access->BodyText(PageDocument()); }},
        {"LinkCount(none)", [&] { m_access->LinkCount(PageDocument()); }},
        {"LinkAt(none)", [&] { m_access->LinkAt(PageDocument(), 0); }},
    };
    for (const auto &[what, operation] : cases) {
        // A flag in place of the throwing macro lets the failure message name the operation. Only
        // PageError counts as raised; another exception type leaves the loop and is not accepted
        // as a pass.
        bool raised = false;
        try {
            operation();
        } catch (const PageError &) {
            raised = true;
        }
        QVERIFY2(raised, what);
    }
}

void TestPageAccess::readsClicksAndFills()
{
    QVERIFY(load(m_tabs->add(), m_pages.url(QStringLiteral("/elements.html"))));
    const PageDocument doc = m_access->TabDocument(0);
    // Each call looks the element up again in the same document, so the handles also have to work
    // after the click below has changed the page.
    auto element = [&](const char *name) { return m_access->PageElement(doc, QString::fromLatin1(name)); };

    QCOMPARE(m_access->ElementDisplay(element("shown")), QStringLiteral("block"));
    QCOMPARE(m_access->ElementDisplay(element("hidden")), QStringLiteral("none"));
    // A div is displayed as block by default, yet the expected value here is empty:
    // ElementDisplay() reports the inline style, not the computed one.
    QCOMPARE(m_access->ElementDisplay(element("plain")), QString());

    m_access->ClickElement(element("btn"));
    QCOMPARE(m_access->ElementText(element("out")), QStringLiteral("clicked"));

    // The page's own listeners see the new value, as they would after typing; the text reaches the
    // page unchanged whatever it holds.
    const QString text = QStringLiteral("张三 \"quoted\" '\\ </script>\u2028${x}");
    // The quotes, the backslash, the closing script tag, the U+2028 line separator and the ${x}
    // all have a meaning in script or markup source, so a value pasted in without proper escaping
    // would break or change.
    m_access->SetInputValue(element("field"), text);
    // Requires one input event followed by one change event, both fired after the new value was in
    // place. The explicit QString turns the concatenation expression into the type QCOMPARE needs
    // on both sides.
    QCOMPARE(m_access->ElementText(element("events")), QString(u"input:" % text % u" change:" % text));
}

void TestPageAccess::bodyTextAndLinks()
{
    QVERIFY(load(m_tabs->add(), m_pages.url(QStringLiteral("/links.html"))));
    const PageDocument doc = m_access->TabDocument(0);
    QVERIFY(m_access->BodyText(doc).contains(QStringLiteral("学习课程 page")));

    // Links with an href and image-map areas, in document order.
    QCOMPARE(m_access->LinkCount(doc), 4);
    // The third entry belongs to the image-map area, which is counted and found but has no text.
    const QStringList hrefs = {QStringLiteral("one"), QStringLiteral("two"), QString(), QStringLiteral("four")};
    for (int k = 0; k < hrefs.size(); ++k) {
        const PageElementRef link = m_access->LinkAt(doc, k);
        QVERIFY(!link.isNull());
        QCOMPARE(m_access->ElementText(link), hrefs.at(k));
    }
    // The valid indexes are 0 to 3, so 4 is the first one past the end. Both ends of the range
    // give a null handle rather than an error.
    QVERIFY(m_access->LinkAt(doc, 4).isNull());
    QVERIFY(m_access->LinkAt(doc, -1).isNull());
    // Looking an element up again gives the same handle, not a new registry entry.
    QCOMPARE(m_access->LinkAt(doc, 1), m_access->LinkAt(doc, 1));
    // Guards the equality check above, which would also hold if all handles compared equal.
    QVERIFY(!(m_access->LinkAt(doc, 0) == m_access->LinkAt(doc, 1)));
}

void TestPageAccess::tableCellText_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("text"); // null: not found

    QTest::newRow("header") << 0 << 0 << 1 << QStringLiteral("课程名称");
    // The source cell has a line break and spaces before the text and a line break and a tab after
    // it. These go, while the space between the two words stays.
    QTest::newRow("blanks and line breaks trimmed") << 0 << 1 << 1 << QStringLiteral("课程 一");
    QTest::newRow("no-break spaces kept") << 0 << 2 << 1 << QStringLiteral("\u00a0\u00a0");
    QTest::newRow("inner no-break spaces kept") << 0 << 3 << 1 << QStringLiteral("\u00a0x\u00a0");
    // The expected text is empty but not null, so the cell must be reported as found. The rows
    // with a null text expect no value at all.
    QTest::newRow("empty cell is found") << 0 << 4 << 1 << QStringLiteral("");
    // Tables are numbered in document order with nested ones included: the outer table is 0, the
    // one in its last row is 1, and the two after it are 2 and 3, so 4 is the first missing index.
    QTest::newRow("nested table counts") << 1 << 0 << 0 << QStringLiteral("inner");
    // The source lists foot, body and head in that order, but rows are numbered head, body, foot,
    // so row 0 is the head and row 2 the foot.
    QTest::newRow("head row first") << 2 << 0 << 0 << QStringLiteral("head");
    QTest::newRow("foot row last") << 2 << 2 << 0 << QStringLiteral("foot");
    // The outer table has rows 0 to 5; the row of the nested table does not become its row 6.
    QTest::newRow("row past the end") << 0 << 6 << 0 << QString();
    QTest::newRow("negative row") << 0 << -1 << 0 << QString();
    QTest::newRow("cell past the end") << 0 << 1 << 2 << QString();
    QTest::newRow("row without cells") << 3 << 2 << 0 << QString();
    QTest::newRow("table past the end") << 4 << 0 << 0 << QString();
}

void TestPageAccess::tableCellText()
{
    QFETCH(int, table);
    QFETCH(int, row);
    QFETCH(int, cell);
    QFETCH(QString, text);
    QVERIFY(load(m_tabs->add(), m_pages.url(QStringLiteral("/tables.html"))));

    const std::optional<QString> found = m_access->TableCellText(0, table, row, cell);
    // Checked apart from the text because QCOMPARE treats a null and an empty string as equal, so
    // the next line alone could not tell a missing cell from an empty one.
    QCOMPARE(found.has_value(), !text.isNull());
    QCOMPARE(found.value_or(QString()), text.isNull() ? QString() : text);
}

void TestPageAccess::tableRowCount_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("rows");

    QTest::newRow("header and five courses") << 0 << 6;
    // The inner row counts for table 1 only, which is why the outer table above stays at six.
    QTest::newRow("nested") << 1 << 1;
    QTest::newRow("head, body, foot") << 2 << 3;
    // Table 3 has four rows, the third without cells. The count stops there and gives 2, although
    // another row with text follows.
    QTest::newRow("row without cells ends the count") << 3 << 2;
    QTest::newRow("missing table") << 4 << 0;
}

void TestPageAccess::tableRowCount()
{
    QFETCH(int, table);
    QFETCH(int, rows);
    QVERIFY(load(m_tabs->add(), m_pages.url(QStringLiteral("/tables.html"))));
    QCOMPARE(m_access->TableRowCount(0, table), rows);
}

void TestPageAccess::tablesOfATabWithoutDocument()
{
    // The only tab exists but was never sent anywhere. Index 0 therefore gives an empty result of
    // each kind, while index 1, which has no tab, raises.
    m_tabs->add();
    QVERIFY(!m_access->TableCellText(0, 0, 0, 0).has_value());
    QVERIFY(!m_access->TabElementText(0, QStringLiteral("x")).has_value());
    QVERIFY_THROWS_EXCEPTION(PageError, m_access->TabElementText(1, QStringLiteral("x")));
    QCOMPARE(m_access->TableRowCount(0, 0), 0);
    QVERIFY(m_access->FrameBrowser(0, 0).isNull());
    QVERIFY_THROWS_EXCEPTION(PageError, m_access->TableCellText(1, 0, 0, 0));
    QVERIFY_THROWS_EXCEPTION(PageError, m_access->TableRowCount(1, 0));
    QVERIFY_THROWS_EXCEPTION(PageError, m_access->FrameBrowser(1, 0));
}

void TestPageAccess::frames_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("iframes") << QStringLiteral("/iframes.html");
    QTest::newRow("frameset") << QStringLiteral("/frameset.html");
}

void TestPageAccess::frames()
{
    QFETCH(QString, path);
    QVERIFY(load(m_tabs->add(), m_pages.url(path)));

    // Frame 0 has the page's origin and is reached; frame 1 comes from another origin.
    const PageBrowser frame = m_access->FrameBrowser(0, 0);
    QVERIFY(!frame.isNull());
    QVERIFY(frame.isFrame());
    QCOMPARE(m_access->LocationURL(frame), m_pages.url(QStringLiteral("/progress.html")).toString());
    const PageDocument doc = m_access->Document(frame);
    QVERIFY(doc.isFrameDocument());
    const PageElementRef progress = m_access->PageElement(doc, QStringLiteral("LenInfoDiv"));
    QCOMPARE(m_access->ElementText(progress), QStringLiteral("已学习 3 分钟"));
    // The frame's elements are not those of the top document.
    QVERIFY(m_access->PageElement(m_access->TabDocument(0), QStringLiteral("LenInfoDiv")).isNull());

    // Three different reasons give the same null result: a frame of another origin, an index past
    // the two frames, and a negative index.
    QVERIFY(m_access->FrameBrowser(0, 1).isNull());
    QVERIFY(m_access->FrameBrowser(0, 2).isNull());
    QVERIFY(m_access->FrameBrowser(0, -1).isNull());
    // Must stay ahead of the add() below: until then tab 1 does not exist and asking for it
    // raises, afterwards the same call returns a frame.
    QVERIFY_THROWS_EXCEPTION(PageError, m_access->FrameBrowser(1, 0));

    // A second tab whose page has a single frame.
    QVERIFY(load(m_tabs->add(), m_pages.url(QStringLiteral("/oneframe.html"))));
    QVERIFY(!m_access->FrameBrowser(1, 0).isNull());
    QVERIFY(m_access->FrameBrowser(1, 1).isNull());
}

void TestPageAccess::pumpWaitOfZeroProcessesNothing()
{
    bool queuedRan = false;
    bool timerRan = false;
    // Declared after the two flags and so destroyed before them. If a check fails and the function
    // returns early, the pending call and timer are dropped with their context and cannot write to
    // flags that are gone.
    QObject context;
    // Both the queued call and the zero timer need event processing to run, so either flag would
    // show that a wait of zero or less had dispatched events.
    QMetaObject::invokeMethod(&context, [&] { queuedRan = true; }, Qt::QueuedConnection);
    QTimer::singleShot(0, &context, [&] { timerRan = true; });

    PumpWait(0);
    PumpWait(-5);
    QVERIFY(!queuedRan);
    QVERIFY(!timerRan);

    // The counterpart to the checks above: a wait of one millisecond does run both, which proves
    // they were pending all along and not merely lost.
    PumpWait(1);
    QVERIFY(queuedRan);
    QVERIFY(timerRan);
}

void TestPageAccess::pumpWaitKeepsTimersRunning()
{
    int ticks = 0;
    QTimer timer;
    // A 200 ms wait has room for about 20 ticks of 10 ms. Asking for only 5 leaves slack for a
    // busy machine, yet still fails if the wait blocks the event loop.
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start();

    QElapsedTimer clock;
    clock.start();
    PumpWait(std::chrono::milliseconds(200));
    // The wait may run over but must not end early, even though the timer keeps waking the loop
    // during it. The measured time becomes the failure message.
    QVERIFY2(clock.elapsed() >= 200, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
}

VARNELLE_TEST_MAIN(TestPageAccess)
#include "tst_pageaccess.moc"
