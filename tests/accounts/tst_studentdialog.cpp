// The student management dialog: its controls, adding, changing and deleting students against a
// fresh database, the messages and focus for each refusal, and what reaches the database file.

#include "PipeRelease.h"
#include "TempAppFolder.h"
#include "WindowTestMain.h"
#include "accounts/MinutesSpinBox.h"
#include "accounts/StudentDialog.h"
#include "base/Settings.h"
#include "base/UserTexts.h"
#include "browser/MessageBoxes.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>

#include <memory>

#include <sys/stat.h>

class TestStudentDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void controls();
    void minutesRowIsCutOff();
    void addStoresTrimmedStudent();
    void addRefusesDuplicateAfterTrim();
    void missingField_data();
    void missingField();
    void changeToTakenNameChangesNothing();
    void changeKeepingNameThenFirstSelected();
    void noStudents();
    void deleteCancelThenOk();
    void deleteLastStudentEmptiesChangePage();
    void storedMinutesSavedBackWithinBounds_data();
    void storedMinutesSavedBackWithinBounds();
    void typedMinutes_data();
    void typedMinutes();
    void oddInputStoredVerbatim_data();
    void oddInputStoredVerbatim();
    void passwordOnlyProtectedOnDisk();
    void unreadablePasswordShowsNoStaleData();
    void keyFileMissing();
    void keyThatCannotBeReadIsToldOnWrite();
    void overLongFieldRefused_data();
    void overLongFieldRefused();
    void longStoredValueShownWholeNeverCut();
    void studentGoneMeanwhile();
    void storeFailureOnShow();
    void reusedBetweenShowings();
    void screenshots();

private:
    // The vault works in a folder under m_folder, and the database is built with the vault.
    // Members are destroyed in reverse order of declaration, so this order also takes the database
    // down first when cleanup has not run.
    std::unique_ptr<TempAppFolder> m_folder;
    std::unique_ptr<PasswordVault> m_vault;
    std::unique_ptr<Tdm_Dbase> m_db;
    // Handed to each dialog. controls changes the host in it, so init sets it back to the
    // defaults.
    Settings m_settings;
};

namespace {

// Texts taken from UserTexts follow the program's wording. Those spelled out here pin it, so a
// changed wording in the dialog fails the tests.
const QString kAdded = UserTexts::studentAdded;
const QString kChanged = QStringLiteral("修改学员成功!");
const QString kStoreFailed = UserTexts::storeFailed;
const QString kRetypePassword = QStringLiteral("密码无法读出，请重新输入密码");
// Also the address the add page offers under default Settings: oddInputStoredVerbatim leaves
// xz_url alone and expects this address in the stored row.
const QString kLoginUrl = QStringLiteral("http://www.varnelle.cn/Space/Login.aspx");

// Takes the name as the box shows it, which is trimmed: typing " 张三 " gives a message about 张三.
QString takenOnChange(const QString &name)
{
    return QStringLiteral("学员：") + name + QStringLiteral(" 在系统中已存在，修改学员失败。换个其它学员姓名试试。");
}

// The account ends in the length of the name, so 张三 and 李四 both get 110101199001012. Accounts need
// not differ between students; only the name must be unique.
StudentRecord student(const QString &name, const QString &password = QStringLiteral("pw-123"), int minutes = 600)
{
    return {name, kLoginUrl, QStringLiteral("11010119900101") + QString::number(name.size()), password, minutes};
}

using Box = QPair<MessageBoxes::Kind, QString>;

// Reduces the log to kind and text, in the order the boxes came up, so that a test can compare the
// whole list at once. That also proves that no further box appeared since the last clearTestState.
QList<Box> boxes()
{
    QList<Box> result;
    for (const MessageBoxes::Shown &box : MessageBoxes::shown())
        result.append({box.kind, box.text});
    return result;
}

// Presses a button with answers queued for the boxes it is expected to raise; a box more fails
// the test through the unanswered handler.
void press(QPushButton *button, int expectedBoxes = 1, QMessageBox::StandardButton answer = QMessageBox::Ok)
{
    // Forgets the boxes of earlier steps, so that boxes() afterwards holds only those of this
    // click. Answers left in the queue go too.
    MessageBoxes::clearTestState();
    for (int i = 0; i < expectedBoxes; ++i)
        MessageBoxes::setNextAnswer(answer);
    // click() returns only after the connected slots have run, so the boxes have been raised and
    // answered by the next line. On a disabled button it does nothing, and the answers left in the
    // queue then fail the check.
    button->click();
    // A failed QVERIFY2 in a helper marks the test as failed but returns from the helper only; the
    // calling test runs on.
    QVERIFY2(!MessageBoxes::hasQueuedAnswers(), "fewer boxes than expected");
}

// Chooses a student on the change page as a user would. The name must match an entry exactly,
// including case.
void pick(Tfrm_xygl &d, const QString &name)
{
    const int index = d.xg_ccxy->findText(name);
    QVERIFY(index >= 0);
    d.xg_ccxy->setCurrentIndex(index);
    // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex, so it
    // is emitted by hand. Without it the change page would not be told of the pick.
    Q_EMIT d.xg_ccxy->activated(index);
}

QStringList items(const QComboBox *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->itemText(i);
    return names;
}

// The order is name, address, account, password, the same as in the database columns. The minutes
// are left out because they are a number and are compared on their own.
QStringList changeFields(const Tfrm_xygl &d)
{
    return {d.xg_name->text(), d.xg_url->text(), d.xg_user->text(), d.xg_pass->text()};
}

} // namespace

void TestStudentDialog::init()
{
    MessageBoxes::clearTestState();
    m_folder = std::make_unique<TempAppFolder>();
    // When init fails, Qt Test does not run the test function, so no test works on a folder that
    // could not be made.
    QVERIFY(m_folder->isValid());
    m_vault = std::make_unique<PasswordVault>(m_folder->keyFolder());
    m_db = std::make_unique<Tdm_Dbase>(m_folder->path(), *m_vault);
    m_settings = Settings();
}

void TestStudentDialog::cleanup()
{
    // The reverse of the order in init: the database goes before the vault it was given, and both
    // go before the folder that holds their files.
    m_db.reset();
    m_vault.reset();
    m_folder.reset();
}

// Every column of every student as the file holds it, the password in its stored form.
static QStringList rawStudents(const TempAppFolder &folder)
{
    QStringList rows;
    // Sorting by rowid keeps the rows in the order they were inserted, so two snapshots can be
    // compared row by row. The columns of a row are joined with '|'; keyFileMissing relies on this
    // to cut out the password, which is field 3 counted from 0.
    folder.execRaw(QStringLiteral("SELECT * FROM xy ORDER BY rowid"), &rows);
    return rows;
}

