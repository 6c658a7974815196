// One-click login end to end: a student added through the student dialog is logged in to the
// simulated platform with the login dialog, as a person does it with two dialogs and three
// clicks; the window shows who is logged in, and the database keeps the password only protected.

#include "StudyRunFixture.h"
#include "WindowTestMain.h"
#include "accounts/StudentDialog.h"
#include "app/AnchoredPanel.h"
#include "app/MainWindow.h"
#include "app/StatusLine.h"
#include "app/TrayIcon.h"
#include "base/UserTexts.h"
#include "browser/MessageBoxes.h"
#include "login/LoginDialog.h"
#include "store/PasswordVault.h"
#include "store/StudyState.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>

class TestOneKeyLoginE2e : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBoxes::clearTestState(); }
    void addedStudentLogsInWithOneClick();
    void lookAlikeHostGetsNothing();
};

namespace {

// Runs action inside the modal loop that the click opens, once the dialog is up.
template<typename Action>
void whileShown(QDialog &dialog, Action action)
{
    QTimer::singleShot(0, &dialog, [&dialog, action] {
        QVERIFY(dialog.isVisible());
        action();
    });
}

// The stored value of a student's password column, read past the program's store.
QString storedPassword(const QString &databasePath, const QString &name)
{
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(databasePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT 学员密码 FROM xy WHERE 学员姓名 = ?"));
            query.addBindValue(name);
            if (query.exec() && query.next())
                value = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return value;
}

} // namespace

void TestOneKeyLoginE2e::addedStudentLogsInWithOneClick()
{
    SimOptions options;
    StudyRunFixture run(options);
    QVERIFY(run.started);
    QVERIFY(run.showOnHomePage());
    Tfrm_main &window = run.window();
    const SimStudentAccount student = SimOptions::demoStudent();
    constexpr int kMinutes = 600;

    // The student, added in "学员管理".
    Tfrm_xygl &students = run.fixture->automation->studentDialog();
    whileShown(students, [&] {
        students.PageControl1->setCurrentIndex(0);
        students.xz_name->setText(QStringLiteral("  ") + student.name + QStringLiteral(" "));
        students.xz_url->setText(run.platform.loginUrl().toString());
        students.xz_user->setText(student.id);
        students.xz_pass->setText(student.password);
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        students.xz->click();
        students.Button2->click();
    });
    window.ui().Btn_xygn->click();
    QCOMPARE(MessageBoxes::shown().size(), 1);
    QCOMPARE(MessageBoxes::shown().at(0).text, UserTexts::studentAdded);
    QVERIFY(!students.isVisible());

    // One click on "登陆" in "一键登陆".
    QStringList written;
    connect(window.statusLine(), &StatusLine::textWritten, this, [&written](const QString &text) { written << text; });
    run.fixture->pubdata.studyState().minutesPerCourse = 1;
    Tfrm_onelog &login = run.fixture->automation->loginDialog();
    QString chosen;
    QRect placed;
    whileShown(login, [&] {
        chosen = login.ComboBox1->currentText();
        placed = login.frameGeometry();
        login.Btn_log->click();
    });
    window.ui().Btn_onelog->click();
    QCOMPARE(chosen, student.name);
    // Centred over the window.
    const QRect over = window.isVisible() ? window.frameGeometry() : window.screen()->availableGeometry();
    QVERIFY2((placed.center() - over.center()).manhattanLength() <= 4,
        qPrintable(QStringLiteral("%1,%2 over %3,%4")
                       .arg(placed.center().x())
                       .arg(placed.center().y())
                       .arg(over.center().x())
                       .arg(over.center().y())));
    QVERIFY(!login.isVisible());

    // The platform took the student in, and the window says so in its three places.
    QVERIFY(waitUntil([&] { return run.student()[QStringLiteral("loggedIn")].toBool(); }, 10000));
    const QString shownName = UserTexts::currentStudent + student.name;
    QCOMPARE(window.statusLine()->text(), UserTexts::loginSucceeded);
    QVERIFY(!window.statusLine()->isFailed());
    QCOMPARE(window.ui().lbl_username->text(), student.name);
    QCOMPARE(run.program().tray().hint(), shownName);
    QVERIFY2(written.contains(shownName), qPrintable(written.join(QLatin1Char('|'))));
    // The login's own texts came in their order, the name before the success.
    const QStringList order = {UserTexts::loginStarted, UserTexts::loginOpening, UserTexts::loginFilling, shownName,
        UserTexts::loginSucceeded};
    qsizetype at = -1;
    for (const QString &text : order) {
        const qsizetype next = written.indexOf(text, at + 1);
        QVERIFY2(next > at, qPrintable(text + QStringLiteral(" in ") + written.join(QLatin1Char('|'))));
        at = next;
    }
    QCOMPARE(run.fixture->pubdata.studyState().minutesPerCourse, kMinutes);
    QVERIFY(window.ui().pnl4->isEnabled() && window.ui().Pnl5->isEnabled());
    QVERIFY(MessageBoxes::shown().size() == 1);

    // The password is on disk only in its protected form: neither the database file nor its log
    // holds it in the clear, in the encodings text is stored in.
    const QString databasePath = run.fixture->folder.databasePath();
    const QString stored = storedPassword(databasePath, student.name);
    QVERIFY2(PasswordVault::isProtected(stored), "the stored password is not protected");
    QVERIFY(!stored.contains(student.password));
    const QDir sysfiles = QFileInfo(databasePath).dir();
    const QStringList files = sysfiles.entryList({QStringLiteral("dbase.kvq*")}, QDir::Files);
    QVERIFY(files.size() >= 1);
    for (const QString &name : files) {
        QFile file(sysfiles.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QByteArray utf16(reinterpret_cast<const char *>(student.password.utf16()),
                               student.password.size() * 2);
        QVERIFY2(!bytes.contains(student.password.toUtf8()), qPrintable(name));
        QVERIFY2(!bytes.contains(utf16), qPrintable(name));
    }
}

// The platform's login address redirects to a look-alike host that shows the same form: the one
// click types nothing there, nothing is posted to it, and the failure says the address is not the
// platform's.
void TestOneKeyLoginE2e::lookAlikeHostGetsNothing()
{
    SimOptions options;
    options.loginRedirectHost = QStringLiteral("varnelle.cn.evil.localhost");
    StudyRunFixture run(options);
    QVERIFY(run.started);
    QVERIFY(run.showOnHomePage());
    const SimStudentAccount student = SimOptions::demoStudent();
    QVERIFY(run.fixture->dbase.insertStudent(
        StudentRecord {student.name, run.platform.loginUrl().toString(), student.id, student.password, 600}));
    Tfrm_onelog &login = run.fixture->automation->loginDialog();
    whileShown(login, [&] { login.Btn_log->click(); });
    run.window().ui().Btn_onelog->click();

    QCOMPARE(QUrl(run.window().tabs().tabView(0)->locationUrl()).host(), options.loginRedirectHost);
    QCOMPARE(run.window().statusLine()->text(),
        QStringLiteral("自动登陆失败！原因：系统中学员：") + student.name
            + QStringLiteral("  的学习网址不是Varnelle的登陆网址。错误代号：1-1"));
    QVERIFY(run.window().statusLine()->isFailed());
    const QJsonObject counters = run.platform.state()[QStringLiteral("counters")].toObject();
    QCOMPARE(counters[QStringLiteral("lookAlikePosts")].toInt(), 0);
    QCOMPARE(counters[QStringLiteral("logins")].toInt(), 0);
    QVERIFY(!run.student()[QStringLiteral("loggedIn")].toBool());
}

VARNELLE_WINDOW_TEST_MAIN(TestOneKeyLoginE2e)
#include "tst_onekeylogin_e2e.moc"
