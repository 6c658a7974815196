// Finding the course list after a login, against student pages in the shapes real portals give
// them (the shared page variants, served as they are): the learning space a page opens by itself,
// ways in called otherwise, several candidates of which one leads to the courses, a picture as the
// way in, none at all. The finder runs in the program's own window, whose tab set takes the
// windows the pages open as tab page 1.

#include "PageWaits.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/MainWindow.h"
#include "app/TabController.h"
#include "browser/PageAccess.h"
#include "browser/WaitSeam.h"
#include "browser/WebView.h"
#include "courses/CourseListFinder.h"
#include "courses/CourseRules.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

using std::chrono::milliseconds;

namespace {

// The page variants folder, read in place: every file answers GET and POST with its own bytes.
class VariantPages
{
public:
    VariantPages()
    {
        m_server.route(QStringLiteral("/<arg>"), [this](const QUrl &rest, const QHttpServerRequest &) {
            const QString path = rest.path();
            ++m_requests[path];
            QFile file(QDir(QStringLiteral(VARNELLE_PAGE_VARIANTS_DIR)).filePath(path));
            if (path.contains(QStringLiteral("..")) || !file.open(QIODevice::ReadOnly))
                return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
            return QHttpServerResponse(QByteArrayLiteral("text/html"), file.readAll());
        });
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }
    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path)); }
    bool listening() const { return m_port != 0; }
    int requests(const QString &path) const { return m_requests.value(path); }

private:
    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, int> m_requests;
};

// The program's wait, and then until no tab is loading any more: a page that comes slowly on a
// busy machine is still there when the finder looks.
class SettledWait : public WaitSeam
{
public:
    explicit SettledWait(TabHost &tabs)
        : m_tabs(tabs)
    {
    }
    void wait(milliseconds ms, WaitPoint point) override
    {
        EventLoopWait().wait(ms, point);
        for (int i = 0; i < m_tabs.pageCount(); ++i)
            waitUntilComplete(m_tabs.tabView(i), 20000);
        ++m_waits;
    }
    int waits() const { return m_waits; }

private:
    TabHost &m_tabs;
    int m_waits = 0;
};

} // namespace

class TestCourseListFinder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_f = std::make_unique<WindowFixture>(); }
    void cleanup() { m_f.reset(); }
    void ranksTheWaysIn_data();
    void ranksTheWaysIn();
    void findsTheCourseList_data();
    void findsTheCourseList();
    void findsItAgainWhereItWas_data();
    void findsItAgainWhereItWas();

private:
    std::unique_ptr<WindowFixture> m_f;
};

void TestCourseListFinder::ranksTheWaysIn_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("tried");
    QTest::newRow("the learning space among a menu") << QStringList {QStringLiteral("学员首页"),
        QStringLiteral("我的课程"), QStringLiteral("进入学习空间"), QStringLiteral("帮助中心")}
                                                     << QList<int> {2, 1};
    QTest::newRow("an exam beside the study")
        << QStringList {QStringLiteral("在线考试"), QStringLiteral("在线学习")} << QList<int> {1};
    QTest::newRow("descriptions and records are no way in") << QStringList {QStringLiteral("学习说明"),
        QStringLiteral("学习记录"), QStringLiteral("课程学习"), QStringLiteral("帮助")}
                                                            << QList<int> {2};
    QTest::newRow("a way in with arrows and a no-break space")
        << QStringList {QStringLiteral(">>\u00a0进入学习中心")} << QList<int> {0};
    QTest::newRow("the logout and the home page")
        << QStringList {QStringLiteral("[退出]"), QStringLiteral("网站首页")} << QList<int> {};
}

void TestCourseListFinder::ranksTheWaysIn()
{
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, tried);
    QList<PageLink> links;
    for (const QString &label : labels)
        links.append({label, false});
    QCOMPARE(CourseRules::learningSpaceLinks(links), tried);
    // A link that only leads to a place on the same page is never tried.
    for (PageLink &link : links)
        link.onPage = true;
    QVERIFY(CourseRules::learningSpaceLinks(links).isEmpty());
}

void TestCourseListFinder::findsTheCourseList_data()
{
    QTest::addColumn<QString>("studentPage");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("courseList"); // empty: none found
    const QString none;
    QTest::newRow("进入学习中心 in the same tab")
        << "student/s01-enter-center.html" << none << "courselist/c01-thead-th.html";
    QTest::newRow("我的课程 as a new window of frames")
        << "student/s02-my-courses-blank.html" << none << "courselist/c06-list.html";
    QTest::newRow("开始学习 by window.open")
        << "student/s03-start-js-open.html" << none << "courselist/c02-gridview.html";
    QTest::newRow("在线学习 beside 在线考试")
        << "student/s04-online-menu.html" << none << "courselist/c03-nested-tables.html";
    QTest::newRow("学习空间") << "student/s05-study-space.html" << none << "courselist/c04-decoys.html";
    QTest::newRow("a picture named 进入学习中心")
        << "student/s06-image-links.html" << none << "courselist/c05-finished-markers.html";
    QTest::newRow("one of several candidates")
        << "student/s07-several-candidates.html" << none << "courselist/c01-thead-th.html";
    QTest::newRow("opened by itself on load") << "student/s08-opens-on-load.html" << none << "courselist/c06-list.html";
    QTest::newRow("no way in") << "student/s09-no-way-in.html" << none << none;
    QTest::newRow("no way in, the address kept") << "student/s09-no-way-in.html"
                                                 << "courselist/c01-thead-th.html"
                                                 << "courselist/c01-thead-th.html";
    QTest::newRow("a javascript: way in") << "student/s10-no-logout.html" << none << "courselist/c02-gridview.html";
}

