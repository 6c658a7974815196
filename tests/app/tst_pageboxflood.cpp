// A page that raises box after box does not take the window: the person's clicks reach the tool
// buttons, the window's close ends the program, SIGTERM ends it whatever is open, and the page's
// boxes stop after a few in a row, which the run journal tells once. Each case runs the program's
// own event loop, as the program does, so that ending it is seen as the program sees it.

#include "LocalPages.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "accounts/StudentDialog.h"
#include "browser/DialogDismissal.h"
#include "browser/MessageBoxes.h"
#include "browser/PageHealthReports.h"
#include "browser/WebPage.h"
#include "browser/WebView.h"
#include "study/RunJournal.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

#include <csignal>

namespace {

// One box after another, each raised as soon as the one before is answered, without end.
const QString floodPage = QStringLiteral(R"HTML(<!DOCTYPE html><title>flood</title><body>
<div id="out">0</div>
<script>
  let n = 0;
  function again() { alert('第' + (++n) + '次'); document.getElementById('out').textContent = n; setTimeout(again, 0); }
  again();
</script>)HTML");

// Should the program not end, the loop is ended with this code, so the test fails instead of hanging.
constexpr int kNotEnded = 77;
constexpr int kGuardMs = 60000;
// What the issue allows between the request to end and the end.
constexpr qint64 kEndLimitMs = 5000;

const QString stoppedText = QStringLiteral("接连弹出提示框");

int stoppedEntries(const RunJournal &journal)
{
    int count = 0;
    for (const RunJournal::Entry &entry : journal.entries()) {
        if (entry.kind == RunJournal::Kind::Recovery && entry.text.contains(stoppedText))
            ++count;
    }
    return count;
}

} // namespace

class TestPageBoxFlood : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void windowStaysThePersons_data();
    void windowStaysThePersons();
    void terminationEndsWhateverIsOpen_data();
    void terminationEndsWhateverIsOpen();

private:
    // The program started on the flood page as its home page.
    bool startOnFloodPage();
    // Runs the program's loop until it ends; its exit code, or kNotEnded.
    int runProgram();

    LocalPages m_pages;
    std::unique_ptr<WindowFixture> m_f;
};

void TestPageBoxFlood::initTestCase()
{
    QVERIFY(m_pages.isListening());
    m_pages.set(QStringLiteral("/flood.html"), floodPage);
    qRegisterMetaType<WebPage *>();
}

void TestPageBoxFlood::init()
{
    MessageBoxes::clearTestState();
    // Boxes come at once after each answer on the page here, but a loaded machine may stretch
    // "at once": the gap of the program's real table, not the test scale's hundredth of it.
    Timings timings = WindowFixture::testTimings();
    timings.boxFloodGap = Timings::defaults().boxFloodGap;
    m_f = std::make_unique<WindowFixture>(true, timings);
}

void TestPageBoxFlood::cleanup()
{
    m_f.reset();
}

bool TestPageBoxFlood::startOnFloodPage()
{
    if (!m_f->dbase.saveMainURL(m_pages.url(QStringLiteral("/flood.html")).toString()))
        return false;
    m_f->program->start();
    return true;
}

int TestPageBoxFlood::runProgram()
{
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kNotEnded); });
    guard.start(kGuardMs);
    return QCoreApplication::exec();
}

// closeAtBox: the window is closed while this box of the page is open; -1: once the page's boxes
// have stopped and the page has answered a script after that.
void TestPageBoxFlood::windowStaysThePersons_data()
{
    QTest::addColumn<int>("closeAtBox");
    QTest::newRow("closed while a box is open") << 2;
    QTest::newRow("closed after the boxes stopped") << -1;
}

