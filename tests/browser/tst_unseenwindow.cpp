// The browsers of a window nobody sees: those on the screen are hidden while the window is minimised
// or hidden (no picture of theirs is drawn) and shown again with the window; their pages keep
// running and stay visible to their scripts all the while.

#include "LocalPages.h"
#include "PageWaits.h"
#include "TestMain.h"
#include "browser/BrowserProfile.h"
#include "browser/BrowserTabs.h"
#include "browser/WebView.h"
#include "browser/WindowSight.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Counts its own timer's ticks in its title, with what the page says of its visibility.
const QString tickingPage = QStringLiteral(
    "<title>start</title><body><input id=field><script>"
    "var ticks = 0;"
    "setInterval(function () { ++ticks; document.title = document.visibilityState + ' ' + ticks; }, 20);"
    "</script>");

} // namespace

class TestUnseenWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void browsersHiddenWhileNobodySees_data();
    void browsersHiddenWhileNobodySees();

private:
    LocalPages m_pages;
    std::unique_ptr<BrowserProfile> m_profile;
};

void TestUnseenWindow::initTestCase()
{
    QVERIFY(m_pages.isListening());
    m_pages.set(QStringLiteral("/ticking.html"), tickingPage);
    m_profile = std::make_unique<BrowserProfile>(QString(), true);
}

void TestUnseenWindow::browsersHiddenWhileNobodySees_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("minimised") << QStringLiteral("minimised");
    QTest::newRow("hidden to the tray") << QStringLiteral("hidden");
}

void TestUnseenWindow::browsersHiddenWhileNobodySees()
{
    QFETCH(QString, how);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *address = new QLineEdit(&window);
    auto *tabWidget = new QTabWidget(&window);
    layout->addWidget(address);
    layout->addWidget(tabWidget);
    BrowserTabs tabs(tabWidget, m_profile->profile());
    WebView *front = tabs.addPage();
    WebView *behind = tabs.addPage();
    window.resize(640, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QUrl ticking = m_pages.url(QStringLiteral("/ticking.html"));
    front->load(ticking);
    behind->load(ticking);
    QVERIFY(waitForPage(front, ticking));
    QVERIFY(waitForPage(behind, ticking));
    QVERIFY(front->isVisible());
    QVERIFY(!behind->isVisible()); // a tab behind another
    // The page has the keyboard, as after a click into it.
    front->setFocus();
    QTRY_VERIFY(front->isAncestorOf(window.focusWidget()) || window.focusWidget() == front);
    QWidget *focus = window.focusWidget();

    WindowSight sight(&window);
    QSignalSpy sightChanges(&sight, &WindowSight::seenChanged);
    if (how == QLatin1String("minimised"))
        window.showMinimized();
    else
        window.hide();
    QTRY_COMPARE(sightChanges.count(), 1);
    QCOMPARE(sightChanges.at(0).at(0).toBool(), false);
    QVERIFY(!sight.isSeen());
    QVERIFY(!front->isVisible());
    if (how == QLatin1String("minimised"))
        QVERIFY(front->isHidden()); // a minimised window's widgets stay visible unless hidden
    QVERIFY(!behind->isHidden()); // was not on the screen: nothing to stop
    QList<WebView *> running {front};
    WebView *later = nullptr;
    if (how == QLatin1String("minimised")) {
        // A page that opens in front while the window is minimised is shown until its first
        // document is there (the engine would take a page never shown for hidden), then hidden.
        later = tabs.addPage();
        tabs.setActivePage(2);
        later->load(ticking);
        QVERIFY(waitForPage(later, ticking));
        QVERIFY(later->isHidden());
        running << later;
    }

    // The pages go on running and take themselves for visible.
    for (WebView *view : std::as_const(running)) {
        const int ticks = runScript(view, QStringLiteral("ticks")).toInt();
        QTRY_VERIFY2(
            view->title().startsWith(QLatin1String("visible ")) && view->title().section(u' ', 1).toInt() > ticks + 2,
            qPrintable(QStringLiteral("title \"%1\" after %2 ticks").arg(view->title()).arg(ticks)));
        QCOMPARE(runScript(view, QStringLiteral("document.visibilityState")).toString(), QStringLiteral("visible"));
    }

    tabs.setActivePage(0);
    if (how == QLatin1String("minimised"))
        window.showNormal();
    else
        window.show();
    QTRY_COMPARE(sightChanges.count(), 2);
    QCOMPARE(sightChanges.at(1).at(0).toBool(), true);
    QTRY_VERIFY(front->isVisible());
    QVERIFY(!behind->isHidden() && !behind->isVisible()); // shown with its tab, which is behind
    // The keyboard is back where it was.
    QTRY_COMPARE(window.focusWidget(), focus);
    if (later) {
        QVERIFY(!later->isHidden());
        tabs.setActivePage(2);
        QVERIFY(later->isVisible());
    }
}

VARNELLE_TEST_MAIN(TestUnseenWindow)
#include "tst_unseenwindow.moc"
