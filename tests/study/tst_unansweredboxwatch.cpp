// The watch over boxes that the dismissal cannot answer, on the real dismissal and window-system
// layer with boxes built from widgets: a box nothing presses is told once after it has stayed open
// for the set time and cleared when it goes; the page's own boxes, which the dismissal answers, are
// never told, even when a page raises one after the other. The dismissal ticks on its own timer;
// the time a box has waited is read from a clock the test moves between ticks.

#include "WindowTestMain.h"
#include "base/ManualSteadyClock.h"
#include "base/Timings.h"
#include "browser/DialogDismissal.h"
#include "browser/PageBoxes.h"
#include "browser/PageDialog.h"
#include "browser/QtWindowSystem.h"
#include "study/HandOff.h"
#include "study/UnansweredBoxWatch.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>

using std::chrono::milliseconds;

namespace {

// The dismissal ticks fast; a box's limit stays the program's own minute, which only the test's
// clock goes through.
Timings watchTimings()
{
    Timings t;
    t.dialogTimer = milliseconds(10);
    return t;
}

// A box in another display language: its buttons are none of those the dismissal presses.
std::unique_ptr<QDialog> foreignBox(QWidget *owner)
{
    auto box = std::make_unique<QDialog>(owner);
    box->setWindowTitle(QStringLiteral("Message from webpage"));
    new QPushButton(QStringLiteral("OK"), box.get());
    new QPushButton(QStringLiteral("Cancel"), box.get());
    box->show();
    return box;
}

// The main window with the dismissal ticking over it and the watch after each tick.
struct WatchRig {
    Timings timings = watchTimings();
    QWidget main;
    QtWindowSystem windows;
    HandOff handOff;
    ManualSteadyClock clock;
    DialogDismissal dismissal {timings, windows, QtWindowSystem::handleOf(&main)};
    UnansweredBoxWatch watch {timings, windows, QtWindowSystem::handleOf(&main), dismissal, handOff, clock};
    QSignalSpy handedOff {&handOff, &HandOff::handedOff};

    WatchRig()
    {
        main.show();
        dismissal.timer()->start();
    }
    // Moves the clock through three times as long as a box may wait, a tenth of that wait after
    // each tick of the dismissal, and lets one more tick read it.
    bool tickThroughThreeTimesTheLimit()
    {
        for (int step = 0; step < 30; ++step) {
            if (!nextTick())
                return false;
            clock.advance(timings.unansweredBoxTime / 10);
        }
        return nextTick();
    }
    bool nextTick()
    {
        QSignalSpy tick(&dismissal, &DialogDismissal::tickDone);
        return tick.wait(2000);
    }
};

} // namespace

class TestUnansweredBoxWatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void boxNothingPressesIsToldOnceAfterTheLimit();
    void pageBoxesRaisedOverAndOverAreAnswered_data();
    void pageBoxesRaisedOverAndOverAreAnswered();
};

void TestUnansweredBoxWatch::boxNothingPressesIsToldOnceAfterTheLimit()
{
    WatchRig rig;
    const milliseconds limit = rig.timings.unansweredBoxTime;
    std::unique_ptr<QDialog> box = foreignBox(&rig.main);

    // Its wait starts at the first tick that leaves it open; it is told at the first tick that
    // finds it open for the whole limit, and not a millisecond before.
    QVERIFY(rig.nextTick());
    rig.clock.advance(limit - milliseconds(1));
    QVERIFY(rig.nextTick());
    QVERIFY(rig.nextTick());
    QCOMPARE(rig.handedOff.size(), 0);
    rig.clock.advance(milliseconds(1));
    QVERIFY(rig.nextTick());
    QCOMPARE(rig.handedOff.size(), 1);
    QCOMPARE(rig.handedOff.first().at(0).value<HandOff::Cause>(), HandOff::Cause::UnansweredBox);
    QVERIFY(rig.handedOff.first().at(1).toString().contains(QStringLiteral("对话框")));
    // Nothing pressed it, and it is told only once however long it stays.
    QVERIFY(rig.tickThroughThreeTimesTheLimit());
    QVERIFY(box->isVisible());
    QCOMPARE(rig.handedOff.size(), 1);

    // Gone: the cause is cleared; a new box that stays is told again, after its own wait.
    box.reset();
    QVERIFY(rig.nextTick());
    QVERIFY(!rig.handOff.isRaised(HandOff::Cause::UnansweredBox));
    box = foreignBox(&rig.main);
    QVERIFY(rig.nextTick());
    rig.clock.advance(limit - milliseconds(1));
    QVERIFY(rig.nextTick());
    QCOMPARE(rig.handedOff.size(), 1);
    rig.clock.advance(milliseconds(1));
    QVERIFY(rig.nextTick());
    QCOMPARE(rig.handedOff.size(), 2);
}

void TestUnansweredBoxWatch::pageBoxesRaisedOverAndOverAreAnswered_data()
{
    QTest::addColumn<PageDialog::Kind>("kind");
    QTest::newRow("alert") << PageDialog::Kind::Alert;
    QTest::newRow("confirmation") << PageDialog::Kind::Confirmation;
    // A prompt is answered with the page's default text.
    QTest::newRow("prompt") << PageDialog::Kind::Prompt;
    QTest::newRow("leave-page question") << PageDialog::Kind::LeavePage;
}

void TestUnansweredBoxWatch::pageBoxesRaisedOverAndOverAreAnswered()
{
    QFETCH(PageDialog::Kind, kind);
    WatchRig rig;
    // A page that raises its next box as soon as the last one is answered: there is nearly
    // always a box open, and a new box often takes the handle of the one just gone.
    int answered = 0;
    QPointer<PageDialog> box;
    std::function<void()> raise = [&] {
        box = new PageDialog(kind, QStringLiteral("请确认"), QStringLiteral("默认"), &rig.main);
        PageBoxes::opened(box);
        QObject::connect(
            box, &QDialog::accepted, &rig.main,
            [&] {
                ++answered;
                delete box.data();
                raise();
            },
            Qt::QueuedConnection);
        box->show();
    };
    raise();

    QVERIFY(rig.tickThroughThreeTimesTheLimit());
    QVERIFY2(answered >= 10, qPrintable(QString::number(answered)));
    QCOMPARE(rig.handedOff.size(), 0);
    delete box.data();
}

VARNELLE_WINDOW_TEST_MAIN(TestUnansweredBoxWatch)
#include "tst_unansweredboxwatch.moc"
