#include "courses/LaneCommands.h"

#include "courses/LaneMessage.h"

#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

LaneCommands::LaneCommands(int fd, QObject *parent)
    : QObject(parent)
    , m_fd(fd)
    , m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &LaneCommands::readAvailable);
}

void LaneCommands::readAvailable()
{
    // One read a notice: the notifier says there is something (or the end), so it does not block;
    // whatever is left comes with the next notice.
    char buffer[4096];
    ssize_t got = ::read(m_fd, buffer, sizeof buffer);
    while (got < 0 && errno == EINTR)
        got = ::read(m_fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    if (got <= 0) {
        end();
        return;
    }
    m_pending.append(buffer, static_cast<qsizetype>(got));
    qsizetype newline = 0;
    while ((newline = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(newline);
        m_pending.remove(0, newline + 1);
        handle(line);
    }
}

void LaneCommands::handle(const QByteArray &line)
{
    const std::optional<LaneMessage> message = LaneMessage::fromLine(line);
    if (!message)
        return;
    if (message->kind == LaneMessage::Kind::Show)
        Q_EMIT showRequested();
    else if (message->kind == LaneMessage::Kind::Stop)
        Q_EMIT stopRequested();
}

void LaneCommands::end()
{
    m_notifier->setEnabled(false);
    // A last command without its line's end still counts.
    const QByteArray last = m_pending;
    m_pending.clear();
    handle(last);
    Q_EMIT inputEnded();
}
