#pragma once

#include <QFrame>
#include <QPoint>

class QLabel;
class QToolButton;

// The floating panel that tells the student unattended study is running and which course is open.
// It can be folded to its title line and dragged anywhere by its surface.
class StudyPanel : public QFrame
{
    Q_OBJECT
public:
    explicit StudyPanel(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLabel *label4 = nullptr;
    QLabel *pnl_ts_curKC = nullptr;
    QToolButton *Pnl_ts_btn = nullptr;
    // Which student of a queue studies now; hidden outside a queue.
    QLabel *pnl_ts_student = nullptr;
    // How far the run has come ("第 2/3 门  进度 45%  已学习 2小时05分"); hidden outside a run.
    QLabel *pnl_ts_state = nullptr;

    static constexpr int kFullHeight = 82;
    static constexpr int kFoldedHeight = 40;

    void setStudent(const QString &text);
    void setRunState(const QString &text);

    void Pnl_ts_btnClick();
    void pnl_tsMouseDown(QPoint at);
    void pnl_tsMouseMove(QPoint at);
    void pnl_tsMouseUp();

protected:
    // Only presses on the panel's own surface reach these: its labels and button take their own.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_dragging = false;
    QPoint m_grab;
};
