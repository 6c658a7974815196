#include "study/ProgressRules.h"

#include "base/TextRules.h"

#include <QStringList>

#include <utility>

namespace ProgressRules {

namespace {
const QChar kSeparator = QLatin1Char('/');
constexpr int kSecondPartLength = 8;
constexpr int kOneMinute = 60;
} // namespace

std::optional<int> readClockTime(const QString &text)
{
    const QStringList parts = trimControl(text).split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    const int limits[] = {24, 60, 60};
    int seconds = 0;
    // Runs three times even for two parts, so missing seconds count as 0: "0:45" goes 0, 45, 2700.
    for (qsizetype i = 0; i < 3; ++i) {
        int value = 0;
        if (i < parts.size()) {
            const QString &part = parts.at(i);
            if (part.isEmpty() || part.size() > 2)
                return std::nullopt;
            // Checked by hand because toInt() would also take a sign, as in "+5".
            for (QChar c : part) {
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    return std::nullopt;
            }
            value = part.toInt();
            if (value >= limits[i])
                return std::nullopt;
        }
        seconds = seconds * 60 + value;
    }
    return seconds;
}

namespace {

// The two clock times of a progress text, in seconds; nothing when either cannot be read.
std::optional<std::pair<int, int>> clockTimes(const QString &progressText)
{
    const qsizetype at = progressText.indexOf(kSeparator);
    if (at < 0)
        return std::nullopt;
    const auto done = readClockTime(progressText.left(at));
    const auto length = readClockTime(progressText.mid(at + 1, kSecondPartLength));
    if (!done || !length)
        return std::nullopt;
    return std::make_pair(*done, *length);
}

} // namespace

bool isNearEnd(const QString &progressText)
{
    const auto times = clockTimes(progressText);
    return times && times->second - times->first <= kOneMinute;
}

bool isFull(const QString &progressText)
{
    const auto times = clockTimes(progressText);
    return times && times->first >= times->second;
}

} // namespace ProgressRules
