#pragma once

#include <QtGlobal>

#include <map>
#include <optional>
#include <sys/types.h>
#include <utility>
#include <vector>

// What the benchmarks read of processes from /proc: who belongs to a program (its process tree and
// the session it leads, which keeps helpers that were handed to init), their CPU time and their
// proportional set size.
namespace ProcessTree {

struct ProcStat {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t session = 0;
    qint64 startTicks = 0; // since boot; tells a process from a later one with the same id
    qint64 cpuTicks = 0; // user + system
};

std::optional<ProcStat> readStat(pid_t pid);
std::vector<ProcStat> allProcesses();

// The processes of root's tree and, withSession, of the session root leads.
std::vector<pid_t> members(pid_t root, bool withSession);

// Proportional set size of one process in KiB (from smaps_rollup); -1 when it cannot be read.
qint64 pssKiB(pid_t pid);
// Of all members; the pages that the processes share are counted once, split between them.
qint64 groupPssKiB(pid_t root, bool withSession);

// The X server the display variable names, if it runs on this machine.
pid_t xServer();

// Ends every process of the session (those this benchmark started in it); false when some are left.
bool killSession(pid_t session);

// CPU time of a group of processes from the first sample on: a root process and its descendants,
// and (withSession) every process of the session the root leads. A process seen first after the
// first sample counts from zero; one that ends between two samples keeps what the last sample saw.
class GroupClock
{
public:
    GroupClock(pid_t root, bool withSession)
        : m_root(root)
        , m_withSession(withSession)
    {
    }

    void sample();
    double seconds() const;
    int alive() const { return m_alive; }
    int seen() const { return int(m_seen.size()); }

private:
    struct Span {
        qint64 first;
        qint64 last;
    };
    pid_t m_root;
    bool m_withSession;
    bool m_sampled = false;
    int m_alive = 0;
    std::map<std::pair<pid_t, qint64>, Span> m_seen;
};

} // namespace ProcessTree