void TestStudentDialog::controls()
{
    // Must be set before the dialog is built. The dialog is never shown in this test, so the
    // address checked further down can only come from its constructor.
    m_settings.platformLoginHost = QStringLiteral("login.example.localhost:8080");
    Tfrm_xygl d(*m_db, m_settings);
    QCOMPARE(d.windowTitle(), QStringLiteral("学员管理"));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    QCOMPARE(d.minimumSize(), d.maximumSize());
    QVERIFY(!(d.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(d.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!d.parentWidget());
    QCOMPARE(d.PageControl1->count(), 3);
    QCOMPARE(d.PageControl1->tabText(0), QStringLiteral("新增学员"));
    QCOMPARE(d.PageControl1->tabText(1), QStringLiteral("修改学员"));
    QCOMPARE(d.PageControl1->tabText(2), QStringLiteral("删除学员"));
    QCOMPARE(d.Button2->text(), QStringLiteral("关闭"));
    QCOMPARE(d.xz->text(), QStringLiteral("增加"));
    QCOMPARE(d.xg->text(), QStringLiteral("修改"));
    QCOMPARE(d.sc_del->text(), QStringLiteral("删除"));

    // Each field with its label on its left, in its page.
    const struct {
        QWidget *field;
        QLabel *label;
        QWidget *page;
        const char *name;
        const char *text;
    } fields[] = {
        {d.xz_name, d.Label1, d.TabSheet1, "xz_name", "学员姓名："},
        {d.xz_url, d.Label2, d.TabSheet1, "xz_url", "登陆网址："},
        {d.xz_user, d.Label3, d.TabSheet1, "xz_user", "身份证号："},
        {d.xz_pass, d.Label4, d.TabSheet1, "xz_pass", "学员密码："},
        {d.xz_time, d.Label5, d.TabSheet1, "xz_time", "每门课程要求学习时间："},
        {d.xg_ccxy, d.Label7, d.TabSheet2, "xg_ccxy", "已存在的学员："},
        {d.xg_name, d.Label8, d.TabSheet2, "xg_name", "学员姓名："},
        {d.xg_url, d.Label9, d.TabSheet2, "xg_url", "登陆网址："},
        {d.xg_user, d.Label10, d.TabSheet2, "xg_user", "身份证号："},
        {d.xg_pass, d.Label11, d.TabSheet2, "xg_pass", "学员密码："},
        {d.xg_time, d.Label12, d.TabSheet2, "xg_time", "每门课程要求学习时间："},
        {d.sc_ccxy, d.Label14, d.TabSheet3, "sc_ccxy", "已存在的学员："},
    };
    for (const auto &f : fields) {
        QCOMPARE(f.field->objectName(), QLatin1String(f.name));
        QVERIFY2(f.page->isAncestorOf(f.field), f.name);
        QCOMPARE(f.label->text(), QString::fromUtf8(f.text));
        // geometry() and x() are relative to the parent, so the comparison on the next line means
        // something only when label and field share one.
        QCOMPARE(f.label->parentWidget(), f.field->parentWidget());
        // right() is x + width - 1, the last column inside the label. A label at x 10 that is 80
        // wide ends at 89, so a field at 90 passes and one at 89 fails.
        QVERIFY2(f.label->geometry().right() < f.field->x(), f.name);
    }
    QCOMPARE(d.Label6->text(), QStringLiteral("分钟"));
    QCOMPARE(d.Label13->text(), QStringLiteral("分钟"));
    for (QLineEdit *pass : {d.xz_pass, d.xg_pass}) {
        QCOMPARE(pass->echoMode(), QLineEdit::Password);
        // The style is asked with the widget itself, so that a style set for this one field
        // counts. The answer is a character code, hence the comparison with int('*').
        QCOMPARE(pass->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, pass), int('*'));
    }
    for (QComboBox *list : {d.xg_ccxy, d.sc_ccxy}) {
        QVERIFY(!list->isEditable());
        QCOMPARE(list->count(), 0);
    }
    for (MinutesSpinBox *minutes : {d.xz_time, d.xg_time}) {
        QCOMPARE(minutes->minimum(), 10);
        QCOMPARE(minutes->maximum(), 10000);
        QCOMPARE(minutes->value(), 600);
    }
    // Only the host and port come from the settings; the scheme and the path are fixed.
    QCOMPARE(d.xz_url->text(), QStringLiteral("http://login.example.localhost:8080/Space/Login.aspx"));
    // xz_url is missing from this list because it starts out filled, while the change page's
    // address stays empty until a student is loaded.
    for (QLineEdit *empty : {d.xz_name, d.xz_user, d.xz_pass, d.xg_name, d.xg_url, d.xg_user, d.xg_pass})
        QVERIFY2(empty->text().isEmpty(), qPrintable(empty->objectName()));
}

// The minutes row exists and counts as visible, yet it lies outside its group box, which clips it
// away. The dialog still reads and stores its value, so hiding or removing these widgets is a
// different thing and fails here.
void TestStudentDialog::minutesRowIsCutOff()
{
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const auto check = [&](int page, QGroupBox *frame, const QList<QWidget *> &row, const QList<QWidget *> &seen) {
        // Widgets on a tab page that is not in front are not visible at all, so the page has to be
        // brought up before anything is measured.
        d.PageControl1->setCurrentIndex(page);
        for (QWidget *w : row) {
            // isVisible() is about being shown along with all parents, not about being seen. It
            // stays true for a widget that its parent clips completely, which is why the two
            // checks below are needed as well.
            QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
            QCOMPARE(w->parentWidget(), frame);
            // Both rectangles are in the frame's coordinates, since the frame is the widget's
            // parent. No overlap means that not even an edge of the row shows.
            QVERIFY2(!frame->rect().intersects(w->geometry()), qPrintable(w->objectName()));
            QVERIFY2(w->visibleRegion().isEmpty(), qPrintable(w->objectName()));
        }
        // The other fields and the page's button are in full view.
        for (QWidget *w : seen)
            QCOMPARE(w->visibleRegion().boundingRect(), w->rect());
    };
    check(0, d.GroupBox1, {d.Label5, d.xz_time, d.Label6},
        {d.xz_name, d.xz_url, d.xz_user, d.xz_pass, d.Label1, d.Label4, d.xz});
    check(1, d.GroupBox2, {d.Label12, d.xg_time, d.Label13},
        {d.xg_ccxy, d.xg_name, d.xg_url, d.xg_user, d.xg_pass, d.Label7, d.Label11, d.xg});
    // The delete page has no minutes row. The frame may be null because it is used only inside the
    // loop over the row, which is empty here.
    check(2, nullptr, {}, {d.sc_ccxy, d.Label14, d.sc_del});
    QCOMPARE(d.Button2->visibleRegion().boundingRect(), d.Button2->rect());
    d.reject();
}

// A student is already stored, so the test can tell "select the first" from "select the new one"
// after adding.
void TestStudentDialog::addStoresTrimmedStudent()
{
    QVERIFY(m_db->insertStudent(student(QStringLiteral("李四"))));
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    // Blanks, a tab and a line break around the address must go before storing, but the field
    // itself keeps the text as typed, as the check after the click shows.
    const QString typedUrl = QStringLiteral(" \thttp://www.varnelle.cn/Space/Login.aspx \r\n");
    d.xz_name->setText(QStringLiteral("  张三\t"));
    d.xz_url->setText(typedUrl);
    d.xz_user->setText(QStringLiteral(" 110101199001011234 "));
    // A password of blanks only trims to nothing and is still accepted: of the four text fields,
    // the password alone may be empty.
    d.xz_pass->setText(QStringLiteral("\n"));
    press(d.xz);
    QCOMPARE(boxes(), QList<Box>({{MessageBoxes::Kind::Information, kAdded}}));

    StudentRecord read;
    QVERIFY(m_db->readStudent(QStringLiteral("张三"), read));
    QCOMPARE(read.loginUrl, kLoginUrl);
    QCOMPARE(read.account, QStringLiteral("110101199001011234"));
    QCOMPARE(read.password, QString());
    QCOMPARE(read.minutesPerCourse, 600);
    // Ready for the next student at the same address.
    QVERIFY(d.xz_name->text().isEmpty());
    QVERIFY(d.xz_user->text().isEmpty());
    QVERIFY(d.xz_pass->text().isEmpty());
    QCOMPARE(d.xz_url->text(), typedUrl);
    QCOMPARE(d.xz_time->value(), 600);
    // Both lists show the new student after the old one; the change page the first of them.
    QCOMPARE(items(d.xg_ccxy), QStringList({QStringLiteral("李四"), QStringLiteral("张三")}));
    QCOMPARE(items(d.sc_ccxy), items(d.xg_ccxy));
    QCOMPARE(d.xg_ccxy->currentIndex(), 0);
    QCOMPARE(d.sc_ccxy->currentIndex(), 0);
    QCOMPARE(d.xg_name->text(), QStringLiteral("李四"));
}

// The name is trimmed before it is looked up: " 张三 " collides with the stored 张三. After the
// refusal the row is unchanged and the typed text stays in the fields for correction.
void TestStudentDialog::addRefusesDuplicateAfterTrim()
{
    QVERIFY(m_db->insertStudent(student(QStringLiteral("张三"))));
    const QStringList before = rawStudents(*m_folder);
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    d.xz_name->setText(QStringLiteral(" 张三 "));
    d.xz_user->setText(QStringLiteral("999"));
    d.xz_pass->setText(QStringLiteral("another"));
    press(d.xz);
    QCOMPARE(
        boxes(), QList<Box>({{MessageBoxes::Kind::Error, QStringLiteral("系统中已存在此学员！请使用其它的学员姓名")}}));
    QCOMPARE(rawStudents(*m_folder), before);
    QCOMPARE(d.xz_name->text(), QStringLiteral(" 张三 "));
    QCOMPARE(d.xz_user->text(), QStringLiteral("999"));
    QCOMPARE(d.xz_pass->text(), QStringLiteral("another"));
}

void TestStudentDialog::missingField_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<QStringList>("typed"); // name, address, account, password
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    const QString name = QStringLiteral("请先输入学员姓名！");
    const QString url = QStringLiteral("请先输入学习网址！");
    const QString user = QStringLiteral("请先输入学员帐号！");
    const QString full = QStringLiteral("x");
    // Six rows for each page, twelve in all. They pin the order of the checks, name, then address,
    // then account, where the first missing field gives the message and takes the focus. In the
    // "address empty" rows the account is empty too, and the address is reported. No row asks for
    // a password.
    for (const bool change : {false, true}) {
        const char *page = change ? "change: " : "add: ";
        const QString prefix = QLatin1String(change ? "xg_" : "xz_");
        QTest::addRow("%sall empty", page)
            << change << QStringList {{}, {}, {}, {}} << name << prefix + QLatin1String("name");
        QTest::addRow("%sname and address empty", page)
            << change << QStringList {{}, {}, full, full} << name << prefix + QLatin1String("name");
        QTest::addRow("%sname only blanks", page)
            << change << QStringList {QStringLiteral(" \t\r\n "), full, full, full} << name
            << prefix + QLatin1String("name");
        QTest::addRow("%saddress empty", page)
            << change << QStringList {full, {}, {}, full} << url << prefix + QLatin1String("url");
        QTest::addRow("%saddress only blanks", page)
            << change << QStringList {full, QStringLiteral("   "), full, full} << url << prefix + QLatin1String("url");
        QTest::addRow("%saccount only blanks", page)
            << change << QStringList {full, full, QStringLiteral("\t"), full} << user << prefix + QLatin1String("user");
    }
}

