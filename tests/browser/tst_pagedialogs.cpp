// The boxes that real pages raise: shown as the program's own boxes owned by the main window,
// answered by the dialog dismissal, and answered "no" when their document goes away.

#include "LocalPages.h"
#include "PageWaits.h"
#include "TestMain.h"
#include "ViewList.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/BrowserTabs.h"
#include "browser/DialogDismissal.h"
#include "browser/PageAccess.h"
#include "browser/PageDialog.h"
#include "browser/PageError.h"
#include "browser/PageHealthReports.h"
#include "browser/QtWindowSystem.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString dialogsPage = QStringLiteral(R"HTML(<!DOCTYPE html><title>boxes</title><body>
<button id="alerting" onclick="alert('已保存'); document.getElementById('out').textContent = 'after the box'">save</button>
<div id="out"></div>)HTML");

// Asks before it is left; the engine shows that question only once someone has clicked the page,
// and the page says in its title when that click has arrived.
const QString leavePage = QStringLiteral(R"HTML(<!DOCTYPE html><title>leave</title>
<body style="margin:0"><div style="position:fixed;inset:0"></div>
<script>
  addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = '进度尚未保存'; });
  addEventListener('mousedown', () => { document.title = 'clicked'; });
</script>)HTML");

// A box still open after this is ended with this result, so that a broken dismissal fails the test
// instead of hanging it.
constexpr int kBoxLimitMs = 15000;
constexpr int kTimedOut = 99;

QStringList buttonTexts(const QWidget *parent)
{
    QStringList texts;
    for (const QPushButton *b : parent->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
        texts << b->text();
    return texts;
}

// Records the boxes a page opens, as they looked when they opened and how they ended. whileOpen
// runs inside the box's own event loop, once the box is showing.
class BoxWatch : public QObject
{
public:
    struct Seen {
        PageDialog::Kind kind;
        WindowSystem::Handle owner;
        QStringList buttons;   // direct children of the box
        QString message;       // the first label's text
        QString contentText; // the leave-page question's content area
        QStringList contentButtons;
        int result = -1;
    };

    explicit BoxWatch(WebPage *page)
    {
        connect(page, &WebPage::dialogOpened, this, [this](PageDialog *box) { opened(box); });
    }

    QList<Seen> seen;
    std::function<void(PageDialog *box, qsizetype index)> whileOpen;

private:
    void opened(PageDialog *box)
    {
        const qsizetype index = seen.size();
        Seen s {box->kind(), QtWindowSystem().owner(QtWindowSystem::handleOf(box)), buttonTexts(box), {}, {}, {}};
        if (const auto *label = box->findChild<QLabel *>())
            s.message = label->text();
        if (const auto *content = box->findChild<QWidget *>(QStringLiteral("content"), Qt::FindDirectChildrenOnly)) {
            s.contentText = content->windowTitle();
            for (const QPushButton *b : content->findChildren<QPushButton *>())
                s.contentButtons << b->text();
        }
        seen << s;
        connect(box, &QDialog::finished, this, [this, index](int result) { seen[index].result = result; });
        QTimer::singleShot(kBoxLimitMs, box, [box] { box->done(kTimedOut); });
        if (whileOpen)
            QTimer::singleShot(0, box, [this, box, index] { whileOpen(box, index); });
    }
};

} // namespace

class TestPageDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void dismissalAnswersPageBoxes_data();
    void dismissalAnswersPageBoxes();
    void clickRaisingAnAlertReturnsOnceAnswered();
    void pageOperationsDuringABoxFailAtOnce();
    void boxOfAGoneDocumentAnswersNo_data();
    void boxOfAGoneDocumentAnswersNo();
    void leavePageQuestion_data();
    void leavePageQuestion();
    void stayingKeepsThePage();
    void boxesBelongToTheDialogOwner();
    void floodingDocumentGetsNoMoreBoxes_data();
    void floodingDocumentGetsNoMoreBoxes();
    void boxesAfterAPauseAreAllShown();
    void floodedDocumentIsLeftWithoutAQuestion();

