// The dismissal of boxes owned by the main window, without a browser: boxes built from plain
// widgets through the window-system layer, and a scripted window system for what widgets cannot
// show (the order of the steps, the end of a search at its first match).

#include "TestMain.h"
#include "base/Timings.h"
#include "browser/DialogDismissal.h"
#include "browser/QtWindowSystem.h"

#include <QDialog>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>

using Handle = WindowSystem::Handle;

namespace {

const QString kYes = QStringLiteral("是(&Y)");
const QString kOk = QStringLiteral("确定");
const QString kLeave = QStringLiteral("离开此页(&L)");
const QString kStay = QStringLiteral("留在此页(&S)");
const QString kContent = QStringLiteral("DirectUIHWND");

// A window system whose windows are records: owners, children, classes and texts set by the test.
// It logs the presses and every read of a class name or text, and can run a hook on each press.
class ScriptedWindows : public WindowSystem
{
public:
    Handle addTopLevel(Handle owner, const QString &text = QString())
    {
        const Handle h = newWindow(QStringLiteral("#32770"), text);
        m_windows[h].owner = owner;
        m_topLevel << h;
        return h;
    }
    Handle addChild(Handle parent, const QString &className, const QString &text)
    {
        const Handle h = newWindow(className, text);
        m_windows[parent].children << h;
        return h;
    }
    void setOwner(Handle window, Handle owner) { m_windows[window].owner = owner; }

    QList<Handle> topLevelWindows() const override { return m_topLevel; }
    Handle owner(Handle window) const override { return m_windows.value(window).owner; }
    Handle findChild(Handle parent, const QString &className, const QString &text) const override
    {
        for (const Handle child : m_windows.value(parent).children) {
            if (m_windows.value(child).className == className && m_windows.value(child).text == text)
                return child;
        }
        return None;
    }
    QList<Handle> descendants(Handle parent) const override
    {
        QList<Handle> result;
        for (const Handle child : m_windows.value(parent).children)
            result << child << descendants(child);
        return result;
    }
    QString className(Handle window) const override
    {
        reads << window;
        return m_windows.value(window).className;
    }
    QString text(Handle window) const override
    {
        reads << window;
        return m_windows.value(window).text;
    }
    bool press(Handle button) override
    {
        presses << button;
        if (onPress)
            onPress(button);
        return true;
    }

    QList<Handle> presses;
    mutable QList<Handle> reads;
    std::function<void(Handle)> onPress;

private:
    struct Window {
        Handle owner = None;
        QString className;
        QString text;
        QList<Handle> children;
    };
    Handle newWindow(const QString &className, const QString &text)
    {
        const Handle h = ++m_last;
        m_windows[h] = Window{None, className, text, {}};
        return h;
    }
    Handle m_last = 100;
    QMap<Handle, Window> m_windows;
    QList<Handle> m_topLevel;
};

// What a test box holds: controls on the box itself or in its content area, who owns the box, and
// what its content area is called.
enum class Place { Box, Content, DeepInContent };
enum class Owner { Main, OtherDialog, Nobody, IsTheMainWindow };
struct Control {
    Place place;
    QString text;
    QString windowClass; // empty: a push button's own class, "Button"
};
struct BoxSpec {
    QList<Control> controls;
    Owner owner = Owner::Main;
    QString contentClass = kContent;
    QString contentText;
};

// The main window with one box built from a BoxSpec, and a spy on every control.
struct BoxRig {
    std::unique_ptr<QWidget> main = std::make_unique<QWidget>();
    std::unique_ptr<QDialog> unowned;
    QList<QPushButton *> controls;
    std::vector<std::unique_ptr<QSignalSpy>> clicks;