void TestStudentDialog::missingField()
{
    QFETCH(bool, change);
    QFETCH(QStringList, typed);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    // The change page needs a selected student; with an empty list it would raise the box tested
    // in noStudents before looking at the fields.
    QVERIFY(m_db->insertStudent(student(QStringLiteral("张三"))));
    const QStringList before = rawStudents(*m_folder);
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    d.PageControl1->setCurrentIndex(change ? 1 : 0);
    const QList<QLineEdit *> edits = change ? QList<QLineEdit *> {d.xg_name, d.xg_url, d.xg_user, d.xg_pass}
                                            : QList<QLineEdit *> {d.xz_name, d.xz_url, d.xz_user, d.xz_pass};
    for (int i = 0; i < 4; ++i)
        edits[i]->setText(typed[i]);
    // Puts the focus somewhere else first, so that finding it on the missing field afterwards
    // proves that the refusal moved it.
    d.Button2->setFocus();
    press(change ? d.xg : d.xz);
    QCOMPARE(boxes(), QList<Box>({{MessageBoxes::Kind::Plain, message}}));
    QVERIFY(d.focusWidget());
    QCOMPARE(d.focusWidget()->objectName(), focused);
    QCOMPARE(rawStudents(*m_folder), before);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(edits[i]->text(), typed[i]);
}

