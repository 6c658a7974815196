/*
 * Lets any text stand while typing and leaves its reading to CourseRules::minutesFromText.
 */
#include "courses/WholeNumberSpinBox.h"

#include "courses/CourseRules.h"

#include <limits>

WholeNumberSpinBox::WholeNumberSpinBox(QWidget *parent)
    : QSpinBox(parent)
{
    // QSpinBox's default range of 0 to 99 would clamp other values.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

QValidator::State WholeNumberSpinBox::validate(QString &, int &) const
{
    return QValidator::Acceptable;
}

int WholeNumberSpinBox::valueFromText(const QString &text) const
{
    return CourseRules::minutesFromText(text);
}