    explicit BoxRig(const BoxSpec &spec)
    {
        QWidget *box = nullptr;
        switch (spec.owner) {
        case Owner::Main:
            box = new QDialog(main.get());
            break;
        case Owner::OtherDialog:
            box = new QDialog(new QDialog(main.get()));
            break;
        case Owner::Nobody:
            unowned = std::make_unique<QDialog>();
            box = unowned.get();
            break;
        case Owner::IsTheMainWindow:
            box = main.get();
            break;
        }
        QWidget *content = nullptr;
        QWidget *inner = nullptr;
        for (const Control &c : spec.controls) {
            QWidget *parent = box;
            if (c.place != Place::Box) {
                if (!content) {
                    content = new QWidget(box);
                    content->setProperty("windowClass", spec.contentClass);
                    content->setWindowTitle(spec.contentText);
                    inner = new QWidget(content);
                }
                parent = c.place == Place::Content ? content : inner;
            }
            auto *button = new QPushButton(c.text, parent);
            if (!c.windowClass.isEmpty())
                button->setProperty("windowClass", c.windowClass);
            controls << button;
            clicks.push_back(std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
        }
        // Boxes wait on the screen; the windows that own them are there too.
        main->show();
        box->show();
        if (QWidget *owner = box->parentWidget())
            owner->show();
    }
    Handle mainHandle() const { return QtWindowSystem::handleOf(main.get()); }
};

Control onBox(const QString &text, const QString &windowClass = QString())
{
    return Control{Place::Box, text, windowClass};
}
Control inContent(const QString &text, const QString &windowClass = QString())
{
    return Control{Place::Content, text, windowClass};
}
Control deepInContent(const QString &text)
{
    return Control{Place::DeepInContent, text, QString()};
}
BoxSpec boxWith(const QList<Control> &controls, Owner owner = Owner::Main, const QString &contentClass = kContent,
                const QString &contentText = QString())
{
    return BoxSpec{controls, owner, contentClass, contentText};
}

QString padded(qsizetype width, const QString &tail)
{
    return QString(width, QLatin1Char(' ')) + tail;
}

} // namespace

Q_DECLARE_METATYPE(BoxSpec)

class TestDialogDismissal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void affirmativeButtonOfAnOwnedBox_data();
    void affirmativeButtonOfAnOwnedBox();
    void programMessageBoxesStay_data();
    void programMessageBoxesStay();
    void hiddenDialogIsLeftAlone();
    void twoBoxesInOneTick();
    void windowsGoingDuringTheTick();
    void runningTimerClosesAModalBox();

    void stepsInOrderWhateverEarlierStepsFound();
    void ownerAskedBeforeEachStep_data();
    void ownerAskedBeforeEachStep();
    void searchEndsAtItsFirstMatch();
    void onlyWindowsOwnedByTheMainWindow();
    void childMatch_data();
    void childMatch();
};

// --- Boxes of widgets -------------------------------------------------------------------------