private:
    WebView *openPage(const QString &path);
    // Clicks the page by hand, as a person would, and waits until the page has seen the click.
    bool clickByHand(WebView *view);

    LocalPages m_pages;
    Timings m_timings = Timings::defaults();
    std::unique_ptr<BrowserProfile> m_profile;
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<ViewList> m_tabs;
    QtWindowSystem m_windows;
    std::unique_ptr<DialogDismissal> m_dismissal;
};

void TestPageDialogs::initTestCase()
{
    QVERIFY(m_pages.isListening());
    m_pages.set(QStringLiteral("/dialogs.html"), dialogsPage);
    m_pages.set(QStringLiteral("/leave.html"), leavePage);
    m_pages.set(QStringLiteral("/second.html"), QStringLiteral("<title>second</title><body>second page"));
    m_pages.set(QStringLiteral("/marker.html"), QStringLiteral("<title>marker</title><body>marker"));
    m_profile = std::make_unique<BrowserProfile>(QString(), true);
    qRegisterMetaType<WebPage *>();
    m_timings.dialogTimer = 100ms;
    QVERIFY(m_timings.isConsistent());
}

void TestPageDialogs::init()
{
    m_main = std::make_unique<QWidget>();
    m_main->setWindowTitle(QStringLiteral("main"));
    m_tabs = std::make_unique<ViewList>(m_profile->profile());
    m_dismissal = std::make_unique<DialogDismissal>(m_timings, m_windows, QtWindowSystem::handleOf(m_main.get()));
}

void TestPageDialogs::cleanup()
{
    m_dismissal.reset();
    m_tabs.reset();
    m_main.reset();
}

WebView *TestPageDialogs::openPage(const QString &path)
{
    WebView *view = m_tabs->add();
    view->webPage()->setDialogOwner(m_main.get());
    return load(view, m_pages.url(path)) ? view : nullptr;
}

bool TestPageDialogs::clickByHand(WebView *view)
{
    view->show();
    if (!QTest::qWaitForWindowExposed(view) || !view->focusProxy())
        return false;
    QWidget *input = view->focusProxy();
    const QPoint at = input->rect().center();
    QSignalSpy title(view->page(), &QWebEnginePage::titleChanged);
    // The engine drops a click that comes too soon after the view is shown, and says nothing:
    // the click is repeated until the page reports one.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTest::mousePress(input, Qt::LeftButton, {}, at);
        QTest::mouseRelease(input, Qt::LeftButton, {}, at);
        if (title.wait(500))
            return view->title() == QStringLiteral("clicked");
    }
    return false;
}

// --- Answered by the dismissal ----------------------------------------------------------------

void TestPageDialogs::dismissalAnswersPageBoxes_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<PageDialog::Kind>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("answer");

    const QStringList okOnly{QStringLiteral("确定")};
    const QStringList okCancel{QStringLiteral("确定"), QStringLiteral("取消")};
    QTest::newRow("alert") << QStringLiteral("alert('<b>保存 & 退出</b>'); document.title = 'answer:done'")
                           << PageDialog::Kind::Alert << QStringLiteral("<b>保存 & 退出</b>") << okOnly
                           << QStringLiteral("answer:done");
    QTest::newRow("confirmation") << QStringLiteral("document.title = 'answer:' + confirm('继续吗？')")
                                  << PageDialog::Kind::Confirmation << QStringLiteral("继续吗？") << okCancel
                                  << QStringLiteral("answer:true");
    QTest::newRow("prompt with a default")
        << QStringLiteral("document.title = 'answer:' + prompt('姓名', '张三 <&>')") << PageDialog::Kind::Prompt
        << QStringLiteral("姓名") << okCancel << QStringLiteral("answer:张三 <&>");
    QTest::newRow("prompt without a default") << QStringLiteral("document.title = 'answer:' + prompt('姓名')")
                                              << PageDialog::Kind::Prompt << QStringLiteral("姓名") << okCancel
                                              << QStringLiteral("answer:");
}

