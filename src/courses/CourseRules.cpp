/*
 * Decides from page and link texts alone, without touching a page or keeping state between calls.
 * Most tests look for fixed words, either as the whole text or anywhere in it, and that difference
 * decides how tolerant each one is. learningSpaceLinks orders a page's links by learningSpaceRank,
 * and CourseListFinder clicks them in that order.
 */
#include "courses/CourseRules.h"

#include <QStringList>

#include <algorithm>
#include <utility>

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

int learningSpaceRank(const QString &label)
{
    // What portals call the way in, the likeliest first.
    static const QStringList wayIn {QStringLiteral("学习空间"), QStringLiteral("学习中心"),
        QStringLiteral("我的课程"), QStringLiteral("在线学习"), QStringLiteral("课程学习"),
        QStringLiteral("开始学习"), QStringLiteral("进入学习"), QStringLiteral("课程中心"),
        QStringLiteral("我的学习"), QStringLiteral("学习课程"), QStringLiteral("选课")};
    // Pages about the study, not the study itself.
    static const QStringList notWayIn {QStringLiteral("考试"), QStringLiteral("说明"), QStringLiteral("记录"),
        QStringLiteral("帮助"), QStringLiteral("简介"), QStringLiteral("介绍"), QStringLiteral("须知"),
        QStringLiteral("指南"), QStringLiteral("下载"), QStringLiteral("问卷"), QStringLiteral("退出"),
        QStringLiteral("注销")};
    // Checked first, so that one excluding word outweighs any match below: "学习中心使用说明" gives -1
    // although it contains "学习中心".
    for (const QString &word : notWayIn) {
        if (label.contains(word))
            return -1;
    }
    // The order of the list decides, not the place in the label: "进入学习中心" holds both "学习中心" (1)
    // and "进入学习" (6) and gets 1.
    for (int rank = 0; rank < wayIn.size(); ++rank) {
        if (label.contains(wayIn[rank]))
            return rank;
    }
    return -1;
}

QList<int> learningSpaceLinks(const QList<PageLink> &links)
{
    QList<std::pair<int, int>> ranked; // rank, position
    for (int k = 0; k < links.size(); ++k) {
        const int rank = links[k].onPage ? -1 : learningSpaceRank(links[k].label);
        if (rank >= 0)
            ranked.append({rank, k});
    }
    // Only ranks are compared, so the sort must be stable to keep document order among equals:
    // (2,0), (0,4), (2,6) gives positions 4, 0, 6.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<int> positions;
    for (const auto &entry : ranked)
        positions.append(entry.second);
    return positions;
}

bool isLogoutLink(const QString &label)
{
    static const QStringList texts {QStringLiteral("退出"), QStringLiteral("退出登录"), QStringLiteral("退出登陆"),
        QStringLiteral("安全退出"), QStringLiteral("注销"), QStringLiteral("注销登录"), QStringLiteral("注销登陆"),
        QStringLiteral("退出系统"), QStringLiteral("安全注销")};
    static const QString brackets = QStringLiteral("[]【】()（）<>《》|");
    QString text = label.trimmed();
    // Brackets and blanks are stripped in any mixture, so "[ 退出 ]" becomes "退出". The remainder
    // must equal a listed text as a whole; a longer label that merely contains "退出" does not
    // count.
    while (!text.isEmpty() && (brackets.contains(text.front()) || text.front().isSpace()))
        text.remove(0, 1);
    while (!text.isEmpty() && (brackets.contains(text.back()) || text.back().isSpace()))
        text.chop(1);
    return texts.contains(text);
}

std::int32_t minutesFromText(const QString &text)
{
    const QString number = text.trimmed();
    // toInt would also take forms a person does not mean as minutes; only sign and digits count.
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'));
        if (!sign && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return 0;
    }
    // Still fails for an empty text, a lone sign or a number beyond 32 bits: "2147483648" gives 0,
    // while "-5" passes as -5. Callers must handle negative values themselves.
    bool ok = false;
    const int value = number.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace CourseRules
