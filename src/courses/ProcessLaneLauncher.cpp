#include "courses/ProcessLaneLauncher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QTimer>

#include <cstdio>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

struct ProcessLaneLauncher::Lane {
    std::unique_ptr<QProcess> process;
    // The part of a line that has come without its end yet.
    QByteArray partial;
    bool toldEnded = false;
    QTimer killTimer;
};

namespace {

// Something in the lane wrote a line that is no message: it goes where the lane's errors go,
// so that it is not lost.
void passOn(int lane, const QByteArray &line)
{
    if (line.trimmed().isEmpty())
        return;
    std::fprintf(stderr, "lane %d: %s\n", lane, line.trimmed().constData());
}

} // namespace

ProcessLaneLauncher::ProcessLaneLauncher(
    std::chrono::milliseconds stopGrace, const QString &program, const QStringList &extraArguments, QObject *parent)
    : LaneLauncher(parent)
    , m_stopGrace(stopGrace)
    , m_program(program.isEmpty() ? QCoreApplication::applicationFilePath() : program)
    , m_extraArguments(extraArguments)
{
}

ProcessLaneLauncher::~ProcessLaneLauncher()
{
    // Nothing is told any more: whoever listened is going too.
    for (auto &entry : m_lanes) {
        entry.second->process->disconnect(this);
        entry.second->killTimer.stop();
        entry.second->process->closeWriteChannel();
    }
    const QDeadlineTimer deadline(m_stopGrace);
    for (auto &entry : m_lanes) {
        QProcess &process = *entry.second->process;
        if (!process.waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 0))))
            process.kill();
    }
    // Each process's own destructor waits for what was killed.
}

QStringList ProcessLaneLauncher::laneArguments(int lane, const QString &student, int minutesPerCourse)
{
    return {QStringLiteral("--lane"), QString::number(lane), QStringLiteral("--lane-student"), student,
        QStringLiteral("--lane-minutes"), QString::number(minutesPerCourse)};
}

bool ProcessLaneLauncher::isRunning(int lane) const
{
    return m_lanes.count(lane) != 0;
}

qint64 ProcessLaneLauncher::processId(int lane) const
{
    const auto found = m_lanes.find(lane);
    return found == m_lanes.end() ? 0 : found->second->process->processId();
}

void ProcessLaneLauncher::start(int lane, const QString &student, int minutesPerCourse)
{
    if (isRunning(lane)) {
        qWarning("lane %d is started while it still runs; the start is left out", lane);
        return;
    }
    auto entry = std::make_unique<Lane>();
    Lane &l = *entry;
    l.process = std::make_unique<QProcess>();
    QProcess *process = l.process.get();
    process->setProgram(m_program);
    process->setArguments(laneArguments(lane, student, minutesPerCourse) + m_extraArguments);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
    // In the child, between fork and exec: the lane gets SIGTERM when this program ends, by a
    // crash or a kill too. A parent already gone before the request took hold is told at once.
    const pid_t parent = ::getpid();
    process->setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::raise(SIGTERM);
    });
#endif
    l.killTimer.setSingleShot(true);
    connect(&l.killTimer, &QTimer::timeout, process, &QProcess::kill);
    connect(process, &QProcess::readyReadStandardOutput, this, [this, lane] { readOutput(lane, false); });
    connect(process, &QProcess::finished, this, [this, lane](int exitCode, QProcess::ExitStatus status) {
        finish(lane, status == QProcess::NormalExit && exitCode == 0);
    });
    connect(process, &QProcess::errorOccurred, this, [this, lane](QProcess::ProcessError error) {
        // The other errors come with the process's end, or do not end it.
        if (error == QProcess::FailedToStart)
            finish(lane, false);
    });
    m_lanes.emplace(lane, std::move(entry));
    process->start();
}

void ProcessLaneLauncher::send(int lane, const LaneMessage &command)
{
    const auto found = m_lanes.find(lane);
    if (found != m_lanes.end() && found->second->process->state() == QProcess::Running)
        found->second->process->write(command.toLine());
}

void ProcessLaneLauncher::stop(int lane)
{
    const auto found = m_lanes.find(lane);
    if (found == m_lanes.end() || found->second->killTimer.isActive())
        return;
    send(lane, LaneMessage::command(LaneMessage::Kind::Stop));
    found->second->killTimer.start(m_stopGrace);
}

void ProcessLaneLauncher::readOutput(int lane, bool toTheEnd)
{
    const auto found = m_lanes.find(lane);
    if (found == m_lanes.end())
        return;
    Lane &l = *found->second;
    l.partial += l.process->readAllStandardOutput();
    QList<QByteArray> lines;
    for (qsizetype end = l.partial.indexOf('\n'); end >= 0; end = l.partial.indexOf('\n')) {
        lines.append(l.partial.left(end));
        l.partial.remove(0, end + 1);
    }
    if (toTheEnd && !l.partial.isEmpty()) {
        lines.append(l.partial);
        l.partial.clear();
    }
    QList<LaneMessage> messages;
    for (const QByteArray &line : lines) {
        const std::optional<LaneMessage> read = LaneMessage::fromLine(line);
        if (!read) {
            passOn(lane, line);
            continue;
        }
        l.toldEnded = l.toldEnded || read->kind == LaneMessage::Kind::Ended;
        messages.append(*read);
    }
    // Told once the lane's record is up to date: a listener may stop the lane meanwhile.
    for (const LaneMessage &m : messages)
        Q_EMIT message(lane, m);
}

void ProcessLaneLauncher::finish(int lane, bool exitedWell)
{
    const auto found = m_lanes.find(lane);
    if (found == m_lanes.end())
        return;
    readOutput(lane, true);
    const auto still = m_lanes.find(lane);
    if (still == m_lanes.end())
        return;
    std::unique_ptr<Lane> l = std::move(still->second);
    m_lanes.erase(still);
    const bool cleanly = exitedWell && l->toldEnded;
    l->killTimer.stop();
    l->process->disconnect(this);
    // Inside the process's own signal: it goes once that has returned.
    l->process.release()->deleteLater();
    // The number is free again before the end is told: the listener may start it anew at once.
    Q_EMIT ended(lane, cleanly);
}
