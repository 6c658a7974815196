// The window-system layer over Qt widgets, and the guarded step.

#include "TestMain.h"
#include "browser/GuardedStep.h"
#include "browser/QtWindowSystem.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

class TestWindowSystem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ownersChildrenAndDescendants();
    void pressIsSynchronous();
    void goneWindowsAreHarmless();
    void guardedStepSaysWhetherItCompleted();
};

void TestWindowSystem::ownersChildrenAndDescendants()
{
    QtWindowSystem ws;
    QWidget main;
    QWidget other;
    auto *box = new QDialog(&main);
    auto *ok = new QPushButton(QStringLiteral("确定"), box);
    auto *content = new QWidget(box);
    content->setProperty("windowClass", QStringLiteral("DirectUIHWND"));
    auto *inner = new QWidget(content);
    auto *leave = new QPushButton(QStringLiteral("离开此页(&L)"), inner);
    auto *nested = new QDialog(box); // owned by the box, not by the main window
    auto unowned = std::make_unique<QDialog>();
    QMessageBox message(QMessageBox::Information, QStringLiteral("信息"), QStringLiteral("文本"), QMessageBox::Ok, &main);

    const auto h = &QtWindowSystem::handleOf;
    for (QWidget *w : {static_cast<QWidget *>(&main), &other, static_cast<QWidget *>(box), static_cast<QWidget *>(nested)})
        w->show();
    auto *hidden = new QDialog(&main);
    const QList<WindowSystem::Handle> top = ws.topLevelWindows();
    // Only what is on the screen.
    QVERIFY(!top.contains(h(hidden)));
    QVERIFY(!top.contains(h(unowned.get())));
    for (QWidget *w : {static_cast<QWidget *>(&main), &other, static_cast<QWidget *>(box), static_cast<QWidget *>(nested)})
        QVERIFY(top.contains(h(w)));
    QCOMPARE(ws.owner(h(box)), h(&main));
    QCOMPARE(ws.owner(h(nested)), h(box));
    QCOMPARE(ws.owner(h(unowned.get())), WindowSystem::None);
    QCOMPARE(ws.owner(h(&main)), WindowSystem::None);
    QCOMPARE(ws.owner(h(ok)), WindowSystem::None); // not a top-level window

    QCOMPARE(ws.className(h(ok)), QStringLiteral("Button"));
    QCOMPARE(ws.text(h(ok)), QStringLiteral("确定"));
    QCOMPARE(ws.className(h(content)), QStringLiteral("DirectUIHWND"));
    QCOMPARE(ws.text(h(content)), QString());
    QCOMPARE(ws.findChild(h(box), QStringLiteral("Button"), QStringLiteral("确定")), h(ok));
    QCOMPARE(ws.findChild(h(box), QStringLiteral("DirectUIHWND"), QString()), h(content));
    // Direct children only, and whole texts.
    QCOMPARE(ws.findChild(h(box), QStringLiteral("Button"), QStringLiteral("离开此页(&L)")), WindowSystem::None);
    QCOMPARE(ws.findChild(h(box), QStringLiteral("Button"), QStringLiteral("确")), WindowSystem::None);
    // A standard box keeps its buttons inside a button box: never a direct child.
    QCOMPARE(ws.findChild(h(&message), QStringLiteral("Button"), QStringLiteral("OK")), WindowSystem::None);

    const QList<WindowSystem::Handle> below = ws.descendants(h(content));
    QCOMPARE(below, (QList<WindowSystem::Handle>{h(inner), h(leave)}));
    // Owned windows are not descendants.
    QVERIFY(!ws.descendants(h(box)).contains(h(nested)));
}

void TestWindowSystem::pressIsSynchronous()
{
    QtWindowSystem ws;
    QWidget main;
    auto *button = new QPushButton(QStringLiteral("是(&Y)"), &main);
    QSignalSpy clicked(button, &QPushButton::clicked);
    QVERIFY(ws.press(QtWindowSystem::handleOf(button)));
    QCOMPARE(clicked.count(), 1);
    button->setEnabled(false);
    QVERIFY(!ws.press(QtWindowSystem::handleOf(button)));
    QCOMPARE(clicked.count(), 1);
    // Only buttons can be pressed.
    QVERIFY(!ws.press(QtWindowSystem::handleOf(&main)));
}

void TestWindowSystem::goneWindowsAreHarmless()
{
    QtWindowSystem ws;
    auto *box = new QDialog;
    auto *button = new QPushButton(QStringLiteral("确定"), box);
    const WindowSystem::Handle hb = QtWindowSystem::handleOf(box);
    const WindowSystem::Handle hbutton = QtWindowSystem::handleOf(button);
    delete box;
    QVERIFY(!ws.topLevelWindows().contains(hb));
    QCOMPARE(ws.owner(hb), WindowSystem::None);
    QCOMPARE(ws.findChild(hb, QStringLiteral("Button"), QStringLiteral("确定")), WindowSystem::None);
    QVERIFY(ws.descendants(hb).isEmpty());
    QVERIFY(ws.className(hbutton).isEmpty());
    QVERIFY(ws.text(hbutton).isEmpty());
    QVERIFY(!ws.press(hbutton));
    QVERIFY(!ws.press(WindowSystem::None));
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
