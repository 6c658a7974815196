#pragma once

#include "base/LaneLimit.h"
#include "store/FinishAction.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class Tdm_Dbase;
class WholeNumberSpinBox;
struct StudyState;

// "排队挂机": the stored students with a tick box each, in the order the queue will take them; the
// person ticks the ones to study tonight, moves them up and down, and chooses the finishing action
// after the last one and the minutes per course, as in the course choice, and how many students
// study at once (each in a study lane of its own; one studies them one after another, as always).
// The order and the ticks stay between two showings for the students still stored, and so does the
// number of students at once, within what the machine's memory allows at the showing.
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
    // "同时学习的学员数": from 1 to what laneLimit allows.
    QSpinBox *spn_lanes = nullptr;
    QPushButton *Btn_ok = nullptr;
    QPushButton *Btn_cancel = nullptr;

    // What "确定" accepted: the ticked students in order, the finishing action and the minutes.
    QStringList chosen() const { return m_chosen; }
    FinishAction finishAction() const { return m_finishAction; }
    int minutesPerCourse() const { return m_minutes; }
    // How many of them study at once; 1 until a "确定" chose more.
    int laneCount() const { return m_laneCount; }

    // What bounds the students at once; the system's memory unless a test gives its own.
    void setLaneLimit(const LaneLimit &limit) { m_laneLimit = limit; }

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
    int m_laneCount = 1;
    LaneLimit m_laneLimit;
};
