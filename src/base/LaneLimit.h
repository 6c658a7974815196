#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// How many students the machine can study at once, each in a study lane (a program with its own
// browser) of its own: at most kMostLanes, and no more than the memory the system says is
// available holds at kBytesPerLane a lane, but always at least one.
class LaneLimit
{
public:
    static constexpr int kMostLanes = 8;
    static constexpr qint64 kBytesPerLane = qint64(400) * 1024 * 1024;

    // Reads the system's /proc/meminfo.
    LaneLimit();
    // Reads meminfoFile instead (tests give one of their own).
    explicit LaneLimit(const QString &meminfoFile);

    // Read again at every call: the memory available changes while the program runs.
    int maximum() const;

    // The lanes that availableBytes allows; nothing known allows one.
    static int forAvailable(std::optional<qint64> availableBytes);
    // MemAvailable of a text in the shape of /proc/meminfo, in bytes; none when there is no such
    // line or its value is not a number of kB.
    static std::optional<qint64> availableBytes(const QByteArray &meminfo);

private:
    QString m_meminfoFile;
};
