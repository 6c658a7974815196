// Hand-offs reaching the person on the real main window: a warning from the tray icon (when the
// desktop has a notification area) and the window asking for attention, once per cause until the
// cause is cleared; the status line keeps what the automation wrote. A box over the window that
// nothing answers arrives there by itself; a dialog of the program's own that waits for the
// person does not. How long a box has waited is read from a clock the test moves.

#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/HandOffNotice.h"
#include "app/StatusLine.h"
#include "app/TrayIcon.h"
#include "base/ManualSteadyClock.h"
#include "base/UserTexts.h"
#include "browser/DialogDismissal.h"
#include "browser/MessageBoxes.h"
#include "study/HandOff.h"
#include "study/RunJournal.h"

#include <QDialog>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>

namespace {

const QString kStatus = UserTexts::runTickFailed;
const QString kTicks = QStringLiteral("自动换课已连续10次读不到课程进度，请检查第一页面是否在课程选择页面。");
const QString kLogin = QStringLiteral("登录页面有验证码，软件无法自动登录。");

} // namespace

class TestHandOffNotice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void oncePerCauseUntilCleared_data();
    void oncePerCauseUntilCleared();
    void boxNobodyAnswersReachesTheTray();
    void programDialogWaitingForThePersonIsNotHandedOff_data();
    void programDialogWaitingForThePersonIsNotHandedOff();

private:
    // The dismissal's next tick over the main window; false when none came.
    bool nextDismissalTick() const;

    // What the program's automation measures elapsed time on.
    ManualSteadyClock m_clock;
    std::unique_ptr<WindowFixture> m_f;
};

void TestHandOffNotice::init()
{
    MessageBoxes::clearTestState();
    m_f = std::make_unique<WindowFixture>(true, WindowFixture::testTimings(), nullptr, &m_clock);
}

void TestHandOffNotice::cleanup()
{
    m_f.reset();
}

bool TestHandOffNotice::nextDismissalTick() const
{
    QSignalSpy tick(&m_f->automation->dialogDismissal(), &DialogDismissal::tickDone);
    return tick.wait(5000);
}

void TestHandOffNotice::oncePerCauseUntilCleared_data()
{
    QTest::addColumn<bool>("trayAvailable");
    QTest::newRow("desktop with a tray") << true;
    QTest::newRow("desktop without a tray") << false;
}

void TestHandOffNotice::oncePerCauseUntilCleared()
{
    QFETCH(bool, trayAvailable);
    Tfrm_main &w = *m_f->window;
    m_f->program->tray().setAvailable(trayAvailable);
    QSignalSpy notified(&m_f->program->tray(), &TrayIcon::notified);
    QSignalSpy attention(&m_f->program->handOffNotice(), &HandOffNotice::attentionRequested);
    m_f->lane->window().setStatusFailed(true);
    w.statusLine()->setText(kStatus);
    HandOff &handOff = m_f->automation->handOff();

    handOff.raise(HandOff::Cause::RunTickFailing, kTicks);
    handOff.raise(HandOff::Cause::RunTickFailing, kTicks);
    handOff.raise(HandOff::Cause::UnknownLoginForm, kLogin);
    handOff.raise(HandOff::Cause::UnknownLoginForm, kLogin);
    QCOMPARE(attention.size(), 2);
    handOff.clear(HandOff::Cause::RunTickFailing);
    handOff.raise(HandOff::Cause::RunTickFailing, kTicks);
    QCOMPARE(attention.size(), 3);

    if (trayAvailable) {
        QCOMPARE(notified.size(), 3);
        const QList<QString> texts {kTicks, kLogin, kTicks};
        for (qsizetype k = 0; k < notified.size(); ++k) {
            QCOMPARE(notified.at(k).at(0).toString(), HandOffNotice::title());
            QCOMPARE(notified.at(k).at(1).toString(), texts.at(k));
        }
    } else {
        QCOMPARE(notified.size(), 0);
    }
    // The status line is the automation's: its text and colour stay.
    QCOMPARE(w.statusLine()->text(), kStatus);
    QVERIFY(w.statusLine()->isFailed());
}

void TestHandOffNotice::boxNobodyAnswersReachesTheTray()
{
    Tfrm_main &w = *m_f->window;
    m_f->program->tray().setAvailable(true);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy notified(&m_f->program->tray(), &TrayIcon::notified);
    QSignalSpy attention(&m_f->program->handOffNotice(), &HandOffNotice::attentionRequested);

    // A box over the main window with buttons the dismissal does not know: told at the first tick
    // after the program's clock has gone through the limit.
    auto *box = new QDialog(&w);
    new QPushButton(QStringLiteral("OK"), box);
    box->show();
    QVERIFY(nextDismissalTick());
    QCOMPARE(notified.size(), 0);
    m_clock.advance(WindowFixture::testTimings().unansweredBoxTime);
    QVERIFY(nextDismissalTick());
    QCOMPARE(notified.size(), 1);
    QCOMPARE(attention.size(), 1);
    QVERIFY(notified.first().at(1).toString().contains(QStringLiteral("对话框")));
    const QString told = notified.first().at(1).toString();
    const QList<RunJournal::Entry> &entries = m_f->automation->journal().entries();
    QVERIFY(std::any_of(entries.cbegin(), entries.cend(), [&](const RunJournal::Entry &entry) {
        return entry.kind == RunJournal::Kind::HandOff && entry.text == told;
    }));
    QVERIFY(box->isVisible());
    delete box;
}

void TestHandOffNotice::programDialogWaitingForThePersonIsNotHandedOff_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("message box of \"转到\" over the main window") << QStringLiteral("QMessageBox");
    QTest::newRow("学员管理") << QStringLiteral("Tfrm_xygl");
}

void TestHandOffNotice::programDialogWaitingForThePersonIsNotHandedOff()
{
    QFETCH(QString, dialog);
    Tfrm_main &w = *m_f->window;
    m_f->program->tray().setAvailable(true);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy notified(&m_f->program->tray(), &TrayIcon::notified);
    const std::chrono::milliseconds limit = WindowFixture::testTimings().unansweredBoxTime;

    // The person opens it and walks away; it stays open, with the dismissal ticking, while the
    // program's clock goes through three times as long as a page's box may wait.
    MessageBoxes::setUnansweredHandler(nullptr);
    QString seenOpen;
    bool ticked = true;
    const auto walkAway = [&] {
        for (int step = 0; step < 3 && ticked; ++step) {
            ticked = nextDismissalTick();
            m_clock.advance(limit);
        }
        ticked = ticked && nextDismissalTick();
        if (auto *open = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            seenOpen = QString::fromLatin1(open->metaObject()->className());
            open->done(QDialog::Rejected);
        }
    };
    QPushButton *button = w.ui().Btn_xygn;
    if (dialog == QStringLiteral("QMessageBox")) {
        // After the first show has put the home page's address there.
        QCoreApplication::processEvents();
        w.ui().lbledit_url->clear();
        button = w.ui().Btn_ref;
    }
    // Armed just before the click, so that it fires inside the dialog's own loop.
    QTimer::singleShot(0, &w, walkAway);
    button->click();
    MessageBoxes::setUnansweredHandler(
        [](const QString &text) { QTest::qFail(qPrintable(text), __FILE__, __LINE__); });
    QVERIFY(ticked);
    QCOMPARE(seenOpen, dialog);
    QCOMPARE(notified.size(), 0);
}

VARNELLE_WINDOW_TEST_MAIN(TestHandOffNotice)
#include "tst_handoffnotice.moc"
