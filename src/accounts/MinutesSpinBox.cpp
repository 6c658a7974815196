#include "accounts/MinutesSpinBox.h"

#include "base/TextRules.h"

MinutesSpinBox::MinutesSpinBox(QWidget *parent)
    : QSpinBox(parent)
{
    setRange(kFewest, kMost);
    setValue(kOffered);
}

int MinutesSpinBox::minutes()
{
    interpretText();
    return value();
}

QValidator::State MinutesSpinBox::validate(QString &, int &) const
{
    return QValidator::Acceptable;
}

int MinutesSpinBox::valueFromText(const QString &text) const
{
    const QString number = trimControl(text);
    const bool negative = number.startsWith(QLatin1Char('-'));
    const qsizetype firstDigit = negative || number.startsWith(QLatin1Char('+')) ? 1 : 0;
    // Only an optional sign and digits make a number; toInt alone would take forms such as "0x1F".
    if (firstDigit >= number.size())
        return kFewest;
    for (qsizetype i = firstDigit; i < number.size(); ++i) {
        if (number.at(i) < QLatin1Char('0') || number.at(i) > QLatin1Char('9'))
            return kFewest;
    }
    bool ok = false;
    const qlonglong value = number.toLongLong(&ok, 10);
    if (!ok) // more digits than 64 bits hold
        return negative ? kFewest : kMost;
    return int(qBound(qlonglong(kFewest), value, qlonglong(kMost)));
}
