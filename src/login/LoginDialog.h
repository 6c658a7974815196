#pragma once

#include "study/RunStep.h"

#include <QDialog>

class OneKeyLogin;
class QComboBox;
class QLabel;
class QPushButton;
class StudyWindow;
class Tdm_Dbase;

// The one-click login dialog: the student picks a stored student and presses "登陆". Made once
// and kept for the whole run of the program; every showing lists the students afresh.
class Tfrm_onelog : public QDialog
{
    Q_OBJECT
public:
    Tfrm_onelog(Tdm_Dbase &dbase, StudyWindow &window, OneKeyLogin &login, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QPushButton *Btn_log = nullptr;

    void FormShow();
    void Btn_logClick();

    // The login runs (for tests and the window: the dialog does not close meanwhile).
    bool loginRunning() const { return m_running; }

    // While a login runs the dialog stays open; the login closes it when it ends.
    void reject() override;

Q_SIGNALS:
    // FormShow has run: the dialog is open with its list.
    void formShown();
    // The login of this student has submitted the platform's form, and the platform did not
    // turn it down.
    void loginSubmitted(const QString &name);
    // The login found the platform logged in already (no login form), by this stored student.
    void studentFoundLoggedIn(const QString &name);
    // What the status line is told of the login begun and done, for the journal.
    void stepTold(RunStep::Kind step, const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Writes text into the status line and tells it as step.
    void tell(RunStep::Kind step, const QString &text);

    Tdm_Dbase &m_dbase;
    StudyWindow &m_window;
    OneKeyLogin &m_login;
    bool m_running = false;
};
