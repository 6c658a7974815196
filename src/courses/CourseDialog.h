#pragma once

#include <QDialog>

class CourseList;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class WholeNumberSpinBox;
struct StudyState;

// The course choice: the student ticks the courses the automatic run shall study, one after
// another. It shows and edits the run's course list, which is not its own: the list and its check
// marks stay as they are between two showings; every full read of the course table replaces them.
//
// The finishing action and the minutes per course sit in a frame below the course list, in sight
// and within reach of the mouse however many courses the list holds: a student must see that the
// computer will be shut down at the end, and be able to change it. The keyboard reaches them
// between OK and Cancel; OK stores them back.
class Tfrm_cdfk : public QDialog
{
    Q_OBJECT
public:
    Tfrm_cdfk(StudyState &state, CourseList &courses, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLabel *Label2 = nullptr;
    WholeNumberSpinBox *SpinEdit1 = nullptr;
    // The course list's names with their check marks, while the dialog is open; the list is
    // refilled only while it is closed.
    QListWidget *CheckListBox1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;

    // At least one course is ticked; false for an empty list.
    bool checksel() const;

    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();

Q_SIGNALS:
    // FormShow has run: the dialog is open with its values.
    void formShown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showCourses();
    void checkChanged(QListWidgetItem *item);

    StudyState &m_state;
    CourseList &m_courses;
};
