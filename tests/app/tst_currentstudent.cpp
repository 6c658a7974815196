// Current-student detection: the name on tab page 0 shown in the tool bar, the tray hint and the
// status line, after every finished page and on a click on the label.

#include "LocalPages.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/StatusLine.h"
#include "app/TrayIcon.h"
#include "base/UserTexts.h"
#include "browser/MessageBoxes.h"
#include "browser/WebView.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// Thirteen blanks differ from an empty string, so the "empty" row can tell a label overwritten
// with an empty name from one left alone.
const QString kBlankLabel(13, QLatin1Char(' '));

// The element replaces %1, so each test chooses what page 0 offers as the name. The link's
// target='_blank' is what makes a second tab when a script clicks it.
QString studentPage(const QString &nameElement)
{
    return QStringLiteral("<title>学员首页</title><p>欢迎</p>%1"
                          "<a id='open' href='/player.html' target='_blank'>学习</a>")
        .arg(nameElement);
}

} // namespace

// Each test publishes its own /student.html, builds a fresh WindowFixture and lets page 0 load. It
// then puts old values in place, so that the next reading shows up as a change in the label, tray
// hint or status line.
class TestCurrentStudent : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Qt Test runs this before every data row, so boxes recorded by one row cannot fail the check
    // in the next.
    void init() { MessageBoxes::clearTestState(); }
    void readsNameFromTabZero_data();
    void readsNameFromTabZero();
    void finishedPageInSecondTabReadsTabZero();
    void labelClickReadsAgain_data();
    void labelClickReadsAgain();

private:
    // Loads path into tab page 0 and waits until the window has handled the finished page.
    bool showInTabZero(WindowFixture &f, const QString &path);

    // Shared by all tests: /player.html is set once, while /student.html is replaced before each
    // load.
    LocalPages m_pages;
};

void TestCurrentStudent::initTestCase()
{
    QVERIFY(m_pages.isListening());
    m_pages.set(QStringLiteral("/player.html"), QStringLiteral("<title>课程播放</title><p>player</p>"));
}

bool TestCurrentStudent::showInTabZero(WindowFixture &f, const QString &path)
{
    QSignalSpy handled(f.window, &Tfrm_main::documentHandled);
    WebView *view = f.window->tabs().tabView(0);
    view->load(m_pages.url(path));
    if (!waitForPage(view, m_pages.url(path)))
        return false;
    return handled.count() > 0 || handled.wait(10000);
}

void TestCurrentStudent::readsNameFromTabZero_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("name");

    QTest::newRow("name") << QStringLiteral("<span id='lblPersonName'>王小明</span>") << true
                          << QStringLiteral("王小明");
    // An ASP.NET label is a span; pre keeps the blanks in the text the page gives.
    QTest::newRow("blanks kept") << QStringLiteral("<span id='lblPersonName' style='white-space:pre'>  王 小明 </span>")
                                 << true << QStringLiteral("  王 小明 ");
    // An element without text still counts as found: the label becomes empty and the other two
    // show the bare prefix.
    QTest::newRow("empty") << QStringLiteral("<span id='lblPersonName'></span>") << true << QString();
    // The id here is only the beginning of lblPersonName, so a match on part of the id would fail
    // this row.
    QTest::newRow("missing") << QStringLiteral("<span id='lblPerson'>王小明</span>") << false << QString();
}

void TestCurrentStudent::readsNameFromTabZero()
{
    QFETCH(QString, element);
    QFETCH(bool, found);
    QFETCH(QString, name);
    m_pages.set(QStringLiteral("/student.html"), studentPage(element));
    WindowFixture f;
    Tfrm_main &w = *f.window;
    QVERIFY(showInTabZero(f, QStringLiteral("/student.html")));

    // As a failed login leaves them.
    w.ui().lbl_username->setText(kBlankLabel);
    f.program->tray().setHint(QStringLiteral("当前登陆学员"));
    w.statusLine()->setText(UserTexts::loginFailed);
    w.statusLine()->setFailed();

    QCOMPARE(f.lane->window().getcurruser(), found);
    if (found) {
        QCOMPARE(w.ui().lbl_username->text(), name);
        QCOMPARE(f.program->tray().hint(), UserTexts::currentStudent + name);
        QCOMPARE(w.statusLine()->text(), UserTexts::currentStudent + name);
        QVERIFY(!w.statusLine()->isFailed());
    } else {
        QCOMPARE(w.ui().lbl_username->text(), kBlankLabel);
        QCOMPARE(f.program->tray().hint(), QStringLiteral("当前登陆学员"));
        QCOMPARE(w.statusLine()->text(), UserTexts::loginFailed);
        QVERIFY(w.statusLine()->isFailed());
    }
    QVERIFY(MessageBoxes::shown().isEmpty());
}