// The address is changed together with the name, so an update that wrote the other columns before
// noticing the taken name would show up in the raw rows.
void TestStudentDialog::changeToTakenNameChangesNothing()
{
    QVERIFY(m_db->insertStudent(student(QStringLiteral("张三"))));
    QVERIFY(m_db->insertStudent(student(QStringLiteral("李四"), QStringLiteral("lisi"), 90)));
    const QStringList before = rawStudents(*m_folder);
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    pick(d, QStringLiteral("李四"));
    QCOMPARE(d.xg_pass->text(), QStringLiteral("lisi"));
    QCOMPARE(d.xg_time->value(), 90);
    d.xg_name->setText(QStringLiteral(" 张三 "));
    d.xg_url->setText(QStringLiteral("http://elsewhere/"));
    press(d.xg);
    QCOMPARE(boxes(), QList<Box>({{MessageBoxes::Kind::Error, takenOnChange(QStringLiteral("张三"))}}));
    QCOMPARE(rawStudents(*m_folder), before);
    // Nothing reloaded: the user may correct the name and try again.
    QCOMPARE(d.xg_ccxy->currentText(), QStringLiteral("李四"));
    QCOMPARE(d.xg_name->text(), QStringLiteral(" 张三 "));
}

// The student in the middle of three is changed, so the list going back to index 0 is visible as a
// move. It also shows that changing a row keeps its place in the list.
void TestStudentDialog::changeKeepingNameThenFirstSelected()
{
    QVERIFY(m_db->insertStudent(student(QStringLiteral("张三"))));
    QVERIFY(m_db->insertStudent(student(QStringLiteral("李四"), QStringLiteral("old"), 90)));
    QVERIFY(m_db->insertStudent(student(QStringLiteral("王五"))));
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    pick(d, QStringLiteral("李四"));
    d.xg_url->setText(QStringLiteral(" http://www.varnelle.cn/other.aspx "));
    d.xg_user->setText(QStringLiteral("new-account"));
    // Only the outer blanks are cut: " new pass " is stored as "new pass".
    d.xg_pass->setText(QStringLiteral(" new pass "));
    press(d.xg);
    QCOMPARE(boxes(), QList<Box>({{MessageBoxes::Kind::Information, kChanged}}));
    StudentRecord read;
    QVERIFY(m_db->readStudent(QStringLiteral("李四"), read));
    QCOMPARE(read.loginUrl, QStringLiteral("http://www.varnelle.cn/other.aspx"));
    QCOMPARE(read.account, QStringLiteral("new-account"));
    QCOMPARE(read.password, QStringLiteral("new pass"));
    // The 90 was loaded into the minutes field by pick and written back from there, although the
    // test never touched it.
    QCOMPARE(read.minutesPerCourse, 90);
    QCOMPARE(items(d.xg_ccxy), QStringList({QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")}));
    QCOMPARE(d.xg_ccxy->currentIndex(), 0);
    QCOMPARE(d.xg_name->text(), QStringLiteral("张三"));
    QCOMPARE(d.xg_pass->text(), QStringLiteral("pw-123"));
    QCOMPARE(d.xg_time->value(), 600);

    // A new name moves the row's key; the list shows it in the row's place.
    pick(d, QStringLiteral("王五"));
    d.xg_name->setText(QStringLiteral("赵六"));
    press(d.xg);
    QCOMPARE(boxes(), QList<Box>({{MessageBoxes::Kind::Information, kChanged}}));
    QCOMPARE(items(d.sc_ccxy), QStringList({QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("赵六")}));
    QVERIFY(m_db->readStudent(QStringLiteral("赵六"), read));
    QCOMPARE(read.password, QStringLiteral("pw-123"));
}

// Both buttons stay usable with empty lists and answer with a box, a plain one for changing and an
// error for deleting. Each then puts the focus on its own list, so the focus is moved away again
// before the second click.
void TestStudentDialog::noStudents()
{
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    d.Button2->setFocus();
    press(d.xg);
    QCOMPARE(boxes(), QList<Box>({{MessageBoxes::Kind::Plain, QStringLiteral("请先选择要修改的学员！")}}));
    QCOMPARE(d.focusWidget(), d.xg_ccxy);
    d.Button2->setFocus();
    press(d.sc_del);
    QCOMPARE(boxes(), QList<Box>({{MessageBoxes::Kind::Error, QStringLiteral("请先选择要删除的用户!")}}));
    QCOMPARE(d.focusWidget(), d.sc_ccxy);
}

void TestStudentDialog::deleteCancelThenOk()
{
    QVERIFY(m_db->insertStudent(student(QStringLiteral("张三"))));
    QVERIFY(m_db->insertStudent(student(QStringLiteral("李四"))));
    const QStringList before = rawStudents(*m_folder);
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    d.PageControl1->setCurrentIndex(2);
    // No activated signal is needed here: deleting takes the name that the list shows at the
    // moment of the click.
    d.sc_ccxy->setCurrentIndex(1);
    const Box asked {MessageBoxes::Kind::Confirmation, QStringLiteral("确实要删除此学员 李四 吗？")};
    // A single answer is queued, so a success box after Cancel would find none and fail the test.
    press(d.sc_del, 1, QMessageBox::Cancel);
    QCOMPARE(boxes(), QList<Box>({asked}));
    QCOMPARE(rawStudents(*m_folder), before);
    QCOMPARE(d.sc_ccxy->currentText(), QStringLiteral("李四"));

    // Two Ok answers: one for the question and one for the message that follows the deletion.
    press(d.sc_del, 2);
    QCOMPARE(boxes(), QList<Box>({asked, {MessageBoxes::Kind::Information, QStringLiteral("用户:李四已成功删除!")}}));
    QCOMPARE(rawStudents(*m_folder), QStringList({before.first()}));
    QCOMPARE(items(d.sc_ccxy), QStringList({QStringLiteral("张三")}));
    QCOMPARE(items(d.xg_ccxy), QStringList({QStringLiteral("张三")}));
}

// Deleting on the third page must also clear the second. Otherwise the change page would go on
// showing the details and password of a student who is gone.
void TestStudentDialog::deleteLastStudentEmptiesChangePage()
{
    QVERIFY(m_db->insertStudent(student(QStringLiteral("张三"))));
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    QCOMPARE(d.xg_name->text(), QStringLiteral("张三"));
    press(d.sc_del, 2);
    QCOMPARE(boxes().last().second, QStringLiteral("用户:张三已成功删除!"));
    QVERIFY(rawStudents(*m_folder).isEmpty());
    QCOMPARE(d.xg_ccxy->count(), 0);
    QCOMPARE(d.sc_ccxy->count(), 0);
    QCOMPARE(changeFields(d), QStringList({{}, {}, {}, {}}));
}

void TestStudentDialog::storedMinutesSavedBackWithinBounds_data()
{
    // Placed into the INSERT as written, so numbers stand bare and the text row brings its own
    // quotes.
    QTest::addColumn<QString>("stored"); // as SQL
    QTest::addColumn<int>("shown");
    QTest::newRow("below") << QStringLiteral("5") << 10;
    QTest::newRow("lowest") << QStringLiteral("10") << 10;
    QTest::newRow("highest") << QStringLiteral("10000") << 10000;
    QTest::newRow("above") << QStringLiteral("20000") << 10000;
    QTest::newRow("negative") << QStringLiteral("-3") << 10;
    QTest::newRow("text") << QStringLiteral("'abc'") << 10;
}

void TestStudentDialog::storedMinutesSavedBackWithinBounds()
{
    QFETCH(QString, stored);
    QFETCH(int, shown);
    // Raw SQL gets past the store's own insert, so minutes out of range and an unprotected
    // password can reach the table. The values follow the column order name, address, account,
    // password, minutes.
    QVERIFY(m_folder->execRaw(
        QStringLiteral("INSERT INTO xy VALUES ('张三', '%1', '123', 'legacy', %2)").arg(kLoginUrl, stored)));
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    QCOMPARE(d.xg_time->value(), shown);
    // Nothing was edited, yet saving writes what the field shows: a stored 5 becomes 10 and 20000
    // becomes 10000. The unprotected password must still read as "legacy" afterwards.
    press(d.xg);
    QCOMPARE(boxes(), QList<Box>({{MessageBoxes::Kind::Information, kChanged}}));
    StudentRecord read;
    QVERIFY(m_db->readStudent(QStringLiteral("张三"), read));
    QCOMPARE(read.minutesPerCourse, shown);
    QCOMPARE(read.password, QStringLiteral("legacy"));
}

// The number is held within 10 to 10000 whatever is typed: 3 gives 10 and 99999 gives 10000. Text
// that is no number, and an empty field, give 10 and not the initial 600.
void TestStudentDialog::typedMinutes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("within") << QStringLiteral("45") << 45;
    QTest::newRow("below") << QStringLiteral("3") << 10;
    QTest::newRow("above") << QStringLiteral("99999") << 10000;
    QTest::newRow("beyond 64 bits") << QStringLiteral("99999999999999999999999") << 10000;
    QTest::newRow("letters") << QStringLiteral("abc") << 10;
    QTest::newRow("hexadecimal") << QStringLiteral("0x1F") << 10;
    QTest::newRow("sign alone") << QStringLiteral("+") << 10;
    QTest::newRow("nothing") << QString() << 10;
}

// Nobody sees the field, but the keyboard still reaches it.
void TestStudentDialog::typedMinutes()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    d.xz_name->setText(QStringLiteral("张三"));
    d.xz_user->setText(QStringLiteral("123"));
    // Removes the initial 600, so that the keys typed next make up the whole text instead of being
    // added to it.
    d.xz_time->clear();
    QTest::keyClicks(d.xz_time, typed);
    // A click made from code does not move the focus, so the result cannot depend on the minutes
    // field losing it first. The address was left as the dialog offers it, which satisfies the
    // check for a missing address.
    press(d.xz);
    StudentRecord read;
    QVERIFY(m_db->readStudent(QStringLiteral("张三"), read));
    QCOMPARE(read.minutesPerCourse, stored);
}

void TestStudentDialog::oddInputStoredVerbatim_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::newRow("quotes") << QStringLiteral("O'Brien \"张\"") << QStringLiteral("p'a\"ss");
    // If this text were pasted into a statement, it could end it and drop or empty a table. The
    // checks at the end of the test look at both tables that it names.
    QTest::newRow("statement") << QStringLiteral("x'); DROP TABLE xy;--") << QStringLiteral("'; DELETE FROM sysset;--");
    QTest::newRow("semicolons and percent") << QStringLiteral("a;b;%_\\") << QStringLiteral("%;_");
    QTest::newRow("emoji") << QStringLiteral("学员😀👍🏽") << QStringLiteral("🔑密码🔒");
    QTest::newRow("long") << QString(2000, QChar(u'名')) << QString(2000, QLatin1Char('p'));
    // Trimming touches the ends only; tabs and line breaks inside a name or password are part of
    // the value.
    QTest::newRow("inner tabs and line breaks") << QStringLiteral("张\t三\r\n李") << QStringLiteral("p\tw\nd");
}