void TestPageDialogs::dismissalAnswersPageBoxes()
{
    QFETCH(QString, script);
    QFETCH(PageDialog::Kind, kind);
    QFETCH(QString, message);
    QFETCH(QStringList, buttons);
    QFETCH(QString, answer);
    WebView *view = openPage(QStringLiteral("/dialogs.html"));
    QVERIFY(view);
    BoxWatch watch(view->webPage());
    m_dismissal->timer()->start();

    QSignalSpy title(view->page(), &QWebEnginePage::titleChanged);
    view->page()->runJavaScript(script);
    QVERIFY(title.wait(20000));

    QCOMPARE(view->title(), answer);
    QCOMPARE(watch.seen.size(), 1);
    const BoxWatch::Seen &box = watch.seen.constFirst();
    QCOMPARE(box.kind, kind);
    QCOMPARE(box.owner, QtWindowSystem::handleOf(m_main.get()));
    QCOMPARE(box.buttons, buttons);
    QCOMPARE(box.message, message);
    QCOMPARE(box.result, int(QDialog::Accepted));
}

void TestPageDialogs::clickRaisingAnAlertReturnsOnceAnswered()
{
    WebView *view = openPage(QStringLiteral("/dialogs.html"));
    QVERIFY(view);
    BoxWatch watch(view->webPage());
    PageAccess access(*m_tabs, m_timings);
    const PageElementRef button = access.PageElement(access.TabDocument(0), QStringLiteral("alerting"));
    m_dismissal->timer()->start();

    access.ClickElement(button);

    // By the time the click comes back, the box has been answered and the page's handler has run on.
    QCOMPARE(watch.seen.size(), 1);
    QCOMPARE(watch.seen.constFirst().kind, PageDialog::Kind::Alert);
    QCOMPARE(watch.seen.constFirst().result, int(QDialog::Accepted));
    QCOMPARE(access.ElementText(access.PageElement(access.TabDocument(0), QStringLiteral("out"))),
             QStringLiteral("after the box"));
}

void TestPageDialogs::pageOperationsDuringABoxFailAtOnce()
{
    WebView *view = openPage(QStringLiteral("/dialogs.html"));
    QVERIFY(view);
    WebView *other = openPage(QStringLiteral("/second.html"));
    QVERIFY(other);
    BoxWatch watch(view->webPage());
    PageAccess access(*m_tabs, m_timings);
    const PageElementRef button = access.PageElement(access.TabDocument(0), QStringLiteral("alerting"));
    // A timer tick inside the open box (as the panel and keep-alive ticks run there) reads a page:
    // the engine answers nobody while the box is open, so the read fails at once rather than
    // holding the box open for the whole page-script limit after it has been answered.
    qint64 readMs = -1;
    bool readFailed = false;
    watch.whileOpen = [&](PageDialog *box, qsizetype) {
        QElapsedTimer clock;
        clock.start();
        for (int tab : {0, 1}) {
            try {
                access.BodyText(access.TabDocument(tab));
            } catch (const PageError &) {
                readFailed = true;
            }
        }
        readMs = clock.elapsed();
        box->accept();
    };

    access.ClickElement(button);

    QCOMPARE(watch.seen.size(), 1);
    QVERIFY(readFailed);
    QVERIFY2(readMs >= 0 && readMs < 1000, qPrintable(QString::number(readMs)));
    // Once the box is closed, the pages answer again.
    QCOMPARE(access.ElementText(access.PageElement(access.TabDocument(0), QStringLiteral("out"))),
             QStringLiteral("after the box"));
    QVERIFY(access.BodyText(access.TabDocument(1)).contains(QStringLiteral("second page")));
}

// --- Boxes whose document goes ----------------------------------------------------------------

