// The dismissal of page boxes over the main window, without a browser: page boxes entered where
// pages enter them, beside the program's own dialogs and message boxes and boxes of other windows.

#include "TestMain.h"
#include "base/Timings.h"
#include "browser/DialogDismissal.h"
#include "browser/PageBoxes.h"
#include "browser/PageDialog.h"
#include "browser/QtWindowSystem.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A page box as a page opens it: entered in the list and shown.
PageDialog *openPageBox(PageDialog::Kind kind, QWidget *owner, const QString &defaultText = QString())
{
    auto *box = new PageDialog(kind, QStringLiteral("消息"), defaultText, owner);
    PageBoxes::opened(box);
    box->show();
    return box;
}

Timings fastTicks()
{
    Timings timings;
    timings.dialogTimer = 20ms;
    return timings;
}

} // namespace

class TestDialogDismissal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyKindGoesOn_data();
    void everyKindGoesOn();
    void onlyShownPageBoxesOfTheMainWindow();
    void boxesInTheOrderTheyOpened();
    void boxClosedByAnEarlierAnswer();
};

// Inside the box's own event loop, as for a box that holds up a page: the running timer answers it
// with the button that goes on.
void TestDialogDismissal::everyKindGoesOn_data()
{
    QTest::addColumn<PageDialog::Kind>("kind");
    QTest::addColumn<QString>("pressed");
    QTest::newRow("alert") << PageDialog::Kind::Alert << PageDialog::okText();
    QTest::newRow("confirmation") << PageDialog::Kind::Confirmation << PageDialog::okText();
    QTest::newRow("prompt") << PageDialog::Kind::Prompt << PageDialog::okText();
    QTest::newRow("leave page") << PageDialog::Kind::LeavePage << PageDialog::leaveText();
}

void TestDialogDismissal::everyKindGoesOn()
{
    QFETCH(PageDialog::Kind, kind);
    QFETCH(QString, pressed);
    QWidget main;
    main.show();
    QPointer<PageDialog> box = new PageDialog(kind, QStringLiteral("继续吗？"), QStringLiteral("张三"), &main);
    PageBoxes::opened(box);
    // What a person pressing that button would get.
    QPushButton *button = nullptr;
    for (QPushButton *b : box->findChildren<QPushButton *>()) {
        if (b->text() == pressed)
            button = b;
    }
    QVERIFY(button);
    QSignalSpy finished(box.data(), &QDialog::finished);
    QtWindowSystem windows;
    DialogDismissal dismissal(fastTicks(), windows, QtWindowSystem::handleOf(&main));
    dismissal.timer()->start();
    // Only a limit for a broken dismissal: it ends the box with "no", which fails the test.
    QTimer::singleShot(10000, box, &QDialog::reject);

    QCOMPARE(box->exec(), int(QDialog::Accepted));
    QCOMPARE(box->promptText(), kind == PageDialog::Kind::Prompt ? QStringLiteral("张三") : QString());
    button->click(); // the person's way gives the same answer
    QCOMPARE(box->result(), int(QDialog::Accepted));
    delete box.data();
    QVERIFY(!PageBoxes::open().contains(box.data()));
}

void TestDialogDismissal::onlyShownPageBoxesOfTheMainWindow()
{
    QWidget main;
    main.show();
    auto *otherDialog = new QDialog(&main);
    otherDialog->show();
    // Left alone: the program's own boxes and dialogs, with the very texts a page box shows; page
    // boxes of another window, of none, and one not (or no longer) shown.
    QMessageBox message(QMessageBox::Question, QStringLiteral("确认"), QStringLiteral("文本"),
        QMessageBox::Ok | QMessageBox::Cancel, &main);
    message.button(QMessageBox::Ok)->setText(PageDialog::okText());
    message.show();
    auto *programDialog = new QDialog(&main);
    auto *ok = new QPushButton(PageDialog::okText(), programDialog);
    QSignalSpy okClicked(ok, &QPushButton::clicked);
    programDialog->show();
    const QList<PageDialog *> stay = {openPageBox(PageDialog::Kind::Alert, otherDialog),
        openPageBox(PageDialog::Kind::Confirmation, nullptr), openPageBox(PageDialog::Kind::LeavePage, &main)};
    stay.last()->hide();
    // Answered: a shown page box of the main window.
    PageDialog *answered = openPageBox(PageDialog::Kind::Confirmation, &main);
    QSignalSpy answeredFinished(answered, &QDialog::finished);

    QtWindowSystem windows;
    DialogDismissal dismissal(fastTicks(), windows, QtWindowSystem::handleOf(&main));
    QSignalSpy done(&dismissal, &DialogDismissal::tickDone);
    dismissal.QDTimerTimer();

    QCOMPARE(done.count(), 1);
    QCOMPARE(answeredFinished.count(), 1);
    QCOMPARE(answered->result(), int(QDialog::Accepted));
    QVERIFY(message.isVisible());
    QCOMPARE(okClicked.count(), 0);
    QVERIFY(programDialog->isVisible());
    for (PageDialog *box : stay)
        QCOMPARE(box->result(), 0);
    QVERIFY(stay.at(0)->isVisible() && stay.at(1)->isVisible());

    // Without a main window nothing counts as its own.
    PageDialog *unowned = openPageBox(PageDialog::Kind::Alert, nullptr);
    DialogDismissal noMain(fastTicks(), windows, WindowSystem::None);
    noMain.QDTimerTimer();
    QVERIFY(unowned->isVisible());
    qDeleteAll(stay);
    delete unowned;
    delete answered;
}

void TestDialogDismissal::boxesInTheOrderTheyOpened()
{
    QWidget main;
    main.show();
    QList<PageDialog *> boxes;
    QStringList answered;
    for (const char *name : {"first", "second", "third"}) {
        PageDialog *box = openPageBox(PageDialog::Kind::Alert, &main);
        box->setObjectName(QLatin1String(name));
        connect(box, &QDialog::finished, &main, [&answered, box] { answered << box->objectName(); });
        boxes << box;
    }
    // The second to open is raised above the others: the order is the opening order, not the
    // stacking of windows.
    boxes.at(1)->raise();
    QtWindowSystem windows;
    DialogDismissal dismissal(fastTicks(), windows, QtWindowSystem::handleOf(&main));
    dismissal.QDTimerTimer();
    QCOMPARE(answered, (QStringList {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    qDeleteAll(boxes);
}

// Answering one box may end another before the tick reaches it (its page goes on and loads
// another document, which answers that box "no"); the tick goes on without touching it.
void TestDialogDismissal::boxClosedByAnEarlierAnswer()
{
    QWidget main;
    main.show();
    PageDialog *first = openPageBox(PageDialog::Kind::Confirmation, &main);
    QPointer<PageDialog> second = openPageBox(PageDialog::Kind::LeavePage, &main);
    PageDialog *third = openPageBox(PageDialog::Kind::Alert, &main);
    connect(first, &QDialog::accepted, &main, [&second] {
        second->reject();
        delete second.data();
    });
    QtWindowSystem windows;
    DialogDismissal dismissal(fastTicks(), windows, QtWindowSystem::handleOf(&main));
    dismissal.QDTimerTimer();
    QVERIFY(second.isNull());
    QCOMPARE(first->result(), int(QDialog::Accepted));
    QCOMPARE(third->result(), int(QDialog::Accepted));
    QCOMPARE(PageBoxes::open().size(), 2);
    delete first;
    delete third;
    QVERIFY(PageBoxes::open().isEmpty());
}

VARNELLE_TEST_MAIN(TestDialogDismissal)
#include "tst_dialogdismissal.moc"
