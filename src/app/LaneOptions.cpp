#include "app/LaneOptions.h"

#include "accounts/MinutesSpinBox.h"

#include <QCryptographicHash>
#include <QDir>

#include <algorithm>
#include <cmath>

namespace {

const QString kLane = QStringLiteral("--lane");
const QString kStudent = QStringLiteral("--lane-student");
const QString kMinutes = QStringLiteral("--lane-minutes");
const QString kSpeed = QStringLiteral("--lane-speed");

} // namespace

LaneOptions LaneOptions::parse(const QStringList &arguments)
{
    LaneOptions options;
    QString number;
    QString minutes;
    QString speed;
    bool studentGiven = false;
    const QStringList names {kLane, kStudent, kMinutes, kSpeed};
    QStringList seen;
    for (int k = 0; k < arguments.size(); ++k) {
        const QString &argument = arguments[k];
        if (!names.contains(argument))
            continue;
        options.m_lane = true;
        if (seen.contains(argument)) {
            options.m_error = argument + QStringLiteral(" 只能给一次。");
            return options;
        }
        seen << argument;
        if (k + 1 >= arguments.size()) {
            options.m_error = argument + QStringLiteral(" 后面缺少参数值。");
            return options;
        }
        const QString value = arguments[++k];
        if (argument == kLane) {
            number = value;
        } else if (argument == kStudent) {
            options.m_student = value;
            studentGiven = true;
        } else if (argument == kMinutes) {
            minutes = value;
        } else {
            speed = value;
        }
    }
    if (!options.m_lane)
        return options;

    bool ok = false;
    options.m_number = number.toInt(&ok);
    if (!ok || options.m_number < 1 || options.m_number > kMostLanes) {
        options.m_error = QStringLiteral("--lane 须是 1 到 %1 之间的整数。").arg(kMostLanes);
        return options;
    }
    if (!studentGiven || options.m_student.trimmed().isEmpty()) {
        options.m_error = QStringLiteral("--lane-student 须给出学员姓名。");
        return options;
    }
    options.m_minutes = minutes.toInt(&ok);
    if (!ok || options.m_minutes < MinutesSpinBox::kFewest || options.m_minutes > MinutesSpinBox::kMost) {
        options.m_error = QStringLiteral("--lane-minutes 须是 %1 到 %2 之间的整数。")
                              .arg(MinutesSpinBox::kFewest)
                              .arg(MinutesSpinBox::kMost);
        return options;
    }
    if (!speed.isEmpty()) {
        options.m_speed = speed.toDouble(&ok);
        if (!ok || !std::isfinite(options.m_speed) || options.m_speed < 1) {
            options.m_error = QStringLiteral("--lane-speed 须是不小于 1 的数。");
            return options;
        }
    }
    return options;
}

QString LaneOptions::folderName(const QString &student)
{
    const QByteArray digest = QCryptographicHash::hash(student.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(16));
}

QString LaneOptions::caption() const
{
    return QStringLiteral("学员 %1（第 %2 路）").arg(m_student).arg(m_number);
}

QString LaneOptions::profileFolder(const QString &normalFolder) const
{
    return QDir(normalFolder).filePath(QStringLiteral("lanes/") + folderName(m_student));
}

Timings LaneOptions::timings() const
{
    return Timings::atPlatformSpeed(m_speed);
}
