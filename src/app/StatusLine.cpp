#include "app/StatusLine.h"

#include <QHBoxLayout>
#include <QLabel>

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
}

void StatusLine::setText(const QString &text)
{
    m_line->setText(text);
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
    setPalette(QPalette());
}