void TestCourseListFinder::findsTheCourseList()
{
    QFETCH(QString, studentPage);
    QFETCH(QString, kept);
    QFETCH(QString, courseList);
    VariantPages variants;
    QVERIFY(variants.listening());
    QVERIFY2(QFile::exists(QStringLiteral(VARNELLE_PAGE_VARIANTS_DIR) + QLatin1Char('/') + studentPage),
        VARNELLE_PAGE_VARIANTS_DIR);
    Tfrm_main &window = *m_f->window;
    window.resize(1000, 700);
    window.show();
    // Its first show loads the home page; the student's page comes after it.
    WebView *tab0 = window.tabs().tabView(0);
    QVERIFY(waitUntilComplete(tab0));

    // As after a login: tab page 0 on the student's own page, and whatever it opens by itself.
    tab0->load(variants.url(studentPage));
    QVERIFY2(waitForPage(tab0, variants.url(studentPage)), qPrintable(tab0->url().toString()));

    const StudyContext &program = m_f->automation->context();
    SettledWait wait(window.tabs());
    Timings timings = program.timings;
    timings.courseLinkWait = timings.courseReadWait = timings.courseOpenWait = milliseconds(300);
    const StudyContext context {timings, program.window, program.pages, wait, program.state};
    CourseListFinder finder(context);
    const bool found = finder.bringToTabPage0(kept.isEmpty() ? QString() : variants.url(kept).toString());

    QCOMPARE(found, !courseList.isEmpty());
    if (found) {
        QCOMPARE(context.window.pageLocation(0), variants.url(courseList).toString());
        const PageAccess &pages = context.pages;
        QVERIFY(CourseRules::isCourseListPage(pages.BodyText(pages.TabDocument(0))));
    }
    // Nothing is typed or sent anywhere else: no login page was asked for on the way.
    for (const QString &login :
        {QStringLiteral("login/l01-search-before-form.html"), QStringLiteral("login/l02-page-wide-form.html"),
            QStringLiteral("login/l03-id-only.html"), QStringLiteral("login/l04-name-only.html"),
            QStringLiteral("login/l05-prefixed-ids.html"), QStringLiteral("login/l06-captcha.html"),
            QStringLiteral("login/l08-required-unit.html"), QStringLiteral("login/l10-gb2312.html")}) {
        QCOMPARE(variants.requests(login), 0);
    }
}

// After a login made again during a run, the list is looked for where it was a moment ago first;
// an address that shows no list any more sends the finder back to the student's page and its way in.
void TestCourseListFinder::findsItAgainWhereItWas_data()
{
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("courseList");
    QTest::addColumn<int>("wayInLoads"); // loads of the list the student page's way in leads to
    QTest::newRow("the kept address shows the list") << "courselist/c02-gridview.html"
                                                     << "courselist/c02-gridview.html" << 0;
    QTest::newRow("the kept address shows no list any more") << "student/s09-no-way-in.html"
                                                             << "courselist/c01-thead-th.html" << 1;
}

void TestCourseListFinder::findsItAgainWhereItWas()
{
    QFETCH(QString, kept);
    QFETCH(QString, courseList);
    QFETCH(int, wayInLoads);
    const QString studentPage = QStringLiteral("student/s01-enter-center.html");
    const QString wayIn = QStringLiteral("courselist/c01-thead-th.html");
    VariantPages variants;
    QVERIFY(variants.listening());
    Tfrm_main &window = *m_f->window;
    window.resize(1000, 700);
    window.show();
    WebView *tab0 = window.tabs().tabView(0);
    QVERIFY(waitUntilComplete(tab0));
    tab0->load(variants.url(studentPage));
    QVERIFY(waitForPage(tab0, variants.url(studentPage)));

    const StudyContext &program = m_f->automation->context();
    SettledWait wait(window.tabs());
    Timings timings = program.timings;
    timings.courseLinkWait = timings.courseReadWait = timings.courseOpenWait = milliseconds(300);
    const StudyContext context {timings, program.window, program.pages, wait, program.state};
    CourseListFinder finder(context);
    QVERIFY(finder.bringBackToTabPage0(variants.url(kept).toString()));
    QCOMPARE(context.window.pageLocation(0), variants.url(courseList).toString());
    QCOMPARE(variants.requests(wayIn), wayInLoads);
}

VARNELLE_WINDOW_TEST_MAIN(TestCourseListFinder)
#include "tst_courselistfinder.moc"