// Added, shown, changed and deleted through the dialog: every statement sees the odd text.
void TestStudentDialog::oddInputStoredVerbatim()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QVERIFY(m_db->insertStudent(student(QStringLiteral("张三"))));
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    // The odd text is wrapped in blanks, so trimming is tested on it too and must leave exactly
    // the original.
    d.xz_name->setText(QStringLiteral(" \t") + name + QStringLiteral("\r\n"));
    d.xz_user->setText(name);
    d.xz_pass->setText(QStringLiteral("  ") + password + QStringLiteral("\t"));
    press(d.xz);
    QCOMPARE(boxes(), QList<Box>({{MessageBoxes::Kind::Information, kAdded}}));
    StudentRecord read;
    QVERIFY(m_db->readStudent(name, read));
    QCOMPARE(read.name, name);
    QCOMPARE(read.account, name);
    QCOMPARE(read.password, password);
    QCOMPARE(items(d.xg_ccxy), QStringList({QStringLiteral("张三"), name}));

    pick(d, name);
    QCOMPARE(changeFields(d), QStringList({name, kLoginUrl, name, password}));
    d.xg_user->setText(QStringLiteral("changed"));
    press(d.xg);
    QCOMPARE(boxes(), QList<Box>({{MessageBoxes::Kind::Information, kChanged}}));
    QVERIFY(m_db->readStudent(name, read));
    QCOMPARE(read.account, QStringLiteral("changed"));
    QCOMPARE(read.password, password);

    // Entry 1 is the odd name, because 张三 was stored first.
    d.sc_ccxy->setCurrentIndex(1);
    press(d.sc_del, 2);
    // The box shows line breaks in a visible form, so the expected question goes through the same
    // function. For names without line breaks the test still holds, as both sides are treated
    // alike.
    QCOMPARE(boxes().first().second,
        MessageBoxes::lineBreaksShown(QStringLiteral("确实要删除此学员 ") + name + QStringLiteral(" 吗？")));
    // Only 张三 may be left. One row fewer or more would mean that the name had matched something
    // other than itself.
    QCOMPARE(rawStudents(*m_folder).size(), 1);
    QVERIFY(m_db->readStudent(QStringLiteral("张三"), read));
    QVERIFY(m_db->readSoftFlag());
    QStringList settings;
    QVERIFY(m_folder->execRaw(QStringLiteral("SELECT count(*) FROM sysset"), &settings));
    QVERIFY(settings.first().toInt() >= 7);
}