void TestPageBoxFlood::windowStaysThePersons()
{
    QFETCH(int, closeAtBox);
    Tfrm_main &w = *m_f->window;
    QDialog &students = m_f->automation->studentDialog();
    QVERIFY(startOnFloodPage());

    int boxes = 0;
    bool modalWhileBoxOpen = false;
    bool studentsOpened = false;
    bool pageAnsweredAfterStop = false;
    QElapsedTimer sinceClose;
    const auto closeWindow = [&] {
        sinceClose.start();
        // As the window system's close request comes: it reaches a window only while no modal
        // window blocks it, which is checked above for every box.
        w.windowHandle()->close();
    };

    connect(w.tabs().tabView(0)->webPage(), &WebPage::dialogOpened, &w, [&](PageDialog *box) {
        const int index = boxes++;
        QTimer::singleShot(0, box, [&, box, index] {
            modalWhileBoxOpen = modalWhileBoxOpen || QGuiApplication::modalWindow() != nullptr;
            if (index == 0) {
                // The person presses "学员管理" while the box is open: the click comes through the
                // window system, which drops clicks on a window blocked by a modal one.
                QTimer::singleShot(0, &students, [&] {
                    studentsOpened = students.isVisible() && QApplication::activeModalWidget() == &students;
                    students.reject();
                });
                QPushButton *button = w.ui().Btn_xygn;
                QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {},
                    button->mapTo(&w, button->rect().center()));
            }
            if (index == closeAtBox && box->isVisible())
                closeWindow();
        });
    });
    QSignalSpy stopped(&PageHealthReports::instance(), &PageHealthReports::boxesStopped);
    if (closeAtBox < 0) {
        // Once stopped, the page answers the program again (the keep-alive reads it so), and its
        // script goes on without boxes.
        connect(&PageHealthReports::instance(), &PageHealthReports::boxesStopped, &w, [&] {
            QTimer::singleShot(0, &w, [&] {
                w.tabs().tabView(0)->page()->runJavaScript(
                    QStringLiteral("Number(document.getElementById('out').textContent)"), [&](const QVariant &n) {
                        pageAnsweredAfterStop = n.toInt() > WebPage::kBoxesInARow;
                        closeWindow();
                    });
            });
        });
    }

    QCOMPARE(runProgram(), 0);
    QVERIFY2(sinceClose.isValid() && sinceClose.elapsed() < kEndLimitMs,
        qPrintable(QString::number(sinceClose.isValid() ? sinceClose.elapsed() : -1)));
    QVERIFY(studentsOpened);
    QVERIFY(!modalWhileBoxOpen);
    QVERIFY(!w.isVisible());
    if (closeAtBox < 0) {
        QCOMPARE(boxes, WebPage::kBoxesInARow);
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.constFirst().at(1).toUrl(), m_pages.url(QStringLiteral("/flood.html")));
        QVERIFY(pageAnsweredAfterStop);
        QCOMPARE(stoppedEntries(m_f->automation->journal()), 1);
    } else {
        QCOMPARE(boxes, closeAtBox + 1);
        QCOMPARE(stopped.count(), 0);
    }
}

// What is open over the page's box when the session's request to end comes: nothing more,
// 学员管理, or 学员管理 with the error box it shows when the database fails it.
void TestPageBoxFlood::terminationEndsWhateverIsOpen_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("dialogsOver");
    QTest::newRow("SIGTERM, a page box open") << int(SIGTERM) << 0;
    QTest::newRow("SIGINT, a page box open") << int(SIGINT) << 0;
    QTest::newRow("SIGTERM, 学员管理 open over a page box") << int(SIGTERM) << 1;
    QTest::newRow("SIGINT, 连接数据库出错 over 学员管理") << int(SIGINT) << 2;
}

void TestPageBoxFlood::terminationEndsWhateverIsOpen()
{
    QFETCH(int, signalNumber);
    QFETCH(int, dialogsOver);
    Tfrm_main &w = *m_f->window;
    QDialog &students = m_f->automation->studentDialog();
    // The page's boxes are left open: only the signal may end them.
    m_f->automation->dialogDismissal().timer()->stop();
    QVERIFY(startOnFloodPage());

    QElapsedTimer sinceSignal;
    bool studentsWereOpen = false;
    bool errorBoxWasOpen = false;
    const auto endSession = [&] {
        sinceSignal.start();
        ::raise(signalNumber);
    };
    connect(w.tabs().tabView(0)->webPage(), &WebPage::dialogOpened, &w, [&](PageDialog *box) {
        QTimer::singleShot(0, box, [&] {
            if (dialogsOver == 0) {
                endSession();
                return;
            }
            QTimer::singleShot(0, &students, [&] {
                studentsWereOpen = students.isVisible();
                if (dialogsOver == 1) {
                    endSession();
                    return;
                }
                // The box the program shows there, as it shows its own boxes (built here: under
                // test the program's boxes are not shown).
                QMessageBox error(QMessageBox::Critical, QStringLiteral("错误"), QStringLiteral("连接数据库出错!"),
                    QMessageBox::Ok, &students);
                QTimer::singleShot(0, &error, [&] {
                    errorBoxWasOpen = error.isVisible();
                    endSession();
                });
                error.exec();
            });
            w.ui().Btn_xygn->click();
        });
    });

    const int ended = runProgram();
    // Boxes the page raises from here on are answered again, so nothing is left waiting.
    m_f->automation->dialogDismissal().timer()->start();
    QCOMPARE(ended, 0);
    QVERIFY2(sinceSignal.isValid() && sinceSignal.elapsed() < kEndLimitMs,
        qPrintable(QString::number(sinceSignal.isValid() ? sinceSignal.elapsed() : -1)));
    QCOMPARE(studentsWereOpen, dialogsOver >= 1);
    QCOMPARE(errorBoxWasOpen, dialogsOver >= 2);
    QVERIFY(!w.isVisible());
    // The program would end here; the dialog its loop left on the screen goes with it.
    students.reject();
}

VARNELLE_WINDOW_TEST_MAIN(TestPageBoxFlood)
#include "tst_pageboxflood.moc"