void TestPageDialogs::boxOfAGoneDocumentAnswersNo_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the program loads another page") << QStringLiteral("load");
    QTest::newRow("the program reloads the page") << QStringLiteral("reload");
    QTest::newRow("render process lost") << QStringLiteral("kill");
    QTest::newRow("page closed") << QStringLiteral("close");
}

void TestPageDialogs::boxOfAGoneDocumentAnswersNo()
{
    QFETCH(QString, how);
    WebView *view = openPage(QStringLiteral("/dialogs.html"));
    QVERIFY(view);
    QPointer<WebPage> page = view->webPage();
    BoxWatch watch(page);
    const QUrl second = m_pages.url(QStringLiteral("/second.html"));
    // The dismissal does not run: only the document going away can end the box.
    watch.whileOpen = [&](PageDialog *, qsizetype) {
        if (how == QLatin1String("load"))
            view->load(second);
        else if (how == QLatin1String("reload"))
            view->reload();
        else if (how == QLatin1String("kill"))
            ::kill(pid_t(page->renderProcessPid()), SIGKILL);
        else
            m_tabs->remove(0);
    };
    QSignalSpy opened(page, &WebPage::dialogOpened);
    QSignalSpy finished(page, &QWebEnginePage::loadFinished);
    QSignalSpy terminated(page, &QWebEnginePage::renderProcessTerminated);
    QSignalSpy destroyed(page, &QObject::destroyed);

    page->runJavaScript(QStringLiteral("document.title = 'answer:' + confirm('继续吗？')"));
    // The spy's loop ends once the box's own loop has ended.
    QVERIFY(opened.wait(20000));

    QCOMPARE(watch.seen.size(), 1);
    QCOMPARE(watch.seen.constFirst().result, int(QDialog::Rejected));
    // What ended the box goes on as it would have without one.
    if (how == QLatin1String("load")) {
        QVERIFY(waitForPage(view, second));
    } else if (how == QLatin1String("reload")) {
        QVERIFY(finished.count() > 0 || finished.wait(20000));
        QVERIFY(finished.constLast().constFirst().toBool());
        QCOMPARE(view->url(), m_pages.url(QStringLiteral("/dialogs.html")));
    } else if (how == QLatin1String("kill")) {
        QVERIFY(terminated.count() > 0 || terminated.wait(20000));
    } else {
        // The page outlives its view only until the engine's call has returned.
        QVERIFY(destroyed.count() > 0 || destroyed.wait(20000));
        QVERIFY(!page);
    }

    // The engine carries on: a page opened now raises and gets its boxes as usual.
    m_tabs = std::make_unique<ViewList>(m_profile->profile());
    WebView *next = openPage(QStringLiteral("/dialogs.html"));
    QVERIFY(next);
    QSignalSpy title(next->page(), &QWebEnginePage::titleChanged);
    m_dismissal->timer()->start();
    next->page()->runJavaScript(QStringLiteral("document.title = 'answer:' + confirm('再来？')"));
    QVERIFY(title.wait(20000));
    QCOMPARE(next->title(), QStringLiteral("answer:true"));
}

// --- The leave-page question ------------------------------------------------------------------

void TestPageDialogs::leavePageQuestion_data()
{
    QTest::addColumn<bool>("byThePage");
    QTest::newRow("the program loads another page") << false;
    QTest::newRow("the page goes elsewhere itself") << true;
}

void TestPageDialogs::leavePageQuestion()
{
    QFETCH(bool, byThePage);
    WebView *view = openPage(QStringLiteral("/leave.html"));
    QVERIFY(view);
    QVERIFY(clickByHand(view));
    BoxWatch watch(view->webPage());
    m_dismissal->timer()->start();
    const QUrl second = m_pages.url(QStringLiteral("/second.html"));

    if (byThePage)
        view->page()->runJavaScript(QStringLiteral("location.href = '/second.html'"));
    else
        view->load(second);
    QVERIFY(waitForPage(view, second));

    QCOMPARE(watch.seen.size(), 1);
    const BoxWatch::Seen &box = watch.seen.constFirst();
    QCOMPARE(box.kind, PageDialog::Kind::LeavePage);
    QCOMPARE(box.owner, QtWindowSystem::handleOf(m_main.get()));
    QVERIFY(box.buttons.isEmpty());
    QCOMPARE(box.contentText, QString());
    QCOMPARE(box.contentButtons, (QStringList{QStringLiteral("离开此页(&L)"), QStringLiteral("留在此页(&S)")}));
    QCOMPARE(box.result, int(QDialog::Accepted));
}

