/*
 * Keeps the limit on the line edit itself, as a dynamic property, so it lives as long as the field
 * does; problem() reads it back and does the comparing.
 */
#include "browser/LimitedField.h"

#include <QLineEdit>
#include <QVariant>

#include <limits>

namespace {

constexpr const char *kLimitProperty = "varnelleTextLimit";

} // namespace

void LimitedField::limit(QLineEdit *field, int limit)
{
    field->setMaxLength(std::numeric_limits<int>::max());
    field->setProperty(kLimitProperty, limit);
}

int LimitedField::limitOf(const QLineEdit *field)
{
    return field->property(kLimitProperty).toInt();
}

QString LimitedField::problem(const QLineEdit *field, const QString &label, const QString &value)
{
    const int most = limitOf(field);
    // An unset property reads as 0, so a field without a limit accepts any length. With 10, ten
    // characters pass and eleven are refused.
    if (most <= 0 || value.size() <= most)
        return {};
    return QStringLiteral("%1太长：最多 %2 个字符，现在有 %3 个字符。请改短后再保存。")
        .arg(label)
        .arg(most)
        .arg(value.size());
}
