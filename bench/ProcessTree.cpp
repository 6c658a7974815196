/*
 * Reads processes from /proc and works out which belong to a root process, what memory and CPU
 * time they use, and which X server is in use. allProcesses takes a snapshot, membersOf picks the
 * group out of it, and the memory sum and GroupClock build on that choice. Processes may end
 * between listing and reading, so unreadable ones are skipped. GroupClock keeps state between
 * calls: sample() has to run at both ends of the measured stretch before seconds() means anything.
 */
#include "ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <signal.h>
#include <unistd.h>

namespace ProcessTree {

std::optional<ProcStat> readStat(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.readAll();
    // The command name is in parentheses and may hold spaces; the fields follow the last ')'.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // Skipping the parenthesis and the space makes index 0 the third field of the line, so index n
    // is field n + 3: f[1] is field 4, the parent, and f[19] is field 22, the start time.
    const QList<QByteArray> f = line.mid(close + 2).split(' ');
    if (f.size() < 20)
        return std::nullopt;
    ProcStat s;
    s.pid = pid;
    s.parent = f[1].toInt();
    s.session = f[3].toInt();
    s.cpuTicks = f[11].toLongLong() + f[12].toLongLong();
    s.startTicks = f[19].toLongLong();
    return s;
}

std::vector<ProcStat> allProcesses()
{
    std::vector<ProcStat> list;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (number) {
            if (const std::optional<ProcStat> s = readStat(pid))
                list.push_back(*s);
        }
    }
    return list;
}

namespace {

std::vector<ProcStat> membersOf(const std::vector<ProcStat> &list, pid_t root, bool withSession)
{
    std::map<pid_t, pid_t> parents;
    for (const ProcStat &s : list)
        parents[s.pid] = s.parent;
    auto inTree = [&](pid_t pid) {
        // The snapshot is not taken at one instant, so the parent links could form a loop; the
        // depth limit ends the climb then.
        for (int depth = 0; pid > 1 && depth < 64; ++depth) {
            if (pid == root)
                return true;
            const auto it = parents.find(pid);
            if (it == parents.end())
                return false;
            pid = it->second;
        }
        return false;
    };
    std::vector<ProcStat> found;
    for (const ProcStat &s : list) {
        // A process handed to init no longer leads up to root, but keeps its session id, which is
        // the pid of the session's leader.
        if (inTree(s.pid) || (withSession && s.session == root))
            found.push_back(s);
    }
    return found;
}

} // namespace

std::vector<pid_t> members(pid_t root, bool withSession)
{
    std::vector<pid_t> pids;
    for (const ProcStat &s : membersOf(allProcesses(), root, withSession))
        pids.push_back(s.pid);
    return pids;
}

qint64 pssKiB(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // The colon keeps out longer names such as Pss_Anon.
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

qint64 groupPssKiB(pid_t root, bool withSession)
{
    qint64 total = 0;
    // An unreadable member gives -1 and is counted as 0, so it does not lower the sum.
    for (const pid_t pid : members(root, withSession))
        total += std::max<qint64>(0, pssKiB(pid));
    return total;
}

pid_t xServer()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return 0;
    for (const ProcStat &s : allProcesses()) {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(s.pid));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = file.readAll().split('\0');
        const QByteArray name = args.value(0).mid(args.value(0).lastIndexOf('/') + 1);
        // The display has to be a whole argument: :99 finds Xvfb :99, while :99.0 does not.
        if ((name == "Xvfb" || name == "Xorg" || name == "X") && args.contains(display))
            return s.pid;
    }
    return 0;
}

// A call that had to kill something returns false, as those processes may not be gone yet; callers
// repeat it until a scan finds none.
bool killSession(pid_t session)
{
    bool left = false;
    for (const ProcStat &s : allProcesses()) {
        if (s.session == session) {
            ::kill(s.pid, SIGKILL);
            left = true;
        }
    }
    return !left;
}

void GroupClock::sample()
{
    const std::vector<ProcStat> list = membersOf(allProcesses(), m_root, m_withSession);
    m_alive = int(list.size());
    for (const ProcStat &s : list) {
        const auto key = std::make_pair(s.pid, s.startTicks);
        auto it = m_seen.find(key);
        // A process with 500 ticks at the first sample and 620 at the last counts 120; one first
        // met later with 30 counts all 30.
        if (it == m_seen.end())
            it = m_seen.emplace(key, Span {m_sampled ? 0 : s.cpuTicks, s.cpuTicks}).first;
        it->second.last = s.cpuTicks;
    }
    m_sampled = true;
}

double GroupClock::seconds() const
{
    qint64 ticks = 0;
    for (const auto &entry : m_seen)
        ticks += entry.second.last - entry.second.first;
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

} // namespace ProcessTree
