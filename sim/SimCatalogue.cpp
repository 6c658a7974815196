/*
 * Builds the course list from a single random generator, drawn on in a fixed order: the shuffle of
 * names, then a length for each chapter, then the choice of finished courses. Adding, dropping or
 * moving a draw changes what the later steps get from the same seed.
 */
#include "SimCatalogue.h"

#include "SimOptions.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const char *const kCourseNames[] = {
    "职业道德与职业素养", "公文写作规范与技巧", "信息安全基础知识", "沟通协调能力提升",
    "法律法规基础", "创新思维与方法", "团队建设与管理", "心理健康与压力调适",
    "数字经济概论", "应急管理实务", "项目管理基础", "办公软件高级应用",
    "人工智能导论", "绿色低碳发展", "安全生产知识", "档案管理实务",
    "时间管理与工作效率", "中华优秀传统文化", "网络舆情应对", "大数据应用基础",
};

const char *const kChapterTopics[] = {
    "课程导论", "基本概念与原理", "政策与规范解读", "典型案例分析", "实务操作要点",
    "常见问题解答", "能力提升训练", "综合应用", "发展趋势展望", "总结与复习",
};

const qint64 kLongestChapterMs = (24 * 3600 - 1) * 1000;

} // namespace

QList<SimCourse> SimCatalogue::build(const SimOptions &options)
{
    QRandomGenerator random(options.seed);
    QList<int> order(std::size(kCourseNames));
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), random);

    const qint64 baseMs = qint64(std::llround(options.chapterMinutes * 60000.0));
    QList<SimCourse> courses;
    for (int c = 0; c < options.courses; ++c) {
        SimCourse course;
        // Names repeat once the shuffled list is used up: with twenty names, course 20 is called
        // the same as course 0.
        course.name = QString::fromUtf8(kCourseNames[order[c % order.size()]]);
        course.category = c % 3 == 2 ? u"选修课"_s : u"必修课"_s;
        for (int k = 0; k < options.chapters; ++k) {
            SimChapter chapter;
            const QString topic = QString::fromUtf8(kChapterTopics[k % std::size(kChapterTopics)]);
            chapter.title = u"第%1讲 %2"_s.arg(k + 1).arg(topic);
            // A spread of 20 draws 0 to 40, less 20, so the factor lies between 0.80 and 1.20. One
            // minute at 1.01 is 60,600 ms, rounded to 61,000. With no spread nothing is drawn.
            double factor = 1.0;
            if (options.spreadPercent > 0)
                factor += (random.bounded(2 * options.spreadPercent + 1) - options.spreadPercent) / 100.0;
            // Whole seconds keep the player's clock texts exact; under a day, so that both times
            // of the progress text read as times of day.
            chapter.requiredMs = qBound<qint64>(1000, qint64(std::llround(double(baseMs) * factor / 1000.0)) * 1000,
                                                kLongestChapterMs);
            course.chapters.append(chapter);
        }
        courses.append(course);
    }

    QList<int> pick(courses.size());
    for (int i = 0; i < pick.size(); ++i)
        pick[i] = i;
    std::shuffle(pick.begin(), pick.end(), random);
    // Taking the front of a shuffled index list never picks a course twice, and the cap covers a
    // request for more courses than exist.
    for (int i = 0; i < qMin(options.finishedCourses, int(pick.size())); ++i) {
        for (SimChapter &chapter : courses[pick[i]].chapters)
            chapter.creditedMs = chapter.requiredMs;
    }
    return courses;
}