void TestDialogDismissal::affirmativeButtonOfAnOwnedBox_data()
{
    QTest::addColumn<BoxSpec>("spec");
    QTest::addColumn<int>("pressed"); // index into spec.controls; -1: nothing is pressed

    const QString filler252 = padded(252, kLeave); // ends at the 260th character
    const QString filler253 = padded(253, kLeave); // its last character is cut off
    const QString class260 = QString(254, QLatin1Char('X')) + QStringLiteral("Button");
    const QString class261 = QString(255, QLatin1Char('X')) + QStringLiteral("Button");

    QTest::newRow("yes/no box") << boxWith({onBox(QStringLiteral("否(&N)")), onBox(kYes)}) << 1;
    QTest::newRow("alert") << boxWith({onBox(kOk)}) << 0;
    QTest::newRow("confirmation") << boxWith({onBox(kOk), onBox(QStringLiteral("取消"))}) << 0;
    QTest::newRow("leave page") << boxWith({inContent(kStay), inContent(kLeave)}) << 1;
    QTest::newRow("leave page, button deeper in the content")
        << boxWith({deepInContent(kStay), deepInContent(kLeave)}) << 1;
    QTest::newRow("leave page, other case of a to z")
        << boxWith({inContent(QStringLiteral("离开此页(&l)"), QStringLiteral("pushbutton"))}) << 0;
    QTest::newRow("leave text inside a longer text")
        << boxWith({inContent(QStringLiteral("  离开此页(&L)（推荐）"))}) << 0;
    QTest::newRow("leave text ends at the limit") << boxWith({inContent(filler252)}) << 0;
    QTest::newRow("class ends at the limit") << boxWith({inContent(kLeave, class260)}) << 0;

    QTest::newRow("buttons of another class")
        << boxWith({onBox(kYes, QStringLiteral("TButton")), onBox(kOk, QStringLiteral("TButton"))}) << -1;
    QTest::newRow("other texts") << boxWith({onBox(QStringLiteral("OK")), onBox(QStringLiteral("确定(&O)")),
                                             onBox(QStringLiteral(" 确定")), onBox(QStringLiteral("是")),
                                             onBox(QStringLiteral("是(&y)"))})
                                 << -1;
    QTest::newRow("another language") << boxWith({onBox(QStringLiteral("&Yes")), onBox(QStringLiteral("&No")),
                                                  inContent(QStringLiteral("&Leave this page"))})
                                      << -1;
    QTest::newRow("leave button on the box itself") << boxWith({onBox(kLeave)}) << -1;
    QTest::newRow("task dialog without the leave text")
        << boxWith({inContent(kOk), inContent(kYes), inContent(kStay)}) << -1;
    QTest::newRow("content area with a text")
        << boxWith({inContent(kLeave)}, Owner::Main, kContent, QStringLiteral("内容")) << -1;
    QTest::newRow("content area of another class")
        << boxWith({inContent(kLeave)}, Owner::Main, QStringLiteral("DirectUI")) << -1;
    QTest::newRow("leave text past the limit") << boxWith({inContent(filler253)}) << -1;
    QTest::newRow("class past the limit") << boxWith({inContent(kLeave, class261)}) << -1;
    QTest::newRow("leave text on a control of another class")
        << boxWith({inContent(kLeave, QStringLiteral("Static"))}) << -1;
    QTest::newRow("box owned by another dialog")
        << boxWith({onBox(kOk), inContent(kLeave)}, Owner::OtherDialog) << -1;
    QTest::newRow("unowned box") << boxWith({onBox(kYes), inContent(kLeave)}, Owner::Nobody) << -1;
    QTest::newRow("the main window itself") << boxWith({onBox(kOk)}, Owner::IsTheMainWindow) << -1;
}

void TestDialogDismissal::affirmativeButtonOfAnOwnedBox()
{
    QFETCH(BoxSpec, spec);
    QFETCH(int, pressed);
    BoxRig rig(spec);
    QtWindowSystem windows;
    DialogDismissal dismissal(Timings::defaults(), windows, rig.mainHandle());
    QSignalSpy done(&dismissal, &DialogDismissal::tickDone);

    dismissal.QDTimerTimer();

    QCOMPARE(done.count(), 1);
    for (qsizetype i = 0; i < rig.controls.size(); ++i)
        QVERIFY2(rig.clicks[size_t(i)]->count() == (i == pressed ? 1 : 0), qPrintable(rig.controls[i]->text()));
}

void TestDialogDismissal::programMessageBoxesStay_data()
{
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::newRow("confirmation") << (QMessageBox::Ok | QMessageBox::Cancel);
    QTest::newRow("plain") << QMessageBox::StandardButtons(QMessageBox::Ok);
    QTest::newRow("yes/no") << (QMessageBox::Yes | QMessageBox::No);
}

