// The window-system layer over Qt widgets, and the guarded step.

#include "TestMain.h"
#include "browser/GuardedStep.h"
#include "browser/QtWindowSystem.h"

#include <QDialog>
#include <QPushButton>

#include <memory>
#include <stdexcept>

class TestWindowSystem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void windowsAndOwners();
    void goneWindowsAreHarmless();
    void guardedStepSaysWhetherItCompleted();
};

void TestWindowSystem::windowsAndOwners()
{
    QtWindowSystem ws;
    QWidget main;
    QWidget other;
    auto *box = new QDialog(&main);
    auto *ok = new QPushButton(QStringLiteral("确定"), box);
    auto *nested = new QDialog(box); // owned by the box, not by the main window
    auto unowned = std::make_unique<QDialog>();
    auto *mine = new QDialog(&main);
    QtWindowSystem::markProgramDialog(mine);

    const auto h = &QtWindowSystem::handleOf;
    const QList<QWidget *> shown = {&main, &other, box, nested, mine};
    for (QWidget *w : shown)
        w->show();
    auto *hidden = new QDialog(&main);
    const QList<WindowSystem::Handle> top = ws.topLevelWindows();
    // Only what is on the screen.
    QVERIFY(!top.contains(h(hidden)));
    QVERIFY(!top.contains(h(unowned.get())));
    for (QWidget *w : shown)
        QVERIFY(top.contains(h(w)));
    QCOMPARE(ws.owner(h(box)), h(&main));
    QCOMPARE(ws.owner(h(nested)), h(box));
    QCOMPARE(ws.owner(h(unowned.get())), WindowSystem::None);
    QCOMPARE(ws.owner(h(&main)), WindowSystem::None);
    QCOMPARE(ws.owner(h(ok)), WindowSystem::None); // not a top-level window
    QVERIFY(ws.isProgramDialog(h(mine)));
    QVERIFY(!ws.isProgramDialog(h(box)));
}

void TestWindowSystem::goneWindowsAreHarmless()
{
    QtWindowSystem ws;
    QWidget main;
    auto *box = new QDialog(&main);
    QtWindowSystem::markProgramDialog(box);
    box->show();
    const WindowSystem::Handle hb = QtWindowSystem::handleOf(box);
    delete box;
    QVERIFY(!ws.topLevelWindows().contains(hb));
    QCOMPARE(ws.owner(hb), WindowSystem::None);
    QVERIFY(!ws.isProgramDialog(hb));
    QCOMPARE(ws.owner(WindowSystem::None), WindowSystem::None);
}

void TestWindowSystem::guardedStepSaysWhetherItCompleted()
{
    int reached = 0;
    QVERIFY(guardedStep([&] { ++reached; }));
    QVERIFY(!guardedStep([&] {
        throw PageError(QStringLiteral("no element"));
        ++reached;
    }));
    QCOMPARE(reached, 1);
    // Only the page-access layer's failures are a step's to drop; a fault of the program goes on up.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, guardedStep([] { throw std::logic_error("fault"); }));
}

VARNELLE_TEST_MAIN(TestWindowSystem)
#include "tst_windowsystem.moc"