void TestStudentDialog::passwordOnlyProtectedOnDisk()
{
    const QString first = QStringLiteral("Plain-Secret-甲-4711");
    const QString second = QStringLiteral("Changed-Secret-乙-0815");
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    d.xz_name->setText(QStringLiteral("张三"));
    d.xz_user->setText(QStringLiteral("123"));
    d.xz_pass->setText(first);
    press(d.xz);
    // The new student is the only one, so after adding the change page has already loaded it and
    // no pick is needed.
    QCOMPARE(d.xg_pass->text(), first);
    d.xg_pass->setText(second);
    press(d.xg);
    QCOMPARE(boxes(), QList<Box>({{MessageBoxes::Kind::Information, kChanged}}));

    QStringList stored;
    QVERIFY(m_folder->execRaw(QStringLiteral("SELECT \"学员密码\" FROM xy"), &stored));
    QCOMPARE(stored.size(), 1);
    QVERIFY(PasswordVault::isProtected(stored.first()));
    const QByteArray raw = m_folder->rawBytes();
    // An empty read would contain no password either, and the searches below would pass without
    // proving anything.
    QVERIFY(!raw.isEmpty());
    // The replaced password is searched for as well, since SQLite may leave old content in freed
    // parts of a file. Both encodings that SQLite can store text in are tried: the first password
    // is 21 bytes in UTF-8 and 19 units, so 38 bytes, in UTF-16.
    for (const QString &secret : {first, second}) {
        QVERIFY2(!raw.contains(secret.toUtf8()), qPrintable(secret));
        QVERIFY2(!raw.contains(QByteArray(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2)),
            qPrintable(secret));
    }
}

void TestStudentDialog::unreadablePasswordShowsNoStaleData()
{
    QVERIFY(m_db->insertStudent(student(QStringLiteral("张三"), QStringLiteral("mine"), 120)));
    // Written by another user account: its key is not this user's.
    PasswordVault other(m_folder->path() + QStringLiteral("other-keys"));
    const auto foreign = other.protect(QStringLiteral("theirs"));
    QVERIFY(foreign);
    QVERIFY(m_folder->execRaw(
        QStringLiteral("INSERT INTO xy VALUES ('李四', 'http://lisi/', '999', '%1', 45)").arg(*foreign)));
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    QCOMPARE(changeFields(d),
        QStringList(
            {QStringLiteral("张三"), kLoginUrl, student(QStringLiteral("张三")).account, QStringLiteral("mine")}));
    QVERIFY(d.xg_pass->placeholderText().isEmpty());
    // Empties the log and the queue, so the empty list after the pick shows that an unreadable
    // password raises no box.
    MessageBoxes::clearTestState();
    pick(d, QStringLiteral("李四"));
    QCOMPARE(boxes(), QList<Box>());
    // The other three fields belong to 李四 and the password is empty. Had "mine" stayed from 张三,
    // saving would have stored one student's password for another.
    QCOMPARE(changeFields(d),
        QStringList({QStringLiteral("李四"), QStringLiteral("http://lisi/"), QStringLiteral("999"), QString()}));
    QCOMPARE(d.xg_pass->placeholderText(), kRetypePassword);
    QCOMPARE(d.xg_time->value(), 45);

    // Saved with a new password typed in, the row is this user's again.
    d.xg_pass->setText(QStringLiteral("new"));
    press(d.xg);
    QCOMPARE(boxes(), QList<Box>({{MessageBoxes::Kind::Information, kChanged}}));
    StudentRecord read;
    QVERIFY(m_db->readStudent(QStringLiteral("李四"), read));
    QCOMPARE(read.password, QStringLiteral("new"));
    QVERIFY(m_db->readStudent(QStringLiteral("张三"), read));
    QCOMPARE(read.password, QStringLiteral("mine"));
}

// The database moved to another account, or the key deleted: the program starts without a key.
// The dialog opens without a box and shows every student; the passwords read as empty, each saying
// it must be typed again. Showing, picking and saving a change without a password make no key and
// keep the stored password; saving a typed password makes the key.
void TestStudentDialog::keyFileMissing()
{
    QVERIFY(m_db->insertStudent(student(QStringLiteral("张三"), QStringLiteral("pw-a"))));
    QVERIFY(m_db->insertStudent(student(QStringLiteral("李四"), QStringLiteral("pw-b"), 45)));
    const QString keyFile = m_vault->keyFilePath();
    // The key is removed only after both students are stored, since storing their passwords needed
    // it.
    QVERIFY(QFile::remove(keyFile));
    const QStringList storedBefore = rawStudents(*m_folder);
    // The database goes first because it was built with the old vault. A new vault is needed so
    // that no key read earlier stays in memory.
    m_db.reset();
    m_vault = std::make_unique<PasswordVault>(m_folder->keyFolder());
    m_db = std::make_unique<Tdm_Dbase>(m_folder->path(), *m_vault);

    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    QCOMPARE(boxes(), QList<Box>());
    QCOMPARE(items(d.xg_ccxy), QStringList({QStringLiteral("张三"), QStringLiteral("李四")}));
    QCOMPARE(items(d.sc_ccxy), items(d.xg_ccxy));
    QCOMPARE(changeFields(d),
        QStringList({QStringLiteral("张三"), kLoginUrl, student(QStringLiteral("张三")).account, QString()}));
    QCOMPARE(d.xg_pass->placeholderText(), kRetypePassword);
    pick(d, QStringLiteral("李四"));
    QCOMPARE(boxes(), QList<Box>());
    QCOMPARE(d.xg_time->value(), 45);
    QVERIFY(!QFile::exists(keyFile));

    // A new address, the password left empty: saved, the stored password untouched, still no key.
    d.xg_url->setText(QStringLiteral("http://www.varnelle.cn/Space/Login2.aspx"));
    press(d.xg);
    QCOMPARE(boxes(), QList<Box>({{MessageBoxes::Kind::Information, kChanged}}));
    QVERIFY(!QFile::exists(keyFile));
    const QStringList storedAfter = rawStudents(*m_folder);
    QCOMPARE(storedAfter.at(0), storedBefore.at(0));
    // Field 3 is the protected password. It must be the same text as before, because saving with
    // the field left empty means "keep it", not "store an empty password".
    QCOMPARE(storedAfter.at(1).section(QLatin1Char('|'), 3, 3), storedBefore.at(1).section(QLatin1Char('|'), 3, 3));
    QVERIFY(storedAfter.at(1).contains(QStringLiteral("Login2.aspx")));

    // The first student with the password typed again: the key is made, and that password reads.
    QCOMPARE(d.xg_ccxy->currentText(), QStringLiteral("张三"));
    d.xg_pass->setText(QStringLiteral("pw-new"));
    press(d.xg);
    QCOMPARE(boxes(), QList<Box>({{MessageBoxes::Kind::Information, kChanged}}));
    QVERIFY(QFile::exists(keyFile));
    StudentRecord read;
    QVERIFY(m_db->readStudent(QStringLiteral("张三"), read));
    QCOMPARE(read.password, QStringLiteral("pw-new"));
    // Starts as Read, so the comparison below proves that readStudent set the outcome. 李四's
    // password was protected with the lost key, and the new key does not bring it back.
    Tdm_Dbase::ReadOutcome outcome = Tdm_Dbase::ReadOutcome::Read;
    QVERIFY(!m_db->readStudent(QStringLiteral("李四"), read, &outcome));
    QCOMPARE(outcome, Tdm_Dbase::ReadOutcome::PasswordUnreadable);
}