void TestDialogDismissal::programMessageBoxesStay()
{
    QFETCH(QMessageBox::StandardButtons, buttons);
    QWidget main;
    // Built as the program builds its own boxes: standard buttons with the desktop's texts, which
    // are exactly the texts the dismissal presses elsewhere.
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("确认"), QStringLiteral("文本"), buttons, &main);
    const std::pair<QMessageBox::StandardButton, QString> texts[] = {
        {QMessageBox::Ok, kOk}, {QMessageBox::Cancel, QStringLiteral("取消")},
        {QMessageBox::Yes, kYes}, {QMessageBox::No, QStringLiteral("否(&N)")}};
    std::vector<std::unique_ptr<QSignalSpy>> clicks;
    for (const auto &[which, text] : texts) {
        if (QAbstractButton *b = box->button(which)) {
            b->setText(text);
            clicks.push_back(std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
        }
    }
    QCOMPARE(qsizetype(clicks.size()), box->buttons().size());
    box->show();
    QtWindowSystem windows;
    DialogDismissal dismissal(Timings::defaults(), windows, QtWindowSystem::handleOf(&main));

    dismissal.QDTimerTimer();

    for (const auto &spy : clicks)
        QCOMPARE(spy->count(), 0);
    QVERIFY(box->isVisible());
}

void TestDialogDismissal::hiddenDialogIsLeftAlone()
{
    // The program's own dialogs live for the whole run and wait hidden between their uses.
    QWidget main;
    main.show();
    auto *dialog = new QDialog(&main);
    auto *ok = new QPushButton(kOk, dialog);
    QSignalSpy okClicked(ok, &QPushButton::clicked);
    QtWindowSystem windows;
    DialogDismissal dismissal(Timings::defaults(), windows, QtWindowSystem::handleOf(&main));
    dismissal.QDTimerTimer();
    QCOMPARE(okClicked.count(), 0);
    // Shown, it is a box like any other.
    dialog->show();
    dismissal.QDTimerTimer();
    QCOMPARE(okClicked.count(), 1);
}

void TestDialogDismissal::twoBoxesInOneTick()
{
    QWidget main;
    auto *alert = new QDialog(&main);
    auto *ok = new QPushButton(kOk, alert);
    auto *leaveBox = new QDialog(&main);
    auto *content = new QWidget(leaveBox);
    content->setProperty("windowClass", kContent);
    auto *leave = new QPushButton(kLeave, content);
    QSignalSpy okClicked(ok, &QPushButton::clicked);
    QSignalSpy leaveClicked(leave, &QPushButton::clicked);
    alert->show();
    leaveBox->show();
    QtWindowSystem windows;
    DialogDismissal dismissal(Timings::defaults(), windows, QtWindowSystem::handleOf(&main));

    dismissal.QDTimerTimer();

    QCOMPARE(okClicked.count(), 1);
    QCOMPARE(leaveClicked.count(), 1);
}

void TestDialogDismissal::windowsGoingDuringTheTick()
{
    QWidget main;
    // Two boxes that each close the other for good when pressed: whichever the tick meets first,
    // the other has gone by the time the tick reaches it.
    QPointer<QDialog> first = new QDialog(&main);
    QPointer<QDialog> second = new QDialog(&main);
    int presses = 0;
    for (const auto &pair : {std::pair{first, second}, std::pair{second, first}}) {
        const QPointer<QDialog> other = pair.second;
        auto *ok = new QPushButton(kOk, pair.first);
        connect(ok, &QPushButton::clicked, this, [&presses, other] {
            ++presses;
            delete other.data();
        });
    }
    // A box that goes with its own "是(&Y)": the later steps find nothing of it.
    auto *self = new QDialog(&main);
    auto *yes = new QPushButton(kYes, self);
    auto *okOfGone = new QPushButton(kOk, self);
    QSignalSpy yesClicked(yes, &QPushButton::clicked);
    bool okOfGonePressed = false;
    connect(okOfGone, &QPushButton::clicked, this, [&] { okOfGonePressed = true; });
    connect(yes, &QPushButton::clicked, this, [self] { delete self; });
    first->show();
    second->show();
    self->show();
    QtWindowSystem windows;
    DialogDismissal dismissal(Timings::defaults(), windows, QtWindowSystem::handleOf(&main));
    QSignalSpy done(&dismissal, &DialogDismissal::tickDone);

    dismissal.QDTimerTimer();

    QCOMPARE(done.count(), 1);
    QCOMPARE(presses, 1);
    QCOMPARE(int(bool(first)) + int(bool(second)), 1);
    QCOMPARE(yesClicked.count(), 1);
    QVERIFY(!okOfGonePressed);
}

