#pragma once

#include "courses/CourseList.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class WholeNumberSpinBox;
struct StudyState;

// The course choice: the student ticks the courses the automatic run shall study, one after
// another. Made once and kept for the whole run of the program, so the course list and its check
// marks stay here between two showings; every full read of the course table replaces them.
//
// The finishing action and the minutes per course sit in a frame below the course list, in sight
// and within reach of the mouse however many courses the list holds: a student must see that the
// computer will be shut down at the end, and be able to change it. The keyboard reaches them
// between OK and Cancel; OK stores them back.
class Tfrm_cdfk : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_cdfk(StudyState &state, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLabel *Label2 = nullptr;
    WholeNumberSpinBox *SpinEdit1 = nullptr;
    QListWidget *CheckListBox1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;

    // The course list. CheckListBox1 shows its names with their check marks while the dialog is
    // open; the list is refilled only while it is closed.
    CourseList &courses() { return m_courses; }
    const CourseList &courses() const { return m_courses; }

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
    CourseList m_courses;
};
