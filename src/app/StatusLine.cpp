/*
 * Shows a status text beside a fixed caption and reports each write, and each left double-click on
 * the text, as a signal. Colour and text are independent: setText leaves a red bar red until
 * setNormal runs.
 */
#include "app/StatusLine.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

StatusLine::StatusLine(QWidget *parent)
    : QFrame(parent)
    , m_caption(new QLabel(QStringLiteral("提示："), this))
    , m_line(new QLabel(this))
{
    setObjectName(QStringLiteral("StatusBar1"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setLineWidth(1);
    setFixedHeight(27);
    // Qt leaves a child widget's background unpainted by default; without this the red set in
    // setFailed would not show.
    setAutoFillBackground(true);
    m_caption->setObjectName(QStringLiteral("StatusBar1Panel0"));
    m_caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_caption->setFixedWidth(50);
    m_line->setObjectName(QStringLiteral("StatusBar1Panel1"));
    m_line->setMinimumWidth(500);
    m_line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(4);
    layout->addWidget(m_caption);
    layout->addWidget(m_line);
    layout->addStretch(1);
    setNormal();
    // Watched rather than overridden: the line's own text selection keeps its double-click.
    m_line->installEventFilter(this);
}

bool StatusLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_line && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        Q_EMIT lineDoubleClicked();
    return QFrame::eventFilter(watched, event);
}

void StatusLine::setText(const QString &text)
{
    m_line->setText(text);
    // Sent after the label is updated, so a slot that reads text() gets the new text.
    Q_EMIT textWritten(text);
}

QString StatusLine::text() const
{
    return m_line->text();
}

void StatusLine::setFailed()
{
    m_failed = true;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 0, 0));
    setPalette(pal);
}

void StatusLine::setNormal()
{
    m_failed = false;
    // A default palette sets no roles of its own, so the bar goes back to the inherited colours.
    setPalette(QPalette());
}