void TestDialogDismissal::runningTimerClosesAModalBox()
{
    QWidget main;
    QDialog box(&main);
    auto *ok = new QPushButton(kOk, &box);
    connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    Timings timings;
    timings.dialogTimer = std::chrono::milliseconds(20);
    QtWindowSystem windows;
    DialogDismissal dismissal(timings, windows, QtWindowSystem::handleOf(&main));
    dismissal.timer()->start();
    // Only a limit for a broken dismissal: it ends the box with "no", which fails the test.
    QTimer::singleShot(10000, &box, &QDialog::reject);

    // The tick runs inside the box's own event loop, as it must for a box that holds up a page.
    QCOMPARE(box.exec(), int(QDialog::Accepted));
}

// --- The steps, on a scripted window system ---------------------------------------------------

void TestDialogDismissal::stepsInOrderWhateverEarlierStepsFound()
{
    ScriptedWindows windows;
    const Handle main = windows.addTopLevel(WindowSystem::None);
    const Handle box = windows.addTopLevel(main);
    // Children in the reverse order of the steps: the order comes from the steps, not the box.
    const Handle content = windows.addChild(box, kContent, QString());
    const Handle leave = windows.addChild(content, QStringLiteral("Button"), kLeave);
    const Handle ok = windows.addChild(box, QStringLiteral("Button"), kOk);
    const Handle yes = windows.addChild(box, QStringLiteral("Button"), kYes);
    DialogDismissal dismissal(Timings::defaults(), windows, main);

    dismissal.QDTimerTimer();

    QCOMPARE(windows.presses, (QList<Handle>{yes, ok, leave}));
}

void TestDialogDismissal::ownerAskedBeforeEachStep_data()
{
    QTest::addColumn<int>("leavesAfter"); // the press after which the box belongs to nobody; 0: never
    QTest::addColumn<int>("presses");
    QTest::newRow("stays owned") << 0 << 3;
    QTest::newRow("leaves after yes") << 1 << 1;
    QTest::newRow("leaves after OK") << 2 << 2;
}

void TestDialogDismissal::ownerAskedBeforeEachStep()
{
    QFETCH(int, leavesAfter);
    QFETCH(int, presses);
    ScriptedWindows windows;
    const Handle main = windows.addTopLevel(WindowSystem::None);
    const Handle box = windows.addTopLevel(main);
    windows.addChild(box, QStringLiteral("Button"), kYes);
    windows.addChild(box, QStringLiteral("Button"), kOk);
    windows.addChild(windows.addChild(box, kContent, QString()), QStringLiteral("Button"), kLeave);
    windows.onPress = [&](Handle) {
        if (windows.presses.size() == leavesAfter)
            windows.setOwner(box, WindowSystem::None);
    };
    DialogDismissal dismissal(Timings::defaults(), windows, main);

    QVERIFY(dismissal.DismissEnumProc(box, main));

    QCOMPARE(windows.presses.size(), presses);
}

void TestDialogDismissal::searchEndsAtItsFirstMatch()
{
    ScriptedWindows windows;
    const Handle box = windows.addTopLevel(WindowSystem::None);
    const Handle content = windows.addChild(box, kContent, QString());
    const Handle label = windows.addChild(content, QStringLiteral("Static"), kLeave);
    const Handle group = windows.addChild(content, QStringLiteral("Group"), QString());
    const Handle first = windows.addChild(group, QStringLiteral("Button"), kLeave);
    const Handle second = windows.addChild(content, QStringLiteral("Button"), kLeave);
    DialogDismissal dismissal(Timings::defaults(), windows, WindowSystem::None);

    QCOMPARE(dismissal.FindChildWindow(content, QStringLiteral("Button"), kLeave), first);
    QVERIFY(windows.reads.contains(label));
    QVERIFY(!windows.reads.contains(second));
    QCOMPARE(dismissal.FindChildWindow(content, QStringLiteral("Button"), QStringLiteral("不在")), WindowSystem::None);
    QCOMPARE(dismissal.FindChildWindow(label, QStringLiteral("Button"), kLeave), WindowSystem::None);
}

