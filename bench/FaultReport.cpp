/*
 * Writes the measurements to stdout as two tables. The first walks them in the order given, one
 * row each. The second groups them by fault label, leaves out those that struck() rejects and
 * takes median and worst from the sorted times. A fault that struck without a figure enters as
 * infinity, which seconds() turns back into words.
 */
#include "FaultReport.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// A bare pipe would open a new column and a newline would end the row, so text from outside goes
// through here before it is printed.
QString cell(QString text)
{
    return text.replace(QLatin1Char('|'), QLatin1String("\\|")).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Whether the fault struck, so that its time to credit counts (a figure, or none within the limit).
bool struck(const FaultMeasurement &m)
{
    // A figure settles it whatever the outcome says. Without one, only these two prefixes exclude
    // the fault, so an empty outcome counts as struck.
    return m.secondsToCredit()
        || !(m.outcome().startsWith(QLatin1String("not raised"))
            || m.outcome().startsWith(QLatin1String("did not strike")));
}

QString seconds(double value)
{
    if (value == std::numeric_limits<double>::infinity())
        return QStringLiteral("no credit");
    return QString::number(value, 'f', 1);
}

} // namespace

void FaultReport::print(const std::vector<FaultMeasurement> &measurements)
{
    std::printf(
        "\n| # | fault | at (min) | seconds to credit | lost (min) | lost by cause | the program's journal |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    int n = 0;
    for (const FaultMeasurement &m : measurements) {
        // Gives "12.3", "12.3 (outcome)" or the outcome alone.
        QString toCredit = m.secondsToCredit() ? QString::number(*m.secondsToCredit(), 'f', 1) : QString();
        if (!m.outcome().isEmpty())
            toCredit += toCredit.isEmpty() ? m.outcome() : QStringLiteral(" (") + m.outcome() + u')';
        std::printf("| %d | %s | %.1f | %s | %s | %s | %s |\n", ++n, qPrintable(cell(m.fault().label())),
            m.wallMinutes(), qPrintable(cell(toCredit)),
            m.lostMeasured() ? qPrintable(QString::number(m.lostMinutes(), 'f', 2)) : "", qPrintable(cell(m.lostBy())),
            qPrintable(cell(m.journal().join(QStringLiteral("; ")))));
    }

    // Per kind, in the order the kinds first came; a fault that struck and saw no credit again
    // counts as the worst.
    QStringList kinds;
    for (const FaultMeasurement &m : measurements) {
        if (!kinds.contains(m.fault().label()))
            kinds << m.fault().label();
    }
    std::printf("\n| fault | struck | median s to credit | worst s to credit | lost (min), total |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const QString &kind : kinds) {
        std::vector<double> values;
        double lost = 0;
        for (const FaultMeasurement &m : measurements) {
            if (m.fault().label() != kind || !struck(m))
                continue;
            // Infinity sorts behind each real figure, so values.back() is the worst case without
            // special handling.
            values.push_back(m.secondsToCredit() ? *m.secondsToCredit() : std::numeric_limits<double>::infinity());
            lost += m.lostMinutes();
        }
        // Must come before the median and values.back(), which need at least one value.
        if (values.empty()) {
            std::printf("| %s | 0 | | | |\n", qPrintable(cell(kind)));
            continue;
        }
        std::sort(values.begin(), values.end());
        const size_t count = values.size();
        // With 10, 20, 40 and infinity the median is (20 + 40) / 2 = 30.0 and the worst is "no
        // credit". With 10 and infinity the median is infinite too.
        const double median = count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
        std::printf("| %s | %zu | %s | %s | %.2f |\n", qPrintable(cell(kind)), count, qPrintable(seconds(median)),
            qPrintable(seconds(values.back())), lost);
    }
}