// A pipe in the key's place: the dialog opens and shows the student without waiting on it, and a
// password typed for a change or a new student is refused for what it is, the key that cannot be
// read, not a name that is taken.
void TestStudentDialog::keyThatCannotBeReadIsToldOnWrite()
{
    QVERIFY(m_db->insertStudent(student(QStringLiteral("张三"), QStringLiteral("pw-a"))));
    const QString keyFile = m_vault->keyFilePath();
    QVERIFY(QFile::remove(keyFile));
    QCOMPARE(::mkfifo(QFile::encodeName(keyFile).constData(), 0600), 0);
    const QStringList storedBefore = rawStudents(*m_folder);
    PipeRelease release(keyFile);
    m_db.reset();
    m_vault = std::make_unique<PasswordVault>(m_folder->keyFolder());
    m_db = std::make_unique<Tdm_Dbase>(m_folder->path(), *m_vault);

    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    QCOMPARE(boxes(), QList<Box>());
    QCOMPARE(d.xg_name->text(), QStringLiteral("张三"));
    QCOMPARE(d.xg_pass->placeholderText(), kRetypePassword);

    d.xg_pass->setText(QStringLiteral("pw-new"));
    press(d.xg);
    QCOMPARE(boxes(),
        QList<Box>({{MessageBoxes::Kind::Error,
            QStringLiteral("学员：张三 的密码无法加密保存：密码密钥文件无法读取，修改学员失败。")}}));

    d.xz_name->setText(QStringLiteral("李四"));
    d.xz_user->setText(QStringLiteral("110101199001011234"));
    d.xz_pass->setText(QStringLiteral("pw-b"));
    press(d.xz);
    QCOMPARE(boxes(),
        QList<Box>({{MessageBoxes::Kind::Error,
            QStringLiteral("学员：李四 的密码无法加密保存：密码密钥文件无法读取，添加学员失败。")}}));
    QVERIFY2(!release.stop(), "the dialog waited on the key's place");
    QCOMPARE(rawStudents(*m_folder), storedBefore);
}

void TestStudentDialog::overLongFieldRefused_data()
{
    QTest::addColumn<bool>("changePage");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("told"); // empty: stored as typed
    const auto over = [](const char *label, int limit) {
        return QStringLiteral("%1太长：最多 %2 个字符，现在有 %3 个字符。请改短后再保存。")
            .arg(QString::fromUtf8(label))
            .arg(limit)
            .arg(limit + 1);
    };
    QTest::newRow("new name at the limit") << false << QStringLiteral("name") << 4096 << QString();
    QTest::newRow("new name") << false << QStringLiteral("name") << 4097 << over("学员姓名", 4096);
    QTest::newRow("new address") << false << QStringLiteral("url") << 8193 << over("登陆网址", 8192);
    QTest::newRow("new account") << false << QStringLiteral("user") << 4097 << over("身份证号", 4096);
    QTest::newRow("new password") << false << QStringLiteral("pass") << 4097 << over("学员密码", 4096);
    QTest::newRow("changed address at the limit") << true << QStringLiteral("url") << 8192 << QString();
    QTest::newRow("changed name") << true << QStringLiteral("name") << 4097 << over("学员姓名", 4096);
    QTest::newRow("changed address") << true << QStringLiteral("url") << 8193 << over("登陆网址", 8192);
    QTest::newRow("changed password") << true << QStringLiteral("pass") << 4097 << over("学员密码", 4096);
}

// A text longer than what may be stored from its field is refused with a box naming the field,
// the focus on it, and nothing stored; one at the limit is stored whole.
void TestStudentDialog::overLongFieldRefused()
{
    QFETCH(bool, changePage);
    QFETCH(QString, field);
    QFETCH(int, length);
    QFETCH(QString, told);
    QVERIFY(m_db->insertStudent(student(QStringLiteral("张三"))));
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    d.PageControl1->setCurrentIndex(changePage ? 1 : 0);
    if (!changePage) {
        d.xz_name->setText(QStringLiteral("李四"));
        d.xz_user->setText(QStringLiteral("110101199001011234"));
    }
    const QHash<QString, QLineEdit *> fields = changePage
        ? QHash<QString, QLineEdit *> {{QStringLiteral("name"), d.xg_name}, {QStringLiteral("url"), d.xg_url},
              {QStringLiteral("user"), d.xg_user}, {QStringLiteral("pass"), d.xg_pass}}
        : QHash<QString, QLineEdit *> {{QStringLiteral("name"), d.xz_name}, {QStringLiteral("url"), d.xz_url},
              {QStringLiteral("user"), d.xz_user}, {QStringLiteral("pass"), d.xz_pass}};
    QLineEdit *edit = fields.value(field);
    QVERIFY(edit);
    const QString text = field == QLatin1String("url") ? QStringLiteral("http://www.varnelle.cn/")
            + QString(length - 23, QLatin1Char('a'))
                                                       : QString(length, QChar(u'长'));
    QCOMPARE(text.size(), length);
    edit->setText(text);
    QCOMPARE(edit->text(), text);
    const QStringList before = rawStudents(*m_folder);
    press(changePage ? d.xg : d.xz);
    if (!told.isEmpty()) {
        QCOMPARE(boxes(), QList<Box>({{MessageBoxes::Kind::Plain, told}}));
        QCOMPARE(d.focusWidget(), edit);
        QCOMPARE(rawStudents(*m_folder), before);
        QCOMPARE(edit->text(), text);
        return;
    }
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes().at(0).first, MessageBoxes::Kind::Information);
    const QString name = field == QLatin1String("name") ? text : changePage ? QStringLiteral("张三") : QStringLiteral("李四");
    StudentRecord read;
    QVERIFY(m_db->readStudent(name, read));
    QCOMPARE(field == QLatin1String("url") ? read.loginUrl : read.name, field == QLatin1String("url") ? text : name);
}