void TestDialogDismissal::onlyWindowsOwnedByTheMainWindow()
{
    ScriptedWindows windows;
    const Handle main = windows.addTopLevel(WindowSystem::None);
    const Handle other = windows.addTopLevel(main);
    const Handle unowned = windows.addTopLevel(WindowSystem::None);
    const Handle ofOther = windows.addTopLevel(other);
    const Handle ofMain = windows.addTopLevel(main);
    for (const Handle w : {main, unowned, ofOther, ofMain})
        windows.addChild(w, QStringLiteral("Button"), kOk);
    const Handle pressed = windows.findChild(ofMain, QStringLiteral("Button"), kOk);

    DialogDismissal dismissal(Timings::defaults(), windows, main);
    for (const Handle w : windows.topLevelWindows())
        QVERIFY(dismissal.DismissEnumProc(w, main));
    QCOMPARE(windows.presses, QList<Handle>{pressed});

    // Without a main window no window counts as its own, not even the unowned ones.
    windows.presses.clear();
    DialogDismissal withoutMain(Timings::defaults(), windows, WindowSystem::None);
    withoutMain.QDTimerTimer();
    QVERIFY(windows.presses.isEmpty());
}

void TestDialogDismissal::childMatch_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keyClass");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<bool>("matches");

    const QString button = QStringLiteral("Button");
    QTest::newRow("whole class and text") << button << kLeave << button << kLeave << true;
    QTest::newRow("pieces") << QStringLiteral("DirectUIButtonX") << QStringLiteral("请离开此页(&L)吧") << button
                            << kLeave << true;
    QTest::newRow("case of a to z, window side") << QStringLiteral("BUTTON") << QStringLiteral("leave (&l)")
                                                 << button << QStringLiteral("LEAVE (&L)") << true;
    QTest::newRow("case of a to z, key side") << button << QStringLiteral("LEAVE") << QStringLiteral("bUtToN")
                                              << QStringLiteral("leave") << true;
    QTest::newRow("empty key matches anything") << button << QStringLiteral("x") << QString() << QString() << true;
    QTest::newRow("class lacks the piece") << QStringLiteral("Static") << kLeave << button << kLeave << false;
    QTest::newRow("text lacks the piece") << button << QStringLiteral("离开此页") << button << kLeave << false;
    QTest::newRow("é is not a to z") << button << QStringLiteral("é") << button << QStringLiteral("É") << false;
    QTest::newRow("dotless i is not a to z") << button << QStringLiteral("ı") << button << QStringLiteral("I")
                                             << false;
    QTest::newRow("sharp s is not a to z") << button << QStringLiteral("ß") << button << QStringLiteral("SS")
                                           << false;
    QTest::newRow("full-width a is not a to z") << button << QStringLiteral("ａ") << button
                                                << QStringLiteral("Ａ") << false;
    QTest::newRow("text read up to the limit") << button << padded(252, kLeave) << button << kLeave << true;
    QTest::newRow("text beyond the limit unseen") << button << padded(253, kLeave) << button << kLeave << false;
    QTest::newRow("class beyond the limit unseen")
        << QString(255, QLatin1Char('x')) + button << kLeave << button << kLeave << false;
}

void TestDialogDismissal::childMatch()
{
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(QString, keyClass);
    QFETCH(QString, keyText);
    QFETCH(bool, matches);
    ScriptedWindows windows;
    const Handle box = windows.addTopLevel(WindowSystem::None);
    const Handle window = windows.addChild(box, className, text);
    DialogDismissal dismissal(Timings::defaults(), windows, WindowSystem::None);

    // False ends the search: it is the answer for a match.
    QCOMPARE(dismissal.ChildMatchProc(window, ControlInfor{keyClass, keyText}), !matches);
}

VARNELLE_TEST_MAIN(TestDialogDismissal)
#include "tst_dialogdismissal.moc"
