/*
 * Shows the countdown of a kept run as a strip over the anchor widget. Each countdown signal from
 * RunResume sets the text, places the strip and shows it, and noticeClosed hides it. The button
 * only asks RunResume to cancel and hides nothing itself.
 */
#include "app/ResumeNotice.h"

#include "base/UserTexts.h"
#include "courses/RunResume.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ResumeNotice::ResumeNotice(RunResume &resume, QWidget *anchor, QWidget *window)
    : QFrame(window)
    , m_anchor(anchor)
    , m_text(new QLabel(this))
    , m_cancel(new QPushButton(UserTexts::resumeCancel, this))
{
    setObjectName(QStringLiteral("resumeNotice"));
    m_cancel->setObjectName(QStringLiteral("resumeCancel"));
    m_cancel->setAutoDefault(false);
    // The colours of a notice the person is meant to see from across the room, not of a failure.
    setStyleSheet(QStringLiteral("#resumeNotice { background: #fff4c2; border: 1px solid #d9a400; border-radius: 4px; }"
                                 "#resumeNotice QLabel { color: #5a4300; }"));
    QFont font = m_text->font();
    font.setPixelSize(16);
    font.setBold(true);
    m_text->setFont(font);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 12, 10);
    layout->setSpacing(16);
    layout->addWidget(m_text);
    layout->addWidget(m_cancel);
    hide();

    m_anchor->installEventFilter(this);
    connect(&resume, &RunResume::countdown, this, [this](int secondsLeft) {
        m_text->setText(RunResume::noticeText(secondsLeft));
        // Placed again at each signal, since the width can change with the text, and raised below
        // so that sibling widgets do not cover it.
        place();
        show();
        raise();
    });
    connect(&resume, &RunResume::noticeClosed, this, &QWidget::hide);
    connect(m_cancel, &QPushButton::clicked, &resume, &RunResume::cancel);
}

bool ResumeNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_anchor && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place();
    return QFrame::eventFilter(watched, event);
}

void ResumeNotice::place()
{
    // Sized first, because the centring uses the width: an anchor at x 10, 1000 wide, and a notice
    // 400 wide give 10 + 300 = 310.
    adjustSize();
    // The tab set's top left in the window's coordinates, just below its tab bar.
    const QPoint origin = m_anchor->mapTo(parentWidget(), QPoint(0, 0));
    move(origin.x() + (m_anchor->width() - width()) / 2, origin.y() + 36);
}