void TestPageDialogs::stayingKeepsThePage()
{
    WebView *view = openPage(QStringLiteral("/leave.html"));
    QVERIFY(view);
    QVERIFY(clickByHand(view));
    BoxWatch watch(view->webPage());
    // The first question is answered "stay" by hand; the dismissal answers the next one.
    watch.whileOpen = [&](PageDialog *box, qsizetype index) {
        if (index > 0)
            return;
        QPushButton *stay = nullptr;
        for (QPushButton *b : box->findChildren<QPushButton *>()) {
            if (b->text() == QStringLiteral("留在此页(&S)"))
                stay = b;
        }
        QVERIFY(stay);
        stay->click();
        m_dismissal->timer()->start();
    };
    const int secondRequests = m_pages.requests(QStringLiteral("/second.html"));
    QSignalSpy opened(view->webPage(), &WebPage::dialogOpened);
    view->load(m_pages.url(QStringLiteral("/second.html")));
    QVERIFY(opened.wait(20000));

    // The document is still there and has heard the answer (it answers after the engine has).
    QSignalSpy title(view->page(), &QWebEnginePage::titleChanged);
    view->page()->runJavaScript(QStringLiteral("document.title = 'stayed at ' + location.pathname"));
    QVERIFY(title.wait(10000));
    QCOMPARE(view->title(), QStringLiteral("stayed at /leave.html"));
    // A navigation that "stay" had let through would have started before the marker's.
    QVERIFY(loadMarker(view, m_pages.url(QStringLiteral("/marker.html"))));

    QCOMPARE(m_pages.requests(QStringLiteral("/second.html")), secondRequests);
    QCOMPARE(watch.seen.size(), 2);
    QCOMPARE(watch.seen[0].result, int(QDialog::Rejected));
    QCOMPARE(watch.seen[1].kind, PageDialog::Kind::LeavePage);
    QCOMPARE(watch.seen[1].result, int(QDialog::Accepted));
}

// --- Who owns the boxes -----------------------------------------------------------------------

void TestPageDialogs::boxesBelongToTheDialogOwner()
{
    QWidget window;
    auto *tabWidget = new QTabWidget(&window);
    QWidget owner;
    BrowserTabs tabs(tabWidget, m_profile->profile());
    WebView *before = tabs.addPage();
    // Without an owner, the window that shows the page owns its boxes.
    QCOMPARE(before->webPage()->dialogOwner(), &window);

    tabs.setDialogOwner(&owner);
    WebView *after = tabs.addPage();
    QCOMPARE(before->webPage()->dialogOwner(), &owner);
    QCOMPARE(after->webPage()->dialogOwner(), &owner);
}

// --- A page that raises boxes without end ------------------------------------------------------

// What the document asks once its boxes are stopped, and what it is answered.
void TestPageDialogs::floodingDocumentGetsNoMoreBoxes_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("answer");
    QTest::newRow("alert") << QStringLiteral("alert('又一次'); document.title = 'answer:alert'")
                           << QStringLiteral("answer:alert");
    QTest::newRow("confirmation") << QStringLiteral("document.title = 'answer:' + confirm('继续吗？')")
                                  << QStringLiteral("answer:false");
    QTest::newRow("prompt") << QStringLiteral("document.title = 'answer:' + prompt('姓名', '张三')")
                            << QStringLiteral("answer:null");
}

