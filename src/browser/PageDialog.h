#pragma once

#include <QDialog>

class QLineEdit;

// A box raised by a page: an alert, a confirmation, a prompt, or the engine's question whether to
// leave the page. It carries the buttons that a Simplified-Chinese desktop gives these boxes, as
// direct children of the box, or, for the leave-page question, inside a content area of the
// window class "DirectUIHWND" with an empty text; the dialog dismissal finds them there by class
// and text. Accepting the box is the page's "yes" (OK, leave), rejecting it is "no".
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
    // The window class of the leave-page question's content area.
    static QString contentClass() { return QStringLiteral("DirectUIHWND"); }

private:
    void buildMessageBox(const QString &message, const QString &defaultText);
    void buildLeavePage();

    Kind m_kind;
    QLineEdit *m_edit = nullptr;
};
