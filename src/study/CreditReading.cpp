/*
 * Turns the texts and times of a course row into credited seconds. A studied time wins; otherwise
 * percentOf's share of the required time is used, and resolutionSeconds gives the margin that goes
 * with that choice.
 */
#include "study/CreditReading.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// ASCII digits only; the length limit keeps the callers' later integer conversions from
// overflowing.
bool isDigits(const QString &text, qsizetype maxLength)
{
    if (text.isEmpty() || text.size() > maxLength)
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

std::optional<qint64> CreditReading::creditedSeconds() const
{
    // Capped at the requirement: 40000 studied of 36000 required counts as 36000.
    if (studiedSeconds)
        return requiredSeconds ? std::min(*studiedSeconds, *requiredSeconds) : *studiedSeconds;
    const std::optional<double> percent = percentOf(progress);
    if (!percent || !requiredSeconds)
        return std::nullopt;
    // 35% of 36000 seconds gives 12600; a fraction of a second is dropped.
    return qint64(std::floor(double(*requiredSeconds) * *percent / 100.0));
}

qint64 CreditReading::resolutionSeconds() const
{
    if (studiedSeconds || !requiredSeconds)
        return 0;
    return *requiredSeconds / 100;
}

std::optional<qint64> CreditReading::durationSeconds(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3 || !isDigits(parts.at(0), 5))
        return std::nullopt;
    // "1:02:03" adds up as 3600 + 120 + 3 = 3723.
    qint64 seconds = parts.at(0).toLongLong() * 3600;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (!isDigits(parts.at(i), 2) || parts.at(i).toInt() >= 60)
            return std::nullopt;
        seconds += parts.at(i).toLongLong() * (i == 1 ? 60 : 1);
    }
    return seconds;
}

std::optional<double> CreditReading::percentOf(const QString &progress)
{
    // The platform's two finished texts; the run takes a course as done on exactly these.
    if (progress == QStringLiteral("已完成"))
        return 100.0;
    if (!progress.endsWith(QLatin1Char('%')))
        return std::nullopt;
    // Digits with at most one decimal point: nothing the number parser would also take (blanks,
    // signs, exponents).
    const QString number = progress.chopped(1);
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    // A decimal point needs digits on both sides, so ".5%" and "35.%" give none.
    if (!isDigits(point < 0 ? number : number.left(point), 3) || (point >= 0 && !isDigits(number.mid(point + 1), 3)))
        return std::nullopt;
    const double value = number.toDouble();
    // Three digits alone would let 999 through.
    if (value > 100)
        return std::nullopt;
    return value;
}
