#include "app/RunEndNotice.h"

#include "study/RunSummary.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Wide enough for a line of course names, narrow enough to leave the page beside it seen.
constexpr int kTextWidth = 560;

} // namespace

RunEndNotice::RunEndNotice(QWidget *anchor, QWidget *window)
    : QFrame(window)
    , m_anchor(anchor)
    , m_title(new QLabel(this))
    , m_text(new QLabel(this))
    , m_journal(new QPushButton(QStringLiteral("运行记录"), this))
    , m_close(new QPushButton(QStringLiteral("关闭"), this))
{
    setObjectName(QStringLiteral("runEndNotice"));
    m_title->setObjectName(QStringLiteral("runEndTitle"));
    m_text->setObjectName(QStringLiteral("runEndText"));
    m_journal->setObjectName(QStringLiteral("runEndJournal"));
    m_close->setObjectName(QStringLiteral("runEndClose"));
    m_journal->setAutoDefault(false);
    m_close->setAutoDefault(false);
    // The colours of what went well, not of a failure: the red of the status line is the run's
    // end, not what it achieved.
    setStyleSheet(QStringLiteral("#runEndNotice { background: #e9f6ec; border: 1px solid #3f8f55; border-radius: 4px; }"
                                 "#runEndNotice QLabel { color: #1f4d2b; }"));
    QFont font = m_title->font();
    font.setPixelSize(16);
    font.setBold(true);
    m_title->setFont(font);
    m_text->setWordWrap(true);
    m_text->setFixedWidth(kTextWidth);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *words = new QVBoxLayout;
    words->setSpacing(6);
    words->addWidget(m_title);
    words->addWidget(m_text);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_journal);
    buttons->addWidget(m_close);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 12, 10);
    layout->setSpacing(16);
    layout->addLayout(words);
    layout->addLayout(buttons);
    hide();

    m_anchor->installEventFilter(this);
    connect(m_journal, &QPushButton::clicked, this, &RunEndNotice::journalRequested);
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
}

void RunEndNotice::showSummary(const RunSummary &summary)
{
    m_title->setText(summary.title());
    m_text->setText(summary.lines().join(QLatin1Char('\n')));
    // A wrapped label's size hint is one line's; the notice takes the height of every line.
    m_text->setFixedHeight(m_text->heightForWidth(kTextWidth));
    place();
    show();
    raise();
}

bool RunEndNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_anchor && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place();
    return QFrame::eventFilter(watched, event);
}

void RunEndNotice::place()
{
    layout()->activate();
    adjustSize();
    // The tab set's top left in the window's coordinates, just below its tab bar.
    const QPoint origin = m_anchor->mapTo(parentWidget(), QPoint(0, 0));
    move(origin.x() + (m_anchor->width() - width()) / 2, origin.y() + 36);
}
