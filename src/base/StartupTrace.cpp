#include "base/StartupTrace.h"

#include <QElapsedTimer>
#include <QFile>

#include <ctime>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcStartup, "varnelle.startup", QtWarningMsg)

namespace {

// Milliseconds the process has run, to the kernel's tick: its start time in /proc/self/stat
// (field 22, ticks since boot) against the boot-time clock; negative when it cannot be read.
double processAgeMs()
{
    QFile file(QStringLiteral("/proc/self/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = file.readAll();
    // The command name in parentheses may hold spaces; the fields after it start with field 3.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    timespec now {};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const double startMs = fields[19].toDouble() * 1000.0 / double(sysconf(_SC_CLK_TCK));
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6 - startMs;
}

// The process's resident set in MiB (/proc/self/statm, second field, in pages); negative when
// it cannot be read.
double residentMiB()
{
    QFile file(QStringLiteral("/proc/self/statm"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() < 2 ? -1 : fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace

namespace StartupTrace {

void mark(const char *stage)
{
    if (!lcStartup().isDebugEnabled())
        return;
    static QElapsedTimer sinceFirst;
    static double ageAtFirst = -1;
    if (!sinceFirst.isValid()) {
        sinceFirst.start();
        ageAtFirst = processAgeMs();
    }
    const double sinceFirstMs = double(sinceFirst.nsecsElapsed()) / 1e6;
    qCDebug(lcStartup, "%8.1f ms (%6.1f since the first mark, resident %6.1f MiB) %s", ageAtFirst + sinceFirstMs,
        sinceFirstMs, residentMiB(), stage);
}

} // namespace StartupTrace
