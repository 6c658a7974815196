#include "browser/PageDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *messageLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // A page's text is shown as it is, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QPushButton *button(const QString &text, QWidget *parent, QLayout *row)
{
    auto *b = new QPushButton(text, parent);
    // Qt makes buttons in a dialog auto-default, so Enter would press the focused one; with this
    // off, Enter goes to the button set as default.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

} // namespace

PageDialog::PageDialog(Kind kind, const QString &message, const QString &defaultText, QWidget *owner)
    : QDialog(owner)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("PageDialog"));
    // Not modal: the box stays over its owner, but the owner's close box, its buttons and the
    // tray stay the person's while a page raises boxes.
    setModal(false);
    if (m_kind == Kind::LeavePage)
        buildLeavePage();
    else
        buildMessageBox(message, defaultText);
}

QString PageDialog::promptText() const
{
    // m_edit stays null for every kind but Prompt.
    return m_edit ? m_edit->text() : QString();
}

void PageDialog::buildMessageBox(const QString &message, const QString &defaultText)
{
    setWindowTitle(QStringLiteral("网页消息"));
    // Layouts place their widgets on the box itself: the buttons stay its direct children.
    auto *column = new QVBoxLayout(this);
    column->addWidget(messageLabel(message, this));
    if (m_kind == Kind::Prompt) {
        m_edit = new QLineEdit(defaultText, this);
        // With the default answer selected, typing replaces it.
        m_edit->selectAll();
        column->addWidget(m_edit);
    }
    auto *row = new QHBoxLayout;
    row->addStretch();
    column->addLayout(row);

    QPushButton *ok = button(okText(), this, row);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // An alert offers OK alone, yet Escape still rejects it.
    if (m_kind != Kind::Alert) {
        QPushButton *cancel = button(cancelText(), this, row);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
}

void PageDialog::buildLeavePage()
{
    setWindowTitle(QStringLiteral("离开此页"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The content area of a task dialog: its buttons live inside it, not on the box.
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    outer->addWidget(content);

    auto *column = new QVBoxLayout(content);
    column->addWidget(messageLabel(QStringLiteral("是否要离开此页？"), content));
    column->addWidget(messageLabel(QStringLiteral("系统可能不会保存您所做的更改。"), content));
    auto *row = new QHBoxLayout;
    row->addStretch();
    column->addLayout(row);

    QPushButton *leave = button(leaveText(), content, row);
    connect(leave, &QPushButton::clicked, this, &QDialog::accept);
    QPushButton *stay = button(stayText(), content, row);
    // Enter stays on the page, so here the default button is the one that rejects, unlike in the
    // message box.
    stay->setDefault(true);
    connect(stay, &QPushButton::clicked, this, &QDialog::reject);
}
