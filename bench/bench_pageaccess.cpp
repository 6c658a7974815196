// Cost of the page-access operations on pages of realistic size, and memory over a long run.
//
// Tab 0 shows a course table (50 courses x 8 columns, one "学习课程" link each); tab 1 a player page
// with two frames, frame 0 holding LenInfoDiv. Each operation runs many times and its median and
// 90th percentile are printed in microseconds; then a long mixed run prints the resident memory of
// this process and of the pages' render processes, and the size of the element registries, at its
// start, middle and end.
//
// Run: QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM=offscreen ./bench_pageaccess [repeats] [mixed]

#include "ProcessTree.h"
#include "Spread.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/EngineSetup.h"
#include "browser/PageAccess.h"
#include "browser/PageError.h"
#include "browser/PumpWait.h"
#include "browser/TabHost.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QTimer>
#include <QWebEngineScript>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// A small tab host that owns its views and numbers them by the order of the add() calls.
// PageAccess finds pages by that number, so main must add the course view first (tab 0) and the
// player view second (tab 1).
class ViewList : public TabHost
{
public:
    explicit ViewList(QWebEngineProfile *profile)
        : m_profile(profile)
    {
    }
    WebView *add()
    {
        m_views.push_back(std::make_unique<WebView>(m_profile));
        m_views.back()->resize(1200, 800);
        return m_views.back().get();
    }
    int pageCount() const override { return int(m_views.size()); }
    // An index outside the list gives a null pointer, so the vector is never read out of bounds.
    WebView *tabView(int i) const override { return i >= 0 && i < pageCount() ? m_views[size_t(i)].get() : nullptr; }

private:
    // Not owned here. It has to outlive the views, whose pages are built on it.
    QWebEngineProfile *m_profile;
    std::vector<std::unique_ptr<WebView>> m_views;
};

// Builds a table of 51 rows, the heading and 50 courses, and 101 links: two in each course row
// plus the logout link above the table. main checks both numbers before it measures, so a change
// here needs the same change there.
QString courseTablePage()
{
    QString rows;
    for (int r = 1; r <= 50; ++r) {
        // Each arg() call fills the lowest-numbered place marker left, at all its occurrences, so
        // the calls must stay in column order. Row 1 gets 2 hours, the date 2014-01-2 and progress
        // "1%"; row 3 gets 4 hours, 2014-01-4 and the finished text, as every third row does.
        rows += QStringLiteral(
            "<tr><td>%1</td><td> 课程名称示例 %1 </td><td>必修</td><td>%2 学时</td><td>2014-01-%3</td>"
            "<td>张老师</td><td>%4</td><td><a href='/player.html?c=%1' target='_blank'>学习课程</a>"
            " <a href='/survey.html?c=%1'>调查问卷</a></td></tr>\n")
                    .arg(r)
                    .arg(r % 7 + 1)
                    .arg(r % 28 + 1)
                    .arg(r % 3 == 0 ? QStringLiteral("已完成") : QStringLiteral("%1%").arg(r % 100));
    }
    return u"<!DOCTYPE html><html><head><title>选课中心</title></head><body>"
           u"<div id='head'><span id='lblPersonName'>张三</span> <a href='/logout.html'>退出</a></div>"
           u"<table id='courses' border='1'><tr><th>序号</th><th>课程名称</th><th>类别</th><th>学时</th>"
           u"<th>开始</th><th>教师</th><th>进度</th><th>操作</th></tr>\n"
        % rows % u"</table><div id='foot'>共 50 门课程</div></body></html>";
}

// The two iframes stand in a fixed order: the progress page first, which makes it frame 0, then
// the chapters. The save button only counts its clicks in the page. The churn button swaps the
// "churned" div for a new one with the same id and text, so a later lookup by that id meets a
// different element.
QString playerPage()
{
    return QStringLiteral(
        "<!DOCTYPE html><html><head><title>课程播放</title></head><body>"
        "<span id='lblCourseName'>课程名称示例 1</span>"
        "<input id='btnSavePos' type='button' value='保存进度' onclick='window.saved = (window.saved || 0) + 1'>"
        "<input id='note' type='text'>"
        "<div id='divNextWareLink' style='display:none'><a id='hyNextWareLink' href='#next'>下一讲</a>"
        "<input id='btnClose' type='button' value='关闭'></div>"
        "<button id='churn' onclick=\"const d = document.getElementById('churned');"
        " const n = document.createElement('div'); n.id = 'churned'; n.textContent = d.textContent;"
        " d.replaceWith(n)\">replace</button><div id='churned'>replaced element</div>"
        "<iframe src='/progress.html' width='600' height='200'></iframe>"
        "<iframe src='/chapters.html' width='600' height='200'></iframe>"
        "</body></html>");
}

