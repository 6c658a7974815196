#include "accounts/StudentDialog.h"

#include "accounts/MinutesSpinBox.h"
#include "accounts/PasswordEcho.h"
#include "base/Settings.h"
#include "base/TextRules.h"
#include "base/UserTexts.h"
#include "browser/LimitedField.h"
#include "browser/MessageBoxes.h"
#include "browser/QtWindowSystem.h"
#include "browser/SongFont.h"
#include "store/Dbase.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <utility>

namespace {

const QString kRetypePassword = QStringLiteral("密码无法读出，请重新输入密码");

// The password key is there but cannot be read (damaged, not a file): nothing was stored, and
// the name is not to blame.
QString keyUnreadable(const QString &name, const QString &failed)
{
    return QStringLiteral("学员：") + name + QStringLiteral(" 的密码无法加密保存：密码密钥文件无法读取，") + failed;
}

// Controls carry their names, so that tests and the window system find them.
template<typename Control> Control *named(Control *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, QPoint at)
{
    auto *label = named(new QLabel(text, parent), name);
    label->setGeometry(QRect(at, label->sizeHint()));
    return label;
}

QLineEdit *makeEdit(QWidget *parent, const char *name, const QRect &place)
{
    auto *edit = named(new QLineEdit(parent), name);
    edit->setGeometry(place);
    return edit;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text, const QRect &place)
{
    auto *button = named(new QPushButton(text, parent), name);
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

// A list of the students to pick from; nothing can be typed into it.
QComboBox *makeList(QWidget *parent, const char *name, const QRect &place)
{
    auto *list = named(new QComboBox(parent), name);
    list->setEditable(false);
    list->setGeometry(place);
    return list;
}

// What may be stored from the fields, in characters. The fields themselves never cut a text: a
// stored value is shown in full and refused, saying so, only when it is to be written again.
constexpr int kNameLimit = 4096;
constexpr int kUrlLimit = 8192;
constexpr int kAccountLimit = 4096;
constexpr int kPasswordLimit = 4096;

// The fields' column inside the frames and the rows' vertical places.
constexpr int kLabelLeft = 14;
constexpr int kFieldLeft = 90;
constexpr int kFieldWidth = 250;
constexpr int kRowHeight = 22;
constexpr int kRows[] = {16, 48, 80, 112};
constexpr QRect kFrame(10, 42, 358, 148);
// Below the frame's lower edge, inside the frame: cut off where the frame ends.
constexpr int kMinutesRow = 156;
constexpr QRect kPageButton(283, 200, 75, 25);

QRect fieldRow(int row)
{
    return {kFieldLeft, kRows[row], kFieldWidth, kRowHeight};
}

QPoint labelRow(int row)
{
    return {kLabelLeft, kRows[row] + 4};
}

} // namespace

Tfrm_xygl::Tfrm_xygl(Tdm_Dbase &database, const Settings &settings, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_database(database)
{
    setObjectName(QStringLiteral("frm_xygl"));
    QtWindowSystem::markProgramDialog(this);
    setWindowTitle(QStringLiteral("学员管理"));
    setFont(songFont(12));
    setFixedSize(400, 332);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    PageControl1->setGeometry(8, 8, 384, 284);
    TabSheet1 = named(new QWidget, "TabSheet1");
    TabSheet2 = named(new QWidget, "TabSheet2");
    TabSheet3 = named(new QWidget, "TabSheet3");
    PageControl1->addTab(TabSheet1, QStringLiteral("新增学员"));
    PageControl1->addTab(TabSheet2, QStringLiteral("修改学员"));
    PageControl1->addTab(TabSheet3, QStringLiteral("删除学员"));
    buildAddPage();
    buildChangePage();
    buildDeletePage();
    const std::pair<QLineEdit *, int> limits[] = {{xz_name, kNameLimit}, {xz_url, kUrlLimit},
        {xz_user, kAccountLimit}, {xz_pass, kPasswordLimit}, {xg_name, kNameLimit}, {xg_url, kUrlLimit},
        {xg_user, kAccountLimit}, {xg_pass, kPasswordLimit}};
    for (const auto &[field, most] : limits)
        LimitedField::limit(field, most);

    Button2 = makeButton(this, "Button2", QStringLiteral("关闭"), {317, 299, 75, 25});

    xz_url->setText(defaultLoginUrl(settings));

    connect(xz, &QPushButton::clicked, this, &Tfrm_xygl::xzClick);
    connect(xg, &QPushButton::clicked, this, &Tfrm_xygl::xgClick);
    connect(sc_del, &QPushButton::clicked, this, &Tfrm_xygl::sc_delClick);
    connect(Button2, &QPushButton::clicked, this, &Tfrm_xygl::Button2Click);
    // Only a pick by the user: the lists are also filled by the program.
    connect(xg_ccxy, &QComboBox::activated, this, &Tfrm_xygl::xg_ccxyChange);
}

void Tfrm_xygl::buildAddPage()
{
    GroupBox1 = named(new QGroupBox(TabSheet1), "GroupBox1");
    GroupBox1->setGeometry(kFrame.translated(0, -32));
    Label1 = makeLabel(GroupBox1, "Label1", QStringLiteral("学员姓名："), labelRow(0));
    xz_name = makeEdit(GroupBox1, "xz_name", fieldRow(0));
    Label2 = makeLabel(GroupBox1, "Label2", QStringLiteral("登陆网址："), labelRow(1));
    xz_url = makeEdit(GroupBox1, "xz_url", fieldRow(1));
    Label3 = makeLabel(GroupBox1, "Label3", QStringLiteral("身份证号："), labelRow(2));
    xz_user = makeEdit(GroupBox1, "xz_user", fieldRow(2));
    Label4 = makeLabel(GroupBox1, "Label4", QStringLiteral("学员密码："), labelRow(3));
    xz_pass = makeEdit(GroupBox1, "xz_pass", fieldRow(3));
    xz_pass->setEchoMode(QLineEdit::Password);
    xz_pass->setStyle(new PasswordEcho(xz_pass));

    Label5 = makeLabel(GroupBox1, "Label5", QStringLiteral("每门课程要求学习时间："), {kLabelLeft, kMinutesRow + 4});
    xz_time = named(new MinutesSpinBox(GroupBox1), "xz_time");
    xz_time->setGeometry(Label5->geometry().right() + 4, kMinutesRow, 80, kRowHeight);
    Label6 = makeLabel(GroupBox1, "Label6", QStringLiteral("分钟"), {xz_time->geometry().right() + 6, kMinutesRow + 4});

    xz = makeButton(TabSheet1, "xz", QStringLiteral("增加"), kPageButton);
}

void Tfrm_xygl::buildChangePage()
{
    Label7 = makeLabel(TabSheet2, "Label7", QStringLiteral("已存在的学员："), {kFrame.left(), 14});
    xg_ccxy = makeList(TabSheet2, "xg_ccxy", {kFrame.left() + kFieldLeft, 10, kFieldWidth, kRowHeight});

    GroupBox2 = named(new QGroupBox(TabSheet2), "GroupBox2");
    GroupBox2->setGeometry(kFrame);
    Label8 = makeLabel(GroupBox2, "Label8", QStringLiteral("学员姓名："), labelRow(0));
    xg_name = makeEdit(GroupBox2, "xg_name", fieldRow(0));
    Label9 = makeLabel(GroupBox2, "Label9", QStringLiteral("登陆网址："), labelRow(1));
    xg_url = makeEdit(GroupBox2, "xg_url", fieldRow(1));
    Label10 = makeLabel(GroupBox2, "Label10", QStringLiteral("身份证号："), labelRow(2));
    xg_user = makeEdit(GroupBox2, "xg_user", fieldRow(2));
    Label11 = makeLabel(GroupBox2, "Label11", QStringLiteral("学员密码："), labelRow(3));
    xg_pass = makeEdit(GroupBox2, "xg_pass", fieldRow(3));
    xg_pass->setEchoMode(QLineEdit::Password);
    xg_pass->setStyle(new PasswordEcho(xg_pass));

    Label12 = makeLabel(GroupBox2, "Label12", QStringLiteral("每门课程要求学习时间："), {kLabelLeft, kMinutesRow + 4});
    xg_time = named(new MinutesSpinBox(GroupBox2), "xg_time");
    xg_time->setGeometry(Label12->geometry().right() + 4, kMinutesRow, 80, kRowHeight);
    Label13
        = makeLabel(GroupBox2, "Label13", QStringLiteral("分钟"), {xg_time->geometry().right() + 6, kMinutesRow + 4});

    xg = makeButton(TabSheet2, "xg", QStringLiteral("修改"), kPageButton);
}

void Tfrm_xygl::buildDeletePage()
{
    Label14 = makeLabel(TabSheet3, "Label14", QStringLiteral("已存在的学员："), {kFrame.left(), 34});
    sc_ccxy = makeList(TabSheet3, "sc_ccxy", {kFrame.left() + kFieldLeft, 30, kFieldWidth, kRowHeight});
    sc_del = makeButton(TabSheet3, "sc_del", QStringLiteral("删除"), kPageButton);
}

QString Tfrm_xygl::defaultLoginUrl(const Settings &settings)
{
    return QStringLiteral("http://") + settings.platformLoginHost + QStringLiteral("/Space/Login.aspx");
}

void Tfrm_xygl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void Tfrm_xygl::FormShow()
{
    loadLists();
    Q_EMIT formShown();
}

void Tfrm_xygl::loadLists()
{
    xg_ccxy->clear();
    sc_ccxy->clear();
    QStringList names;
    const bool listed = m_database.listNames(names);
    xg_ccxy->addItems(names);
    sc_ccxy->addItems(names);
    if (!listed) {
        // Whatever the change page shows may belong to a student no longer listed, or to none;
        // "修改" must not write it over whichever name is picked next.
        xg_ccxy->setCurrentIndex(-1);
        sc_ccxy->setCurrentIndex(-1);
        emptyChangePage();
        MessageBoxes::error(this, UserTexts::storeFailed);
        return;
    }
    if (names.isEmpty()) {
        emptyChangePage();
        return;
    }
    sc_ccxy->setCurrentIndex(0);
    xg_ccxy->setCurrentIndex(0);
    xg_ccxyChange();
}

void Tfrm_xygl::xg_ccxyChange()
{
    const QString name = xg_ccxy->currentText();
    if (name.isEmpty())
        return;
    StudentRecord student;
    Tdm_Dbase::ReadOutcome outcome = Tdm_Dbase::ReadOutcome::StoreFailed;
    m_database.readStudentForEditing(name, student, outcome);
    switch (outcome) {
    case Tdm_Dbase::ReadOutcome::Read:
        showOnChangePage(student);
        return;
    case Tdm_Dbase::ReadOutcome::NoSuchStudent:
        // Deleted by another copy of the program meanwhile. "修改" names the row by the picked
        // name, so it cannot write anything anywhere with what the fields still hold.
        return;
    case Tdm_Dbase::ReadOutcome::PasswordUnreadable:
        // Stored under a key this user does not have (the database came from another account or
        // machine, or the key was deleted): everything but the password is shown, and the password
        // field is left empty, saying so, rather than showing the stored form. Nothing failed in
        // the store, so no box stands between the person and typing the password again.
        showOnChangePage(student);
        m_unreadablePassword = student.name;
        xg_pass->setPlaceholderText(kRetypePassword);
        return;
    case Tdm_Dbase::ReadOutcome::StoreFailed:
        // The fields may hold the student picked before; "修改" would write them over this one.
        emptyChangePage();
        MessageBoxes::error(this, UserTexts::storeFailed);
        return;
    }
}

void Tfrm_xygl::showOnChangePage(const StudentRecord &student)
{
    m_unreadablePassword.clear();
    xg_pass->setPlaceholderText(QString());
    xg_name->setText(student.name);
    xg_url->setText(student.loginUrl);
    xg_user->setText(student.account);
    xg_pass->setText(student.password);
    xg_time->setValue(student.minutesPerCourse);
}

void Tfrm_xygl::emptyChangePage()
{
    m_unreadablePassword.clear();
    xg_pass->setPlaceholderText(QString());
    xg_name->clear();
    xg_url->clear();
    xg_user->clear();
    xg_pass->clear();
}

bool Tfrm_xygl::requiredFieldsGiven(const StudentRecord &student, QLineEdit *name, QLineEdit *url, QLineEdit *account)
{
    // The first empty field is named and gets the focus; an empty password is allowed.
    const struct {
        bool empty;
        QLineEdit *field;
        QString message;
    } required[] = {
        {student.name.isEmpty(), name, QStringLiteral("请先输入学员姓名！")},
        {student.loginUrl.isEmpty(), url, QStringLiteral("请先输入学习网址！")},
        {student.account.isEmpty(), account, QStringLiteral("请先输入学员帐号！")},
    };
    for (const auto &check : required) {
        if (check.empty) {
            MessageBoxes::plain(this, check.message);
            check.field->setFocus();
            return false;
        }
    }
    return true;
}

bool Tfrm_xygl::lengthsFit(const StudentRecord &student, QLineEdit *name, QLineEdit *url, QLineEdit *account,
    QLineEdit *password)
{
    const struct {
        QLineEdit *field;
        QString label;
        const QString &value;
    } fields[] = {
        {name, QStringLiteral("学员姓名"), student.name},
        {url, QStringLiteral("登陆网址"), student.loginUrl},
        {account, QStringLiteral("身份证号"), student.account},
        {password, QStringLiteral("学员密码"), student.password},
    };
    for (const auto &check : fields) {
        if (const QString why = LimitedField::problem(check.field, check.label, check.value); !why.isEmpty()) {
            MessageBoxes::plain(this, why);
            check.field->setFocus();
            return false;
        }
    }
    return true;
}

void Tfrm_xygl::xzClick()
{
    const StudentRecord student {trimControl(xz_name->text()), trimControl(xz_url->text()),
        trimControl(xz_user->text()), trimControl(xz_pass->text()), xz_time->minutes()};
    if (!requiredFieldsGiven(student, xz_name, xz_url, xz_user) || !lengthsFit(student, xz_name, xz_url, xz_user, xz_pass))
        return;
    bool exists = false;
    if (!m_database.nameExists(student.name, exists)) {
        MessageBoxes::error(this, UserTexts::storeFailed);
        return;
    }
    if (exists) {
        MessageBoxes::error(this, QStringLiteral("系统中已存在此学员！请使用其它的学员姓名"));
        return;
    }
    Tdm_Dbase::WriteOutcome outcome = Tdm_Dbase::WriteOutcome::StoreRefused;
    if (!m_database.insertStudent(student, &outcome)) {
        MessageBoxes::error(this,
            outcome == Tdm_Dbase::WriteOutcome::PasswordKeyUnreadable
                ? keyUnreadable(student.name, QStringLiteral("添加学员失败。"))
                : UserTexts::storeFailed);
        return;
    }
    MessageBoxes::information(this, UserTexts::studentAdded);
    xz_name->clear();
    xz_user->clear();
    xz_pass->clear();
    loadLists();
}

void Tfrm_xygl::xgClick()
{
    // The picked entry is the stored name itself, the key of its row; stored names carry no
    // surrounding blanks, so only an empty pick is refused here.
    const QString oldName = xg_ccxy->currentText();
    if (trimControl(oldName).isEmpty()) {
        MessageBoxes::plain(this, QStringLiteral("请先选择要修改的学员！"));
        xg_ccxy->setFocus();
        return;
    }
    const StudentRecord student {trimControl(xg_name->text()), trimControl(xg_url->text()),
        trimControl(xg_user->text()), trimControl(xg_pass->text()), xg_time->minutes()};
    if (!requiredFieldsGiven(student, xg_name, xg_url, xg_user) || !lengthsFit(student, xg_name, xg_url, xg_user, xg_pass))
        return;
    // A password that could not be read and was not typed again stays as it is stored: an empty
    // field must not wipe it (the key may come back), nor make a key for nothing.
    const bool keepPassword
        = student.password.isEmpty() && !m_unreadablePassword.isEmpty() && m_unreadablePassword == oldName;
    // The key on the name refuses a name another row has; any failure of the store reads the same.
    // A key that cannot be read is told as such: the name has nothing to do with it.
    Tdm_Dbase::WriteOutcome outcome = Tdm_Dbase::WriteOutcome::StoreRefused;
    const bool updated = keepPassword ? m_database.updateStudentKeepingPassword(oldName, student)
                                      : m_database.updateStudent(oldName, student, &outcome);
    if (!updated && outcome == Tdm_Dbase::WriteOutcome::PasswordKeyUnreadable) {
        MessageBoxes::error(this, keyUnreadable(student.name, QStringLiteral("修改学员失败。")));
        return;
    }
    if (!updated) {
        MessageBoxes::error(this,
            QStringLiteral("学员：") + student.name
                + QStringLiteral(" 在系统中已存在，修改学员失败。换个其它学员姓名试试。"));
        return;
    }
    MessageBoxes::information(this, QStringLiteral("修改学员成功!"));
    loadLists();
}

void Tfrm_xygl::sc_delClick()
{
    if (sc_ccxy->currentIndex() < 0) {
        MessageBoxes::error(this, QStringLiteral("请先选择要删除的用户!"));
        sc_ccxy->setFocus();
        return;
    }
    const QString name = sc_ccxy->currentText();
    if (!MessageBoxes::confirm(this, QStringLiteral("确实要删除此学员 ") + name + QStringLiteral(" 吗？")))
        return;
    if (!m_database.deleteStudent(name)) {
        MessageBoxes::error(this, UserTexts::storeFailed);
        return;
    }
    MessageBoxes::information(this, QStringLiteral("用户:") + name + QStringLiteral("已成功删除!"));
    loadLists();
}

void Tfrm_xygl::Button2Click()
{
    reject();
}
