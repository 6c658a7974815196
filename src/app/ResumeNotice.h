#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class RunResume;

// The notice over the main window's browser while a kept run counts down to going on by itself:
// "上次挂机未正常结束，N 秒后自动继续……" with "取消". It floats over the top of the tab set,
// centred, so that nothing of the window moves when it comes and goes.
class ResumeNotice : public QFrame
{
    Q_OBJECT
public:
    // anchor: the widget it floats over (the tab set); window: its parent.
    ResumeNotice(RunResume &resume, QWidget *anchor, QWidget *window);

    QLabel *text() const { return m_text; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_anchor;
    QLabel *m_text;
    QPushButton *m_cancel;
};
