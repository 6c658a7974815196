#pragma once

#include <QFile>
#include <QString>

#include <algorithm>
#include <vector>

// Minimum, median and maximum of repeated measurements.
struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
    bool valid = false;

    static Spread of(std::vector<double> values)
    {
        Spread s;
        if (values.empty())
            return s;
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        s.min = values.front();
        s.max = values.back();
        s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
        s.valid = true;
        return s;
    }
};

// The machine's load average (1, 5, 15 minutes) as /proc has it: every figure is reported with it.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}