QString progressPage()
{
    return QStringLiteral("<!DOCTYPE html><html><body><div id='video'>video</div>"
                          "<div id='LenInfoDiv'>本讲已学习 12 分 30 秒，共 45 分钟</div></body></html>");
}

QString chaptersPage()
{
    QString items;
    for (int i = 1; i <= 20; ++i)
        items += QStringLiteral("<li><a href='#c%1'>第%1讲</a></li>").arg(i);
    return u"<!DOCTYPE html><html><body><ul>" % items % u"</ul></body></html>";
}

// Resident memory of a process in KiB, read from the Linux /proc files. A pid of zero or less
// means this process; -1 means that the status file could not be opened or has no VmRSS line.
qint64 rssKiB(qint64 pid)
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // For "VmRSS:   1234 kB" this drops the six-character label, trims the blanks and takes
        // the part before the space: 1234.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong();
    }
    return -1;
}

// Entries in the element registries of the page's documents, read straight from the application
// world; for this report only.
int registryEntries(WebPage *page, const char *frameSelector)
{
    // The frameSelector text is a JavaScript expression that yields a window, not a CSS selector.
    // The script answers -1 when the window or its registry does not exist.
    const QString script = QStringLiteral("(function () { const w = %1; const r = w && w.__varnellePageRegistry;"
                                          " return r ? r.byId.size : -1; })()")
                               .arg(QString::fromLatin1(frameSelector));
    QVariant result;
    QEventLoop loop;
    // The answer arrives through a callback, so a local event loop runs until it comes. The script
    // has to run in the application world, since a variable set there is not visible from the
    // page's own world.
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &v) {
        result = v;
        loop.quit();
    });
    // Ends the wait after five seconds if no answer comes; result then stays invalid and the
    // caller gets -1.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    return result.isValid() ? result.toInt() : -1;
}

// Loads a page and blocks until the engine reports the end of the load, successful or not. There
// is no time limit of its own.
bool load(WebView *view, const QUrl &url)
{
    bool ok = false;
    QEventLoop loop;
    // Connected before the load starts, so the signal cannot be missed. With the loop as context
    // object, the connection ends when this function returns.
    QObject::connect(view->page(), &QWebEnginePage::loadFinished, &loop, [&](bool success) {
        ok = success;
        loop.quit();
    });
    view->load(url);
    loop.exec();
    return ok;
}

struct Operation {
    const char *name;
    std::function<void()> run;
    // Only the mixed run uses this number, to count operations; the timing table shows the time of
    // one whole run.
    int calls = 1; // page-access operations in run
};

// Takes the values by copy because it sorts them. The index is p times the count, rounded down:
// with 2000 values, 0.5 picks index 1000 and 0.9 picks 1800. The minimum keeps p = 1 inside the
// list. There must be at least one value.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

} // namespace

