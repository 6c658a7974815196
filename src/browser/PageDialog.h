#pragma once

#include <QDialog>

class QLineEdit;

// A box raised by a page: an alert, a confirmation, a prompt, or the engine's question whether to
// leave the page, with the buttons that a Simplified-Chinese desktop gives these boxes. Accepting
// the box is the page's "yes" (OK, leave), rejecting it is "no". Its page enters it in PageBoxes,
// where the dialog dismissal finds it.
class PageDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { Alert, Confirmation, Prompt, LeavePage };
    Q_ENUM(Kind)

    // defaultText is the prompt's initial answer; the other kinds have no text to answer with.
    PageDialog(Kind kind, const QString &message, const QString &defaultText, QWidget *owner);

    Kind kind() const { return m_kind; }
    // What a prompt's line edit holds; empty for the other kinds.
    QString promptText() const;

    // The button texts, mnemonic markers included.
    static QString okText() { return QStringLiteral("确定"); }
    static QString cancelText() { return QStringLiteral("取消"); }
    static QString leaveText() { return QStringLiteral("离开此页(&L)"); }
    static QString stayText() { return QStringLiteral("留在此页(&S)"); }

    // The dismissal's answer: the button that goes on, for every kind (OK for an alert, a
    // confirmation and a prompt, which keeps its text; leave for the leave-page question).
    void answerYes() { accept(); }

private:
    void buildMessageBox(const QString &message, const QString &defaultText);
    void buildLeavePage();

    Kind m_kind;
    QLineEdit *m_edit = nullptr;
};
