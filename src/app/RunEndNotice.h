#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class RunSummary;

// The notice over the main window's browser that tells, at the end of a run or a queue, what it
// came to (RunSummary): its title, one line a sentence, "运行记录" and "关闭". It floats over the
// top of the tab set, centred, like the kept run's notice, and stays until the person closes it or
// a new run begins: the red status line beneath says only that the run is over.
class RunEndNotice : public QFrame
{
    Q_OBJECT
public:
    // anchor: the widget it floats over (the tab set); window: its parent.
    RunEndNotice(QWidget *anchor, QWidget *window);

    QLabel *title() const { return m_title; }
    QLabel *text() const { return m_text; }
    QPushButton *journalButton() const { return m_journal; }
    QPushButton *closeButton() const { return m_close; }

public Q_SLOTS:
    void showSummary(const RunSummary &summary);

Q_SIGNALS:
    // "运行记录".
    void journalRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_anchor;
    QLabel *m_title;
    QLabel *m_text;
    QPushButton *m_journal;
    QPushButton *m_close;
};
