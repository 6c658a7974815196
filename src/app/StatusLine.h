#pragma once

#include <QFrame>

class QLabel;

// The status bar: panel 0 reads "提示：", panel 1 is the status line that every automation step
// writes to. A failure turns the whole bar red; a fresh start turns it back to the normal colour.
class StatusLine : public QFrame
{
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;

    void setFailed();
    void setNormal();
    bool isFailed() const { return m_failed; }

Q_SIGNALS:
    // Every text written to the status line, in the order written, also when it repeats.
    void textWritten(const QString &text);
    // A left double-click on the status line (panel 1).
    void lineDoubleClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_caption;
    QLabel *m_line;
    bool m_failed = false;
};