int main(int argc, char *argv[])
{
    // Comes before the QApplication, as some process-wide settings of Qt WebEngine only take
    // effect if made before it exists.
    EngineSetup::prepareProcess();
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, so such an argument ends up at the lower limit:
    // 10 repeats here, 100 operations for the mixed run.
    const int repeats = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;
    const int mixed = argc > 2 ? std::max(100, atoi(argv[2])) : 100000;

    // Built once, before any timing. The route handler holds a reference to this map, so it is
    // declared before the server and outlives it.
    const std::map<QString, QString> pages = {
        {QStringLiteral("/courses.html"), courseTablePage()},
        {QStringLiteral("/player.html"), playerPage()},
        {QStringLiteral("/progress.html"), progressPage()},
        {QStringLiteral("/chapters.html"), chaptersPage()},
    };
    QHttpServer server;
    server.route(QStringLiteral("/<arg>"), [&pages](const QUrl &rest, const QHttpServerRequest &) {
        // The route's argument comes without the leading slash, and the map keys have it:
        // "courses.html" becomes "/courses.html".
        const auto it = pages.find(QLatin1Char('/') + rest.path());
        if (it == pages.end())
            return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
        return QHttpServerResponse(QByteArrayLiteral("text/html; charset=utf-8"), it->second.toUtf8());
    });
    // Port 0 lets the system choose a free port, so parallel runs do not collide. A result of 0
    // means that listening failed, which is tested before the first load.
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    auto url = [port](const char *path) {
        QUrl u;
        u.setScheme(QStringLiteral("http"));
        u.setHost(QStringLiteral("127.0.0.1"));
        u.setPort(port);
        u.setPath(QString::fromLatin1(path));
        return u;
    };

    Timings timings = Timings::defaults();
    // The profile and the views are held by pointers so that the end of main can destroy them in a
    // chosen order. On an early return the reverse order of declaration does the same: views
    // first, then profile.
    auto profile = std::make_unique<BrowserProfile>(QString(), true);
    auto tabs = std::make_unique<ViewList>(profile->profile());
    WebView *courses = tabs->add();
    WebView *player = tabs->add();
    if (!port || !load(courses, url("/courses.html")) || !load(player, url("/player.html"))) {
        std::fprintf(stderr, "could not load the pages\n");
        return 1;
    }
    PageAccess access(*tabs, timings);

    const PageDocument courseDoc = access.TabDocument(0);
    const PageDocument playerDoc = access.TabDocument(1);
    const PageBrowser frame = access.FrameBrowser(1, 0);
    const PageDocument frameDoc = access.Document(frame);
    // These references are looked up once and reused by the operations below, so the timings of
    // ElementText, ClickElement and the like do not include a lookup.
    const PageElementRef progress = access.PageElement(frameDoc, QStringLiteral("LenInfoDiv"));
    const PageElementRef nextPrompt = access.PageElement(playerDoc, QStringLiteral("divNextWareLink"));
    const PageElementRef save = access.PageElement(playerDoc, QStringLiteral("btnSavePos"));
    const PageElementRef note = access.PageElement(playerDoc, QStringLiteral("note"));
    const PageElementRef churn = access.PageElement(playerDoc, QStringLiteral("churn"));
    const PageElementRef person = access.PageElement(courseDoc, QStringLiteral("lblPersonName"));
    // Stops early if the pages differ from what the operations rely on, so that no failed lookups
    // are timed: 51 rows are 50 courses and the heading, 101 links are 50 times 2 and the logout
    // link.
    if (progress.isNull() || nextPrompt.isNull() || person.isNull() || access.TableRowCount(0, 0) != 51
        || access.LinkCount(courseDoc) != 101) {
        std::fprintf(stderr, "the pages are not as expected\n");
        return 1;
    }

    // One counter shared by several operations, in the warm-up, the timing and the mixed run, so
    // that inputs keep changing. Taken modulo 101 it gives link indices 0 to 100; 1 + k % 50 gives
    // rows 1 to 50.
    int k = 0;
    const std::vector<Operation> operations = {
        {"TabBrowser", [&] { access.TabBrowser(1); }},
        {"TabDocument", [&] { access.TabDocument(1); }},
        {"FrameBrowser", [&] { access.FrameBrowser(1, 0); }},
        {"Document(frame)", [&] { access.Document(frame); }},
        {"LocationURL(frame)", [&] { access.LocationURL(frame); }},
        {"PageElement", [&] { access.PageElement(playerDoc, QStringLiteral("lblCourseName")); }},
        {"PageElement(frame)", [&] { access.PageElement(frameDoc, QStringLiteral("LenInfoDiv")); }},
        {"ElementText", [&] { access.ElementText(progress); }},
        {"ElementDisplay", [&] { access.ElementDisplay(nextPrompt); }},
        {"ClickElement", [&] { access.ClickElement(save); }},
        {"SetInputValue", [&] { access.SetInputValue(note, QStringLiteral("张三 %1").arg(++k)); }},
        {"BodyText", [&] { access.BodyText(courseDoc); }},
        {"LinkCount", [&] { access.LinkCount(courseDoc); }},
        {"LinkAt", [&] { access.LinkAt(courseDoc, (++k) % 101); }},
        {"TableCellText", [&] { access.TableCellText(0, 0, 1 + (++k) % 50, 6); }},
        {"TableRowCount", [&] { access.TableRowCount(0, 0); }},
    };

    // Warm-up: for some seconds after start the engine is busy with itself (fresh renderers, the
    // script engine compiling the page code); that is start-up cost, not the operations'.
    PumpWait(10000);
    // Goes round all operations in turn, so each has run 200 times before the first one is timed.
    for (int round = 0; round < 200; ++round) {
        for (const Operation &op : operations)
            op.run();
    }

    std::printf("%-20s %10s %10s   (us, %d runs each)\n", "operation", "median", "p90", repeats);
    std::vector<std::pair<const char *, double>> medians;
    QElapsedTimer clock;
    for (const Operation &op : operations) {
        std::vector<double> times;
        times.reserve(size_t(repeats));
        for (int i = 0; i < repeats; ++i) {
            clock.start();
            op.run();
            // The clock is read before the value is stored, so the vector's work is not part of
            // the time. Nanoseconds divided by 1000 give microseconds.
            times.push_back(double(clock.nsecsElapsed()) / 1000.0);
        }
        std::printf("%-20s %10.1f %10.1f\n", op.name, percentile(times, 0.5), percentile(times, 0.9));
        medians.emplace_back(op.name, percentile(times, 0.5));
    }
    // Rows of bench/run's table: the program's own figures, nothing to set them against.
    for (const auto &[name, median] : medians)
        std::printf("TABLE\tpage access %s, median\tus\t%.1f\t-\t-\t-\t-\t%d\n", name, median, repeats);
    std::printf("load average %s\n", qPrintable(loadAverage()));
    std::fflush(stdout);

    // The mixed run: what the timers of the program do all day, plus an element that the page
    // replaces after every lookup, so the registry sees ever new elements.
    const std::vector<Operation> day = {
        {"progress",
            [&] {
                const PageBrowser f = access.FrameBrowser(1, 0);
                access.ElementText(access.PageElement(access.Document(f), QStringLiteral("LenInfoDiv")));
            },
            4},
        {"prompt",
            [&] {
                access.ElementDisplay(access.PageElement(access.TabDocument(1), QStringLiteral("divNextWareLink")));
            },
            3},
        {"save", [&] { access.ClickElement(save); }},
        {"fill", [&] { access.SetInputValue(note, QStringLiteral("%1").arg(++k)); }},
        {"table", [&] { access.TableCellText(0, 0, 1 + (++k) % 50, 6); }},
        {"link", [&] { access.ElementText(access.LinkAt(courseDoc, (++k) % 101)); }, 2},
        {"body", [&] { access.BodyText(courseDoc); }},
        {"churn",
            [&] {
                access.ElementText(access.PageElement(playerDoc, QStringLiteral("churned")));
                // The click comes after the read: it replaces the element just looked up, so the
                // next pass registers a new one.
                access.ClickElement(churn);
            },
            3},
    };
    // The last figure is for the first iframe, the progress page. Its window can be reached from
    // the player page because both come from the same server and so share an origin.
    auto report = [&](const char *when, int done) {
        std::printf("%-6s after %6d ops: RSS %7lld KiB, course renderer %7lld KiB, player renderer %7lld KiB, "
                    "registry entries: courses %d, player %d, frame %d\n",
            when, done, rssKiB(0), rssKiB(courses->page()->renderProcessPid()),
            rssKiB(player->page()->renderProcessPid()), registryEntries(courses->webPage(), "window"),
            registryEntries(player->webPage(), "window"),
            registryEntries(player->webPage(), "document.querySelector('iframe').contentWindow"));
        std::fflush(stdout);
    };

    // The whole of it: this process and the engine's helpers, shared pages split between them.
    const qint64 pssAtStart = ProcessTree::groupPssKiB(getpid(), false);
    report("start", 0);
    int done = 0;
    bool middleReported = false;
    QElapsedTimer total;
    total.start();
    try {
        for (size_t step = 0; done < mixed; ++step) {
            const Operation &op = day[step % day.size()];
            op.run();
            done += op.calls;
            // done grows by up to 4 at a step and can jump over the exact half, hence the
            // comparison with >= and the flag that keeps this to one report.
            if (!middleReported && done >= mixed / 2) {
                report("middle", done);
                middleReported = true;
            }
        }
    } catch (const PageError &error) {
        std::printf("mixed run stopped after %d ops: %s\n", done, error.what());
        return 1;
    }
    const double seconds = double(total.elapsed()) / 1000.0;
    // Printed after the elapsed time has been taken, so this report's own scripts and waits do not
    // count in the average.
    report("end", done);
    std::printf("mixed run: %d ops in %.1f s, %.1f us per op on average\n", done, seconds, seconds * 1e6 / done);
    const qint64 pssAtEnd = ProcessTree::groupPssKiB(getpid(), false);
    std::printf("PSS of this process and its helpers: %.1f MiB at the start, %.1f MiB after %d ops; load average %s\n",
        double(pssAtStart) / 1024, double(pssAtEnd) / 1024, done, qPrintable(loadAverage()));
    // The start value is raised to at least 1 so that the ratio never divides by zero.
    std::printf("TABLE\tpage access memory after %d ops (PSS; ratio: end / start)\tMiB\t%.1f\t-\t-\t%.2f\t-\t1\n", done,
        double(pssAtEnd) / 1024, double(pssAtEnd) / double(std::max<qint64>(1, pssAtStart)));

    // The views go first because a web page must not outlive its profile. The pointers courses and
    // player and the PageAccess object must not be used from here on.
    tabs.reset();
    profile.reset();
    return 0;
}
