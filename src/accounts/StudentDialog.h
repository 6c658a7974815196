#pragma once

#include "store/StudentRecord.h"

#include <QDialog>

class MinutesSpinBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
struct Settings;
class Tdm_Dbase;

// Where the user keeps the students whom the one-click login can log in: add, change and delete,
// each written to the database at once. Made once and kept for the whole run of the program: the
// fields keep what they hold between two showings and the page last shown is shown again; the
// lists of students are read afresh every time the dialog appears.
//
// On the add and change pages the minutes row lies below the lower edge of the frame that holds
// the other fields, which cuts it off: nobody sees it, so a new student gets the 600 minutes it
// starts with and a changed one keeps the minutes read from the database.
class Tfrm_xygl : public QDialog
{
    Q_OBJECT
public:
    Tfrm_xygl(Tdm_Dbase &database, const Settings &settings, QWidget *parent = nullptr);

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QWidget *TabSheet3 = nullptr;

    // 新增学员
    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *xz_name = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *xz_url = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *xz_user = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *xz_pass = nullptr;
    QLabel *Label5 = nullptr;
    MinutesSpinBox *xz_time = nullptr;
    QLabel *Label6 = nullptr;
    QPushButton *xz = nullptr;

    // 修改学员
    QLabel *Label7 = nullptr;
    QComboBox *xg_ccxy = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QLabel *Label8 = nullptr;
    QLineEdit *xg_name = nullptr;
    QLabel *Label9 = nullptr;
    QLineEdit *xg_url = nullptr;
    QLabel *Label10 = nullptr;
    QLineEdit *xg_user = nullptr;
    QLabel *Label11 = nullptr;
    QLineEdit *xg_pass = nullptr;
    QLabel *Label12 = nullptr;
    MinutesSpinBox *xg_time = nullptr;
    QLabel *Label13 = nullptr;
    QPushButton *xg = nullptr;

    // 删除学员
    QLabel *Label14 = nullptr;
    QComboBox *sc_ccxy = nullptr;
    QPushButton *sc_del = nullptr;

    QPushButton *Button2 = nullptr;

    // The login page of the platform, offered for a new student.
    static QString defaultLoginUrl(const Settings &settings);

    void FormShow();
    // Refills both lists of students and shows the first one on the change page.
    void loadLists();
    // Shows the student picked in xg_ccxy on the change page.
    void xg_ccxyChange();
    void xzClick();
    void xgClick();
    void sc_delClick();
    void Button2Click();

Q_SIGNALS:
    // FormShow has run: the dialog is open with its lists.
    void formShown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // False, after telling the user, when the name, address or account is empty.
    bool requiredFieldsGiven(const StudentRecord &student, QLineEdit *name, QLineEdit *url, QLineEdit *account);
    // False, after telling the user which field is too long, when a text is over what may be stored
    // from its field.
    bool lengthsFit(const StudentRecord &student, QLineEdit *name, QLineEdit *url, QLineEdit *account,
        QLineEdit *password);
    void buildAddPage();
    void buildChangePage();
    void buildDeletePage();
    void showOnChangePage(const StudentRecord &student);
    void emptyChangePage();

    Tdm_Dbase &m_database;
    // The student on the change page whose stored password this user's key cannot open; empty
    // when the change page shows a password as stored, or nothing.
    QString m_unreadablePassword;
};
