/*
 * Lets a person choose a stored student and runs the one-click login for that name. Each showing
 * refills the list from the store; pressing the button readies the study window, calls the login
 * and stays in that call until it returns. The dialog then closes, and only after that do signals
 * tell the outcome. m_running spans the login call, and the button handler, reject and closeEvent
 * consult it.
 */
#include "login/LoginDialog.h"

#include "base/UserTexts.h"
#include "browser/MessageBoxes.h"
#include "browser/QtWindowSystem.h"
#include "browser/SongFont.h"
#include "login/OneKeyLogin.h"
#include "store/Dbase.h"
#include "study/StudyWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

const QString kCaption = QStringLiteral("一键登陆--选择学员再登陆");
const QString kBusyCaption = QStringLiteral("一键登陆中...有点慢，请耐心等候");
const QString kNoStudents = QStringLiteral("系统中没学员信息！请通过“学员管理”增加学员之后再使用此功能。");

} // namespace

Tfrm_onelog::Tfrm_onelog(Tdm_Dbase &dbase, StudyWindow &window, OneKeyLogin &login, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_dbase(dbase)
    , m_window(window)
    , m_login(login)
{
    setObjectName(QStringLiteral("frm_onelog"));
    QtWindowSystem::markProgramDialog(this);
    setWindowTitle(kCaption);
    setFont(songFont(12));
    setFixedSize(316, 110);
    QPalette yellow = palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 0));
    setPalette(yellow);
    setAutoFillBackground(true);

    Label1 = new QLabel(QStringLiteral("选择学员："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(24, 26, 72, 20);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setGeometry(98, 23, 190, 24);
    Btn_log = new QPushButton(QStringLiteral("登陆"), this);
    Btn_log->setObjectName(QStringLiteral("Btn_log"));
    Btn_log->setGeometry(120, 66, 75, 25);
    // With autoDefault off, Enter in the dialog does not press the button, so a login starts only
    // when it is pressed itself.
    Btn_log->setAutoDefault(false);

    connect(Btn_log, &QPushButton::clicked, this, &Tfrm_onelog::Btn_logClick);
}

void Tfrm_onelog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void Tfrm_onelog::FormShow()
{
    // The dialog is reused, and a finished login leaves the busy caption standing, so it is put
    // back here.
    setWindowTitle(kCaption);
    ComboBox1->clear();
    QStringList names;
    if (m_dbase.listNames(names)) {
        ComboBox1->addItems(names);
        if (!names.isEmpty())
            ComboBox1->setCurrentIndex(0);
    } else {
        MessageBoxes::error(this, UserTexts::storeFailed);
    }
    Q_EMIT formShown();
}

void Tfrm_onelog::Btn_logClick()
{
    if (m_running)
        return;
    // An empty box has index -1; a filled one starts at 0, the first name.
    if (ComboBox1->currentIndex() < 0) {
        MessageBoxes::error(this, kNoStudents);
        close();
        return;
    }
    const QString name = ComboBox1->currentText();
    // Set before the window is touched, so that a second press or a close handled during the login
    // finds it on.
    m_running = true;
    Btn_log->setEnabled(false);
    setWindowTitle(kBusyCaption);
    m_window.setStatusFailed(false);
    if (m_window.pageCount() >= 2)
        m_window.closeSecondPage();
    m_window.setActivePage(0);
    tell(RunStep::Kind::LoginStarted, UserTexts::loginStarted);
    m_window.setbuttonok(false);

    // A person is watching: a login the platform turns down is told, not sent again.
    const bool submitted = m_login.OneKeyLongin(name);
    if (submitted)
        tell(RunStep::Kind::LoginSucceeded, UserTexts::loginSucceeded);
    else
        m_window.setStatusFailed(true);

    m_window.setbuttonok(true);
    Btn_log->setEnabled(true);
    // Has to be cleared before close(), because closeEvent ignores the event while it is set and
    // the dialog would stay open.
    m_running = false;
    close();
    // Emitted after the close, so receivers find the dialog gone and m_running off. A login that
    // fails without finding a student logged in emits neither signal.
    if (submitted)
        Q_EMIT loginSubmitted(name);
    else if (!m_login.studentFoundLoggedIn().isEmpty())
        Q_EMIT studentFoundLoggedIn(m_login.studentFoundLoggedIn());
}

void Tfrm_onelog::tell(RunStep::Kind step, const QString &text)
{
    m_window.setStatusText(text);
    Q_EMIT stepTold(step, text);
}

void Tfrm_onelog::reject()
{
    if (!m_running)
        QDialog::reject();
}

void Tfrm_onelog::closeEvent(QCloseEvent *event)
{
    // The title bar's button arrives here while Escape goes straight to reject, so both carry the
    // check.
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
