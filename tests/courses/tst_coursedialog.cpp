// The course choice dialog: its controls and their places, the finishing action and the minutes in
// sight and within the mouse's reach, the keyboard's order, what showing, OK, cancel and select-all
// do to the list and the study state, and how the minutes field reads what is typed.

#include "WindowTestMain.h"
#include "browser/MessageBoxes.h"
#include "courses/CourseDialog.h"
#include "courses/CourseList.h"
#include "courses/WholeNumberSpinBox.h"
#include "store/StudyState.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTimer>

#include <functional>
#include <limits>

class TestCourseDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBoxes::clearTestState(); }
    void controls();
    void endOfRunFieldsInSight();
    void mouseChangesTheEndOfRun();
    void keyboardOrder();
    void showingDisplaysStoredValues();
    void okWithoutChosenCourse_data();
    void okWithoutChosenCourse();
    void okStoresTheChoice();
    void selectAllThenOk();
    void cancelStoresNothing_data();
    void cancelStoresNothing();
    void minutesField_data();
    void minutesField();
    void courseListBetweenShowings();
};

namespace {

const QString kChooseFirst = QStringLiteral("请您先选择要自动换课学习的课程！");

// Replaces the list's content. The row count is one more than the number of names because the
// course table's header row counts too: three names give 4 rows, and no names give 1, a table with
// a header only. Clearing comes first, so a second call doesn't add to the earlier courses.
void fill(CourseList &list, const QStringList &names)
{
    list.clearNamesAndLinks();
    list.setRowCount(int(names.size()) + 1);
    for (const QString &name : names)
        list.appendName(name);
}

QStringList threeNames()
{
    return {QStringLiteral("高等数学（一）"), QStringLiteral("大学英语"), QStringLiteral("计算机基础")};
}

// Shows the dialog modally, as the run does, and acts on it once it is open. The action must
// close it; if it does not, the test fails after a while and the dialog is cancelled.
int execWith(Tfrm_cdfk &dialog, const std::function<void(Tfrm_cdfk &)> &act)
{
    // The connection is queued, so the action runs from the event loop that exec() starts and not
    // while the dialog is still being shown. It is single-shot because several tests show the same
    // dialog twice: without that, the first showing's action would run again in the second. The
    // action is captured by value, so the connection keeps its own copy.
    QObject::connect(
        &dialog, &Tfrm_cdfk::formShown, &dialog,
        [&dialog, act] {
            act(dialog);
            // A failing QCOMPARE inside an action returns from the lambda before it reaches its
            // reject() or click, which would leave exec() running. This timer ends such a showing
            // after 20 seconds. The dialog is its context object, so it can't fire once the dialog
            // is destroyed.
            QTimer::singleShot(20000, &dialog, [&dialog] {
                if (dialog.isVisible()) {
                    QTest::qFail("the dialog stayed open", __FILE__, __LINE__);
                    dialog.reject();
                }
            });
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    return dialog.exec();
}

// Clicks where a person's pointer would: at that point of the window, so that whatever lies on
// top there takes the click, not necessarily the widget aimed at.
void clickOnScreen(QWidget *target, QPoint at)
{
    QWidget *window = target->window();
    const QPoint inWindow = target->mapTo(window, at);
    QTest::mouseMove(window->windowHandle(), inWindow);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, inWindow);
}

// Empties the field before typing, so the stored number shown there doesn't become part of the
// entry. The keys go through the field's own input handling, unlike setValue(), which would skip
// the reading of text. An empty text sends no keys and leaves the field blank.
void typeMinutes(Tfrm_cdfk &d, const QString &text)
{
    d.SpinEdit1->clear();
    QTest::keyClicks(d.SpinEdit1, text);
}

} // namespace

void TestCourseDialog::controls()
{
    StudyState state;
    CourseList courses;
    Tfrm_cdfk d(state, courses);
    QCOMPARE(d.windowTitle(), QStringLiteral("自动换课程"));
    QCOMPARE(d.size(), QSize(334, 461));
    QCOMPARE(d.minimumSize(), d.maximumSize());
    QVERIFY(d.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(d.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(d.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(d.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(d.font().pixelSize(), 14);
    // Centred on the desktop: no owner to centre on.
    QVERIFY(!d.parentWidget());

    const struct {
        QWidget *control;
        QWidget *parent;
        QRect place;
        const char *name;
    } places[] = {
        {d.GroupBox1, &d, {14, 354, 314, 68}, "GroupBox1"},
        {d.ComboBox1, d.GroupBox1, {199, 12, 107, 22}, "ComboBox1"},
        {d.SpinEdit1, d.GroupBox1, {238, 39, 68, 23}, "SpinEdit1"},
        {d.CheckListBox1, &d, {14, 37, 314, 311}, "CheckListBox1"},
        {d.Button1, &d, {151, 428, 75, 25}, "Button1"},
        {d.Button2, &d, {241, 428, 75, 25}, "Button2"},
        {d.Button3, &d, {253, 6, 75, 25}, "Button3"},
    };
    for (const auto &p : places) {
        QCOMPARE(p.control->objectName(), QLatin1String(p.name));
        QCOMPARE(p.control->parentWidget(), p.parent);
        QCOMPARE(p.control->geometry(), p.place);
    }
    const struct {
        QLabel *label;
        QWidget *parent;
        QPoint at;
        int width;
        const char *text;
    } labels[] = {
        {d.Label1, &d, {14, 11}, 245, "请选择您要自动换课学习的所有课程："},
        {d.Label3, d.GroupBox1, {55, 16}, 147, "最后一门课程学完时："},
        {d.Label2, d.GroupBox1, {12, 46}, 213, "每门课程要求学习的时间（分钟）："},
    };
    for (const auto &l : labels) {
        QCOMPARE(l.label->parentWidget(), l.parent);
        QCOMPARE(l.label->pos(), l.at);
        // At least as wide as given, and as its text: none is cut off.
        QVERIFY(l.label->width() >= l.width);
        QVERIFY2(l.label->width() >= l.label->sizeHint().width(), l.text);
        QCOMPARE(l.label->text(), QString::fromUtf8(l.text));
    }
    QCOMPARE(d.Button1->text(), QStringLiteral("确定"));
    QCOMPARE(d.Button2->text(), QStringLiteral("取消"));
    QCOMPARE(d.Button3->text(), QStringLiteral("全选 "));
    QVERIFY(d.GroupBox1->title().isEmpty());
    QVERIFY(!d.ComboBox1->isEditable());
    QCOMPARE(d.ComboBox1->count(), 3);
    QCOMPARE(d.ComboBox1->itemText(0), QStringLiteral("停止挂机"));
    QCOMPARE(d.ComboBox1->itemText(1), QStringLiteral("关闭软件"));
    QCOMPARE(d.ComboBox1->itemText(2), QStringLiteral("关闭计算机"));
    QCOMPARE(d.SpinEdit1->minimum(), std::numeric_limits<int>::min());
    QCOMPARE(d.SpinEdit1->maximum(), std::numeric_limits<int>::max());
    QCOMPARE(d.CheckListBox1->count(), 0);
}

void TestCourseDialog::endOfRunFieldsInSight()
{
    StudyState state;
    state.finishAction = FinishAction::PowerOff;
    CourseList courses;
    Tfrm_cdfk d(state, courses);
    // More courses than the list shows at once: it scrolls, it does not grow.
    QStringList many;
    for (int k = 1; k <= 40; ++k)
        many << QStringLiteral("课程%1").arg(k);
    fill(courses, many);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.CheckListBox1->count(), 40);

    // The dialog allows one size: whatever it is asked to take, it keeps that one.
    for (const QSize &asked : {QSize(200, 200), QSize(800, 900), d.size()}) {
        d.resize(asked);
        QCOMPARE(d.size(), QSize(334, 461));
        const QRect list = d.CheckListBox1->geometry();
        for (QWidget *field : {static_cast<QWidget *>(d.ComboBox1), static_cast<QWidget *>(d.SpinEdit1),
                 static_cast<QWidget *>(d.Label2), static_cast<QWidget *>(d.Label3)}) {
            const QString name = field->objectName();
            const QRect place(field->mapTo(&d, QPoint(0, 0)), field->size());
            QVERIFY2(field->isVisible(), qPrintable(name));
            QVERIFY2(!place.intersects(list), qPrintable(name));
            QVERIFY2(d.rect().contains(place), qPrintable(name));
            QVERIFY2(d.GroupBox1->geometry().contains(place), qPrintable(name));
            // Nothing lies over it: what the mouse meets there is the field (at its corners too for
            // the two fields; the frame's label ends under the combo box beside it, past its text).
            const bool control = field == d.ComboBox1 || field == d.SpinEdit1;
            const QList<QPoint> points = control ? QList<QPoint> {place.topLeft(), place.bottomRight(), place.center()}
                                                 : QList<QPoint> {place.center()};
            for (const QPoint &at : points) {
                QWidget *hit = d.childAt(at);
                QVERIFY2(hit == field || field->isAncestorOf(hit), qPrintable(name));
            }
        }
    }
    // The labels' texts end before the fields beside them.
    for (QLabel *label : {d.Label2, d.Label3}) {
        const QRect text(label->pos(), label->sizeHint());
        QVERIFY2(!text.intersects(d.ComboBox1->geometry()), qPrintable(label->objectName()));
        QVERIFY2(!text.intersects(d.SpinEdit1->geometry()), qPrintable(label->objectName()));
    }
    QCOMPARE(d.ComboBox1->currentText(), QStringLiteral("关闭计算机"));
    d.reject();
}

void TestCourseDialog::mouseChangesTheEndOfRun()
{
    StudyState state;
    state.minutesPerCourse = 90;
    CourseList courses;
    Tfrm_cdfk d(state, courses);
    fill(courses, threeNames());
    const int result = execWith(d, [](Tfrm_cdfk &dialog) {
        dialog.CheckListBox1->item(0)->setCheckState(Qt::Checked);
        // The finishing action: its list opened and "关闭计算机" picked, with the mouse only.
        clickOnScreen(dialog.ComboBox1, dialog.ComboBox1->rect().center());
        QAbstractItemView *items = dialog.ComboBox1->view();
        QVERIFY(QTest::qWaitFor([&] { return items->isVisible(); }, 10000));
        const QRect item = items->visualRect(items->model()->index(2, 0));
        // A release that comes too soon after the list opened is taken for the end of the click
        // that opened it; the item is then clicked again.
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (items->isVisible())
                    clickOnScreen(items->viewport(), item.center());
                return !items->isVisible();
            },
            10000));
        QCOMPARE(dialog.ComboBox1->currentIndex(), 2);
        // The minutes: one step up by the field's arrow.
        QStyleOptionSpinBox option;
        option.initFrom(dialog.SpinEdit1);
        option.subControls = QStyle::SC_SpinBoxUp;
        const QRect up = dialog.SpinEdit1->style()->subControlRect(
            QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, dialog.SpinEdit1);
        clickOnScreen(dialog.SpinEdit1, up.center());
        QCOMPARE(dialog.SpinEdit1->value(), 91);
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(state.finishAction, FinishAction::PowerOff);
    QCOMPARE(state.minutesPerCourse, 91);
}

void TestCourseDialog::keyboardOrder()
{
    StudyState state;
    CourseList courses;
    Tfrm_cdfk d(state, courses);
    fill(courses, threeNames());
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QVERIFY(d.CheckListBox1->hasFocus());
    const QList<QWidget *> order{d.Button1, d.SpinEdit1, d.ComboBox1, d.Button2, d.Button3, d.CheckListBox1};
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(next->hasFocus(), qPrintable(next->objectName()));
    }
    // The finishing action and the minutes change without a mouse too.
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(d.SpinEdit1->hasFocus());
    d.SpinEdit1->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("90"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(d.ComboBox1->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(d.ComboBox1->currentIndex(), 1);
    QCOMPARE(d.SpinEdit1->value(), 90);
    d.reject();
}

void TestCourseDialog::showingDisplaysStoredValues()
{
    StudyState state;
    state.finishAction = FinishAction::PowerOff;
    state.minutesPerCourse = 45;
    CourseList courses;
    Tfrm_cdfk d(state, courses);
    QCOMPARE(execWith(d,
                 [](Tfrm_cdfk &dialog) {
                     QCOMPARE(dialog.ComboBox1->currentIndex(), 2);
                     QCOMPARE(dialog.SpinEdit1->value(), 45);
                     dialog.reject();
                 }),
        int(QDialog::Rejected));
    state.finishAction = FinishAction::CloseProgram;
    state.minutesPerCourse = -5;
    QCOMPARE(execWith(d,
                 [](Tfrm_cdfk &dialog) {
                     QCOMPARE(dialog.ComboBox1->currentIndex(), 1);
                     QCOMPARE(dialog.SpinEdit1->value(), -5);
                     dialog.reject();
                 }),
        int(QDialog::Rejected));
}

void TestCourseDialog::okWithoutChosenCourse_data()
{
    QTest::addColumn<QStringList>("courses");
    // With an empty name list, fill() still sets one row, so the dialog has to cope with a table
    // that holds no course.
    QTest::newRow("header only") << QStringList();
    QTest::newRow("none ticked") << threeNames();
}

void TestCourseDialog::okWithoutChosenCourse()
{
    QFETCH(QStringList, courses);
    StudyState state;
    CourseList list;
    Tfrm_cdfk d(state, list);
    fill(list, courses);
    QVERIFY(!d.checksel());
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    bool stayedOpen = true;
    const int result = execWith(d, [&](Tfrm_cdfk &dialog) {
        dialog.ComboBox1->setCurrentIndex(2);
        typeMinutes(dialog, QStringLiteral("30"));
        // OK answers with the box every time, and the dialog stays; only cancel closes it.
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(dialog.Button1, Qt::LeftButton);
            stayedOpen &= dialog.isVisible();
        }
        QTest::mouseClick(dialog.Button2, Qt::LeftButton);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(stayedOpen);
    QCOMPARE(MessageBoxes::shown().size(), 2);
    for (const MessageBoxes::Shown &box : MessageBoxes::shown()) {
        QCOMPARE(box.kind, MessageBoxes::Kind::Plain);
        QCOMPARE(box.text, kChooseFirst);
    }
    QCOMPARE(state.finishAction, FinishAction::Stop);
    QCOMPARE(state.minutesPerCourse, 600);
    QVERIFY(!state.autoSwitchMode);
}

void TestCourseDialog::okStoresTheChoice()
{
    StudyState state;
    CourseList courses;
    Tfrm_cdfk d(state, courses);
    fill(courses, threeNames());
    const int result = execWith(d, [](Tfrm_cdfk &dialog) {
        QCOMPARE(dialog.CheckListBox1->count(), 3);
        QCOMPARE(dialog.CheckListBox1->item(1)->text(), QStringLiteral("大学英语"));
        // Ticked from the keyboard, as a student without a mouse would.
        dialog.CheckListBox1->setCurrentRow(1);
        QTest::keyClick(dialog.CheckListBox1, Qt::Key_Space);
        dialog.ComboBox1->setCurrentIndex(1);
        typeMinutes(dialog, QStringLiteral("45"));
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(MessageBoxes::shown().isEmpty());
    QCOMPARE(state.finishAction, FinishAction::CloseProgram);
    QCOMPARE(state.minutesPerCourse, 45);
    QVERIFY(state.autoSwitchMode);
    // The marks stay with the list for the run.
    QVERIFY(!courses.isChecked(0));
    QVERIFY(courses.isChecked(1));
    QVERIFY(!courses.isChecked(2));
}

void TestCourseDialog::selectAllThenOk()
{
    StudyState state;
    CourseList courses;
    Tfrm_cdfk d(state, courses);
    fill(courses, threeNames());
    courses.setChecked(1, true);
    const int result = execWith(d, [](Tfrm_cdfk &dialog) {
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(dialog.Button3, Qt::LeftButton);
            for (int k = 0; k < 3; ++k)
                QCOMPARE(dialog.CheckListBox1->item(k)->checkState(), Qt::Checked);
        }
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    for (int k = 0; k < 3; ++k)
        QVERIFY(courses.isChecked(k));
    QVERIFY(state.autoSwitchMode);
}

void TestCourseDialog::cancelStoresNothing_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("取消") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("close box") << 2;
}

void TestCourseDialog::cancelStoresNothing()
{
    QFETCH(int, way);
    StudyState state;
    state.finishAction = FinishAction::CloseProgram;
    state.minutesPerCourse = 120;
    CourseList courses;
    Tfrm_cdfk d(state, courses);
    fill(courses, threeNames());
    const int result = execWith(d, [way](Tfrm_cdfk &dialog) {
        dialog.CheckListBox1->item(0)->setCheckState(Qt::Checked);
        dialog.ComboBox1->setCurrentIndex(2);
        typeMinutes(dialog, QStringLiteral("5"));
        if (way == 0)
            QTest::mouseClick(dialog.Button2, Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(dialog.CheckListBox1, Qt::Key_Escape);
        else
            dialog.close();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(state.finishAction, FinishAction::CloseProgram);
    QCOMPARE(state.minutesPerCourse, 120);
    QVERIFY(!state.autoSwitchMode);
    // The next showing displays the stored values again.
    QCOMPARE(execWith(d,
                 [](Tfrm_cdfk &dialog) {
                     QCOMPARE(dialog.ComboBox1->currentIndex(), 1);
                     QCOMPARE(dialog.SpinEdit1->value(), 120);
                     dialog.reject();
                 }),
        int(QDialog::Rejected));
}

void TestCourseDialog::minutesField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("minutes") << QStringLiteral("45") << 45;
    QTest::newRow("zero") << QStringLiteral("0") << 0;
    QTest::newRow("negative") << QStringLiteral("-30") << -30;
    // Text that is not a whole number counts as 0 altogether. "4a5" gives neither 4 nor 45, and
    // the result isn't the earlier value either, since a new state holds 600.
    QTest::newRow("letters") << QStringLiteral("abc") << 0;
    QTest::newRow("digits and letters") << QStringLiteral("4a5") << 0;
    QTest::newRow("nothing") << QString() << 0;
}

void TestCourseDialog::minutesField()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    StudyState state;
    CourseList courses;
    Tfrm_cdfk d(state, courses);
    fill(courses, threeNames());
    const int result = execWith(d, [&](Tfrm_cdfk &dialog) {
        dialog.CheckListBox1->item(2)->setCheckState(Qt::Checked);
        typeMinutes(dialog, typed);
        QCOMPARE(dialog.SpinEdit1->text(), typed);
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(state.minutesPerCourse, stored);
}

void TestCourseDialog::courseListBetweenShowings()
{
    StudyState state;
    CourseList courses;
    Tfrm_cdfk d(state, courses);
    fill(courses, threeNames());
    QCOMPARE(execWith(d,
                 [](Tfrm_cdfk &dialog) {
                     dialog.CheckListBox1->item(0)->setCheckState(Qt::Checked);
                     QTest::mouseClick(dialog.Button1, Qt::LeftButton);
                 }),
        int(QDialog::Accepted));
    // Shown again with the same list: the marks are still there.
    QCOMPARE(execWith(d,
                 [](Tfrm_cdfk &dialog) {
                     QCOMPARE(dialog.CheckListBox1->count(), 3);
                     QCOMPARE(dialog.CheckListBox1->item(0)->checkState(), Qt::Checked);
                     QCOMPARE(dialog.CheckListBox1->item(1)->checkState(), Qt::Unchecked);
                     dialog.reject();
                 }),
        int(QDialog::Rejected));
    // Refilled while closed: the new courses, none ticked.
    fill(courses, {QStringLiteral("新课程")});
    QCOMPARE(execWith(d,
                 [](Tfrm_cdfk &dialog) {
                     QCOMPARE(dialog.CheckListBox1->count(), 1);
                     QCOMPARE(dialog.CheckListBox1->item(0)->text(), QStringLiteral("新课程"));
                     QCOMPARE(dialog.CheckListBox1->item(0)->checkState(), Qt::Unchecked);
                     dialog.reject();
                 }),
        int(QDialog::Rejected));
    QVERIFY(!d.checksel());
}

VARNELLE_WINDOW_TEST_MAIN(TestCourseDialog)
#include "tst_coursedialog.moc"