void TestCurrentStudent::finishedPageInSecondTabReadsTabZero()
{
    m_pages.set(QStringLiteral("/student.html"), studentPage(QStringLiteral("<span id='lblPersonName'>甲</span>")));
    WindowFixture f;
    Tfrm_main &w = *f.window;
    QVERIFY(showInTabZero(f, QStringLiteral("/student.html")));
    // Every finished page of tab page 0 shows the student.
    QCOMPARE(w.ui().lbl_username->text(), QStringLiteral("甲"));

    QSignalSpy playerHandled(&w, &Tfrm_main::documentHandled);
    w.tabs().tabView(0)->page()->runJavaScript(QStringLiteral("document.getElementById('open').click();"));
    QTRY_COMPARE_WITH_TIMEOUT(w.tabs().pageCount(), 2, 10000);
    QVERIFY(waitForPage(w.tabs().tabView(1), m_pages.url(QStringLiteral("/player.html"))));
    QCOMPARE(w.tabs().activeIndex(), 1);
    // The window has handled the player's load before tab page 0 changes.
    QTRY_VERIFY_WITH_TIMEOUT(!playerHandled.isEmpty(), 10000);

    // Another name on tab page 0, behind the player's tab; then the player finishes a load.
    bool renamed = false;
    w.tabs().tabView(0)->page()->runJavaScript(
        QStringLiteral("document.getElementById('lblPersonName').textContent = '乙'; true;"),
        [&renamed](const QVariant &v) { renamed = v.toBool(); });
    QTRY_VERIFY(renamed);
    QCOMPARE(w.ui().lbl_username->text(), QStringLiteral("甲"));
    QSignalSpy handled(&w, &Tfrm_main::documentHandled);
    w.tabs().tabView(1)->reload();
    QVERIFY(handled.wait(10000));
    QTRY_COMPARE(w.ui().lbl_username->text(), QStringLiteral("乙"));
    QCOMPARE(f.program->tray().hint(), QStringLiteral("当前登陆学员：乙"));
    QCOMPARE(w.statusLine()->text(), QStringLiteral("当前登陆学员：乙"));
}

void TestCurrentStudent::labelClickReadsAgain_data()
{
    // The column holds object names, which findChild uses to pick the label to click.
    QTest::addColumn<QString>("label");
    QTest::newRow("当前学员：") << QStringLiteral("Label2");
    QTest::newRow("the name") << QStringLiteral("lbl_username");
}

void TestCurrentStudent::labelClickReadsAgain()
{
    QFETCH(QString, label);
    m_pages.set(QStringLiteral("/student.html"), studentPage(QStringLiteral("<span id='lblPersonName'>王小明</span>")));
    WindowFixture f;
    Tfrm_main &w = *f.window;
    QVERIFY(f.dbase.saveMainURL(m_pages.url(QStringLiteral("/student.html")).toString()));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(waitForPage(w.tabs().tabView(0), m_pages.url(QStringLiteral("/student.html"))));
    QTRY_COMPARE(w.ui().lbl_username->text(), QStringLiteral("王小明"));

    w.ui().lbl_username->setText(QStringLiteral("旧名"));
    w.statusLine()->setText(QString());
    auto *target = w.findChild<QLabel *>(label);
    QVERIFY(target);
    // A press taken back outside the label is no click.
    QTest::mousePress(target, Qt::LeftButton);
    QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(-5, -5));
    QCOMPARE(w.ui().lbl_username->text(), QStringLiteral("旧名"));

    QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(w.ui().lbl_username->text(), QStringLiteral("王小明"));
    QCOMPARE(w.statusLine()->text(), QStringLiteral("当前登陆学员：王小明"));
    QCOMPARE(f.program->tray().hint(), QStringLiteral("当前登陆学员：王小明"));
}

VARNELLE_WINDOW_TEST_MAIN(TestCurrentStudent)
#include "tst_currentstudent.moc"
