/*
 * Answers questions about page texts by plain comparison and keeps no state, so the reader, the
 * course list and the run apply the same rules to the same wording.
 */
#include "courses/CourseRules.h"

namespace CourseRules {

bool isFinished(const QString &progress)
{
    return progress == QStringLiteral("已完成") || progress == QStringLiteral("100%");
}

bool isCourseListPage(const QString &bodyText)
{
    return bodyText.contains(QStringLiteral("课程名称")) && bodyText.contains(QStringLiteral("操作"))
        && bodyText.contains(QStringLiteral("调查问卷"));
}

bool isCourseLink(const QString &linkText)
{
    return linkText == QStringLiteral("学习课程");
}

bool isLectureLink(const QString &linkText)
{
    return linkText.contains(QStringLiteral("第")) && linkText.contains(QStringLiteral("讲"));
}

int firstLectureLink(int count, const std::function<QString(int)> &textAt)
{
    for (int i = 0; i < count; ++i) {
        if (isLectureLink(textAt(i)))
            return i;
    }
    return -1;
}

std::int32_t minutesFromText(const QString &text)
{
    // Blanks at the ends go first, so " 45 " gives 45 while "4 5" gives 0.
    const QString number = text.trimmed();
    // toInt would also take forms a person does not mean as minutes; only sign and digits count.
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'));
        if (!sign && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return 0;
    }
    bool ok = false;
    const int value = number.toInt(&ok, 10);
    // Empty text, a lone sign and numbers beyond 32 bits pass the loop but fail in toInt, so they
    // end as 0; 3000000000 is one such case.
    return ok ? value : 0;
}

} // namespace CourseRules
