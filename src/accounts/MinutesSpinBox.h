#pragma once

#include <QSpinBox>

// Minutes of study per course: 10 to 10000. Any text may be typed; what is not a whole number
// reads as 10, and a number outside the range as the nearest bound.
class MinutesSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    static constexpr int kFewest = 10;
    static constexpr int kMost = 10000;
    static constexpr int kOffered = 600;

    explicit MinutesSpinBox(QWidget *parent = nullptr);

    // The value as the text reads now, also while it is still being typed.
    int minutes();

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    int valueFromText(const QString &text) const override;
};