// A stored value longer than a field's limit (written by another program, or by hand) is shown in
// full, and pressing "修改" without touching it tells which field is too long and changes nothing.
void TestStudentDialog::longStoredValueShownWholeNeverCut()
{
    const QString longUrl = QStringLiteral("http://www.varnelle.cn/") + QString(40000, QLatin1Char('x'));
    QVERIFY(m_db->insertStudent({QStringLiteral("张三"), longUrl, QStringLiteral("110"), QStringLiteral("pw"), 600}));
    const QStringList before = rawStudents(*m_folder);
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    QCOMPARE(d.xg_url->text(), longUrl);
    press(d.xg);
    QCOMPARE(boxes(),
        QList<Box>({{MessageBoxes::Kind::Plain,
            QStringLiteral("登陆网址太长：最多 8192 个字符，现在有 %1 个字符。请改短后再保存。").arg(longUrl.size())}}));
    QCOMPARE(rawStudents(*m_folder), before);
    StudentRecord read;
    QVERIFY(m_db->readStudent(QStringLiteral("张三"), read));
    QCOMPARE(read.loginUrl, longUrl);
}

void TestStudentDialog::studentGoneMeanwhile()
{
    QVERIFY(m_db->insertStudent(student(QStringLiteral("张三"))));
    QVERIFY(m_db->insertStudent(student(QStringLiteral("李四"), QStringLiteral("lisi"))));
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    // Another copy of the program deletes 李四 while this one lists it.
    QVERIFY(m_folder->execRaw(QStringLiteral("DELETE FROM xy WHERE \"学员姓名\" = '李四'")));
    const QStringList before = rawStudents(*m_folder);
    const QStringList shownBefore = changeFields(d);
    MessageBoxes::clearTestState();
    pick(d, QStringLiteral("李四"));
    // The failed read is silent and leaves the fields alone, so the list now names 李四 while the
    // fields still hold 张三.
    QVERIFY(boxes().isEmpty());
    QCOMPARE(changeFields(d), shownBefore);

    // With the list on 李四 and 张三 in the name field, saving counts as renaming 李四 to 张三. That name
    // is taken, so the change is refused and 张三's row is not overwritten.
    press(d.xg);
    QCOMPARE(boxes(), QList<Box>({{MessageBoxes::Kind::Error, takenOnChange(QStringLiteral("张三"))}}));
    QCOMPARE(rawStudents(*m_folder), before);
}

void TestStudentDialog::storeFailureOnShow()
{
    QVERIFY(m_db->insertStudent(student(QStringLiteral("张三"))));
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    QCOMPARE(d.xg_name->text(), QStringLiteral("张三"));
    d.hide();
    QVERIFY(m_folder->execRaw(QStringLiteral("DROP TABLE xy")));
    // The box comes up inside show(), so its answer has to be queued beforehand. Only one is
    // queued: the failure must be reported once, although two lists and the change page are
    // affected.
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    d.show();
    QCOMPARE(boxes(), QList<Box>({{MessageBoxes::Kind::Error, kStoreFailed}}));
    QCOMPARE(d.xg_ccxy->count(), 0);
    QCOMPARE(d.sc_ccxy->count(), 0);
    QCOMPARE(changeFields(d), QStringList({{}, {}, {}, {}}));
    // Adding fails with the same box and leaves the fields for another try.
    d.xz_name->setText(QStringLiteral("李四"));
    d.xz_user->setText(QStringLiteral("123"));
    press(d.xz);
    QCOMPARE(boxes(), QList<Box>({{MessageBoxes::Kind::Error, kStoreFailed}}));
    QCOMPARE(d.xz_name->text(), QStringLiteral("李四"));
}

// One dialog object serves several showings. Its page and half-typed entries survive being closed,
// while the lists are read again each time it is shown and so include students added in between.
void TestStudentDialog::reusedBetweenShowings()
{
    QVERIFY(m_db->insertStudent(student(QStringLiteral("张三"))));
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    d.PageControl1->setCurrentIndex(2);
    d.xz_name->setText(QStringLiteral("半途"));
    d.xz_pass->setText(QStringLiteral("typed"));
    d.Button2->click();
    QVERIFY(!d.isVisible());
    QVERIFY(m_db->insertStudent(student(QStringLiteral("李四"))));
    d.show();
    QCOMPARE(d.PageControl1->currentIndex(), 2);
    QCOMPARE(d.xz_name->text(), QStringLiteral("半途"));
    QCOMPARE(d.xz_pass->text(), QStringLiteral("typed"));
    QCOMPARE(items(d.sc_ccxy), QStringList({QStringLiteral("张三"), QStringLiteral("李四")}));
    QCOMPARE(items(d.xg_ccxy), items(d.sc_ccxy));
}

// Pictures of the three pages for a person to look at; taken only when a folder is named.
void TestStudentDialog::screenshots()
{
    const QString folder = qEnvironmentVariable("VARNELLE_SHOTS_DIR");
    // Without the folder the test is reported as skipped, not as passed.
    if (folder.isEmpty())
        QSKIP("VARNELLE_SHOTS_DIR names no folder for the pictures");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(m_db->insertStudent(student(QStringLiteral("张三"), QStringLiteral("secret"))));
    QVERIFY(m_db->insertStudent(student(QStringLiteral("李四"))));
    Tfrm_xygl d(*m_db, m_settings);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.xz_name->setText(QStringLiteral("王五"));
    d.xz_user->setText(QStringLiteral("110101199001011234"));
    d.xz_pass->setText(QStringLiteral("abc123"));
    const char *names[] = {"add", "change", "delete"};
    for (int page = 0; page < 3; ++page) {
        d.PageControl1->setCurrentIndex(page);
        const QString file = folder + QStringLiteral("/xygl-%1.png").arg(QLatin1String(names[page]));
        QVERIFY(d.grab().save(file));
    }

    // A student whose password was stored under another account's key.
    PasswordVault other(m_folder->path() + QStringLiteral("other-keys"));
    const auto foreign = other.protect(QStringLiteral("theirs"));
    QVERIFY(foreign);
    QVERIFY(m_folder->execRaw(QStringLiteral("INSERT INTO xy VALUES ('赵六', '%1', '110101199001015678', '%2', 600)")
                                  .arg(kLoginUrl, *foreign)));
    // The row was inserted behind the dialog's back. The lists are read on showing, so the dialog
    // must be hidden and shown again before 赵六 can be picked.
    d.hide();
    d.show();
    d.PageControl1->setCurrentIndex(1);
    pick(d, QStringLiteral("赵六"));
    QVERIFY(d.grab().save(folder + QStringLiteral("/xygl-change-unreadable.png")));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included here, after the class.
VARNELLE_WINDOW_TEST_MAIN(TestStudentDialog)
#include "tst_studentdialog.moc"