void TestPageDialogs::floodingDocumentGetsNoMoreBoxes()
{
    QFETCH(QString, script);
    QFETCH(QString, answer);
    WebView *view = openPage(QStringLiteral("/dialogs.html"));
    QVERIFY(view);
    BoxWatch watch(view->webPage());
    QSignalSpy stopped(&PageHealthReports::instance(), &PageHealthReports::boxesStopped);
    m_dismissal->timer()->start();

    // Each box comes as soon as the one before is answered.
    view->page()->runJavaScript(
        QStringLiteral("for (let i = 0; i < 40; ++i) alert('第' + i + '次'); document.title = 'flood over'"));
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("flood over"), 30000);
    QCOMPARE(watch.seen.size(), WebPage::kBoxesInARow);
    for (const BoxWatch::Seen &box : std::as_const(watch.seen))
        QCOMPARE(box.result, int(QDialog::Accepted));
    QVERIFY(view->webPage()->areBoxesStopped());
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.constFirst().at(1).toUrl(), m_pages.url(QStringLiteral("/dialogs.html")));

    // Afterwards the document is answered without a box, and told so no more.
    view->page()->runJavaScript(script);
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), answer, 20000);
    QCOMPARE(watch.seen.size(), WebPage::kBoxesInARow);
    QCOMPARE(stopped.count(), 1);

    // The next document may raise boxes again.
    QVERIFY(load(view, m_pages.url(QStringLiteral("/dialogs.html"))));
    QVERIFY(!view->webPage()->areBoxesStopped());
    view->page()->runJavaScript(QStringLiteral("alert('新的文档'); document.title = 'new document'"));
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("new document"), 20000);
    QCOMPARE(watch.seen.size(), WebPage::kBoxesInARow + 1);
    QCOMPARE(watch.seen.constLast().message, QStringLiteral("新的文档"));
}

void TestPageDialogs::boxesAfterAPauseAreAllShown()
{
    WebView *view = openPage(QStringLiteral("/dialogs.html"));
    QVERIFY(view);
    BoxWatch watch(view->webPage());
    QSignalSpy stopped(&PageHealthReports::instance(), &PageHealthReports::boxesStopped);
    m_dismissal->timer()->start();

    // More boxes than may come in a row, each a little longer after the answer to the one before
    // than a script's next box comes.
    const int pauseMs = int(WebPage::boxRepeatGap().count()) + 300;
    const int count = WebPage::kBoxesInARow + 2;
    view->page()->runJavaScript(QStringLiteral("let i = 0; function next() { alert('第' + i + '次');"
                                               " if (++i < %1) setTimeout(next, %2); else document.title = 'all shown'; }"
                                               " next();")
                                    .arg(count)
                                    .arg(pauseMs));
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("all shown"), 60000);
    QCOMPARE(watch.seen.size(), count);
    QVERIFY(!view->webPage()->areBoxesStopped());
    QCOMPARE(stopped.count(), 0);
}

// A document whose boxes are stopped still lets the program load another one over it: its
// question whether to leave is answered "leave" without a box.
void TestPageDialogs::floodedDocumentIsLeftWithoutAQuestion()
{
    WebView *view = openPage(QStringLiteral("/leave.html"));
    QVERIFY(view);
    QVERIFY(clickByHand(view));
    BoxWatch watch(view->webPage());
    m_dismissal->timer()->start();
    view->page()->runJavaScript(
        QStringLiteral("for (let i = 0; i < 20; ++i) alert('第' + i + '次'); document.title = 'flood over'"));
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("flood over"), 30000);
    QVERIFY(view->webPage()->areBoxesStopped());
    QCOMPARE(watch.seen.size(), WebPage::kBoxesInARow);

    const QUrl second = m_pages.url(QStringLiteral("/second.html"));
    view->load(second);
    QVERIFY(waitForPage(view, second));
    QCOMPARE(watch.seen.size(), WebPage::kBoxesInARow);
}

VARNELLE_TEST_MAIN(TestPageDialogs)
#include "tst_pagedialogs.moc"
