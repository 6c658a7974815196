#include "base/LaneLimit.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <limits>

LaneLimit::LaneLimit()
    : LaneLimit(QStringLiteral("/proc/meminfo"))
{
}

LaneLimit::LaneLimit(const QString &meminfoFile)
    : m_meminfoFile(meminfoFile)
{
}

int LaneLimit::maximum() const
{
    QFile file(m_meminfoFile);
    // /proc files tell no size: read to the end rather than by size.
    if (!file.open(QIODevice::ReadOnly))
        return forAvailable(std::nullopt);
    return forAvailable(availableBytes(file.readAll()));
}

int LaneLimit::forAvailable(std::optional<qint64> availableBytes)
{
    // Memory that cannot be read allows one lane, not the most: the person is away all night, and
    // lanes that outgrow the memory swap the machine to a standstill where none of them studies,
    // while a single lane still studies every student, only one after another.
    if (!availableBytes || *availableBytes < 0)
        return 1;
    const qint64 lanes = *availableBytes / kBytesPerLane;
    return int(std::clamp<qint64>(lanes, 1, kMostLanes));
}

std::optional<qint64> LaneLimit::availableBytes(const QByteArray &meminfo)
{
    static const QByteArray kName = QByteArrayLiteral("MemAvailable:");
    for (const QByteArray &line : meminfo.split('\n')) {
        if (!line.startsWith(kName))
            continue;
        const QList<QByteArray> words = line.mid(kName.size()).simplified().split(' ');
        if (words.size() != 2 || words.at(1) != "kB")
            return std::nullopt;
        bool ok = false;
        const qint64 kibibytes = words.at(0).toLongLong(&ok);
        if (!ok || kibibytes < 0 || kibibytes > std::numeric_limits<qint64>::max() / 1024)
            return std::nullopt;
        return kibibytes * 1024;
    }
    return std::nullopt;
}
