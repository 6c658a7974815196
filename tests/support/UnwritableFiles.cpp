/*
 * Takes the write bits from each path, adds the immutable mark when the effective user is root,
 * and then tries to write to each. The constructor stops at the first failure and leaves the
 * reason in m_problem. The destructor undoes what m_kept has recorded by then.
 */
#include "UnwritableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const QFileDevice::Permissions kWriteBits
    = QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;

// The immutable mark: not even root may change, add to or remove from what carries it.
bool setImmutable(const QString &path, bool on, QString *why)
{
    // A folder can be opened only for reading, and the flag calls need no more than that.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (!ok)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return ok;
}

bool writable(const QString &path)
{
    if (QFileInfo(path).isDir()) {
        QFile probe(QDir(path).filePath(QStringLiteral(".write-probe")));
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        probe.remove();
        return true;
    }
    QFile file(path);
    // ExistingOnly keeps the probe from creating a missing file, and ReadWrite does not truncate
    // one that exists.
    return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
}

} // namespace

UnwritableFiles::UnwritableFiles(const QStringList &paths)
{
    const bool root = ::geteuid() == 0;
    for (const QString &path : paths) {
        Kept kept {path, QFile::permissions(path)};
        if (!QFile::setPermissions(path, kept.permissions & ~kWriteBits)) {
            m_problem = path + QStringLiteral(": its permissions cannot be changed");
            return;
        }
        // Recorded before the mark is tried, so the permissions are restored even when marking
        // fails.
        m_kept.append(kept);
        QString why;
        if (root) {
            if (!setImmutable(path, true, &why)) {
                m_problem = path + QStringLiteral(": cannot be marked immutable (") + why + QLatin1Char(')');
                return;
            }
            m_kept.last().immutable = true;
        }
    }
    for (const QString &path : paths) {
        if (writable(path)) {
            m_problem = path + QStringLiteral(": can still be written");
            return;
        }
    }
}

UnwritableFiles::~UnwritableFiles()
{
    // Backwards, so that a path listed twice without root ends as it began: entries of 0644 and
    // then 0444 are restored as 0444, then 0644. The mark comes off first because an immutable
    // file refuses a change of permissions.
    for (auto kept = m_kept.crbegin(); kept != m_kept.crend(); ++kept) {
        QString why;
        if (kept->immutable)
            setImmutable(kept->path, false, &why);
        QFile::setPermissions(kept->path, kept->permissions);
    }
}
