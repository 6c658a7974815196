#pragma once

#include "store/FinishAction.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QListWidget;
class QPushButton;
class Tdm_Dbase;
class WholeNumberSpinBox;
struct StudyState;

// "排队挂机": the stored students with a tick box each, in the order the queue will take them; the
// person ticks the ones to study tonight, moves them up and down, and chooses the finishing action
// after the last one and the minutes per course, as in the course choice. The order and the ticks
// stay between two showings for the students still stored.
class QueueDialog : public QDialog
{
    Q_OBJECT
public:
    QueueDialog(Tdm_Dbase &dbase, StudyState &state, QWidget *parent = nullptr);

    QListWidget *lst_students = nullptr;
    QPushButton *Btn_up = nullptr;
    QPushButton *Btn_down = nullptr;
    QComboBox *cmb_finish = nullptr;
    WholeNumberSpinBox *spn_minutes = nullptr;
    QPushButton *Btn_ok = nullptr;
    QPushButton *Btn_cancel = nullptr;

    // What "确定" accepted: the ticked students in order, the finishing action and the minutes.
    QStringList chosen() const { return m_chosen; }
    FinishAction finishAction() const { return m_finishAction; }
    int minutesPerCourse() const { return m_minutes; }

    // Lists the stored students again, keeping the order and ticks of those still there.
    void loadStudents();
    void moveCurrent(int step);
    void okClick();

Q_SIGNALS:
    // The dialog is open with its values.
    void formShown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStringList tickedInOrder() const;

    Tdm_Dbase &m_dbase;
    StudyState &m_state;
    QStringList m_chosen;
    FinishAction m_finishAction = FinishAction::Stop;
    int m_minutes = 0;
};
