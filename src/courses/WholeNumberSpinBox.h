#pragma once

#include <QSpinBox>

// A spin box for any whole number of 32 bits. It takes whatever is typed; a text that is not a
// whole number reads as 0 rather than being refused key by key.
class WholeNumberSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit WholeNumberSpinBox(QWidget *parent = nullptr);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    int valueFromText(const QString &text) const override;
};
