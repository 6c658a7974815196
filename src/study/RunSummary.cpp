/*
 * Turns the gathered facts of a run into Chinese sentences, without changing them. lines() sets
 * the order: students (for a queue), courses, credited minutes, faults, hand-offs; text() puts the
 * title in front and makes one line of it. Whether the list of students is empty decides between
 * the wording for a queue and that for a single run. The fault and hand-off sentences share
 * countsText(), which gets the wording of each key through a function pointer.
 */
#include "study/RunSummary.h"

#include "study/StudyReport.h"

#include <algorithm>

namespace {

const QString kListSeparator = QStringLiteral("、");

// Counts told in the order of their first key, those with the same text added up.
template<typename Key> QString countsText(const QMap<Key, int> &counts, QString (*textOf)(Key), int &total)
{
    // The map is walked in key order, for an enum the order of its values; this list keeps the
    // order in which wordings first appear, which byText would lose by sorting them. HungPlayer 2,
    // DeadPlayer 1 and Relogin 1 give two parts, with 3 and 1 times, and a total of 4.
    QStringList order;
    QMap<QString, int> byText;
    total = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QString text = textOf(it.key());
        // A key without wording is left out of the total as well, so a LoginPageSeen followed by a
        // Relogin counts as one fault.
        if (text.isEmpty() || it.value() <= 0)
            continue;
        if (!byText.contains(text))
            order << text;
        byText[text] += it.value();
        total += it.value();
    }
    QStringList parts;
    // The wording goes in before the number, so it must not hold a place marker such as "%1",
    // which the second arg() would fill.
    for (const QString &text : order)
        parts << QStringLiteral("%1%2次").arg(text).arg(byText.value(text));
    return parts.join(kListSeparator);
}

} // namespace

RunSummary::RunSummary(const Facts &facts)
    : m_facts(facts)
{
}

QString RunSummary::faultText(Recovery::Kind kind)
{
    // There is no default label, so a compiler that warns about unhandled enum values can point
    // out a kind added without wording.
    switch (kind) {
    case Recovery::Kind::HungPlayer:
    case Recovery::Kind::DeadPlayer:
        return QStringLiteral("播放页面无响应后重新载入");
    case Recovery::Kind::HungFirstPage:
    case Recovery::Kind::DeadFirstPage:
        return QStringLiteral("第一页面无响应后重新载入");
    case Recovery::Kind::ClosedPlayer:
    case Recovery::Kind::MissingPlayer:
    case Recovery::Kind::PlayerNotArrived:
        return QStringLiteral("播放页面丢失后重新打开课程");
    case Recovery::Kind::StalledProgress:
        return QStringLiteral("进度停滞后重新打开课程");
    case Recovery::Kind::Relogin:
        return QStringLiteral("登陆失效后重新登陆");
    case Recovery::Kind::NetworkDown:
        return QStringLiteral("网络中断后重新载入");
    case Recovery::Kind::BoxesStopped:
        return QStringLiteral("拦下连续弹出的对话框");
    case Recovery::Kind::RunResumed:
    case Recovery::Kind::QueueResumed:
        return QStringLiteral("中断后自动继续");
    case Recovery::Kind::LoginPageSeen:
    case Recovery::Kind::NetworkBack:
        break;
    }
    return QString();
}

QString RunSummary::handOffText(HandOff::Cause cause)
{
    switch (cause) {
    case HandOff::Cause::UnknownLoginForm:
        return QStringLiteral("登录页面有验证码或不认识的填写项");
    case HandOff::Cause::LoginOffPlatform:
        return QStringLiteral("登陆网页转到了平台以外的网站");
    case HandOff::Cause::WrongPassword:
        return QStringLiteral("平台不接受保存的密码");
    case HandOff::Cause::ReloginsUsedUp:
        return QStringLiteral("平台多次退出登陆");
    case HandOff::Cause::RunTickFailing:
        return QStringLiteral("读不到课程进度");
    case HandOff::Cause::UnansweredBox:
        return QStringLiteral("有对话框无法自动关闭");
    case HandOff::Cause::ResumeFailed:
        return QStringLiteral("上次的挂机不能自动继续");
    case HandOff::Cause::QueueStudentSkipped:
        return QStringLiteral("排队中的学员被跳过");
    case HandOff::Cause::NetworkDown:
        return QStringLiteral("网络长时间中断");
    }
    // A cause without a case still gets a wording, since countsText() would drop an empty one and
    // the hand-off would go untold.
    return QStringLiteral("需要您处理");
}

QString RunSummary::title() const
{
    return isQueue() ? QStringLiteral("排队挂机结束") : QStringLiteral("本次挂机结束");
}

QString RunSummary::coursesLine() const
{
    if (m_facts.nothingToDo) {
        if (!isQueue())
            return QStringLiteral("所选课程在开始时都已学完，本次没有需要学习的课程。");
        const bool anySkipped = std::any_of(m_facts.students.cbegin(), m_facts.students.cend(),
            [](const Student &student) { return student.outcome == Student::Outcome::Skipped; });
        const bool anyDone = std::any_of(m_facts.students.cbegin(), m_facts.students.cend(),
            [](const Student &student) { return student.outcome == Student::Outcome::NothingLeft; });
        // With no student in the NothingLeft state, as when all were skipped, the sentence must
        // not claim that anyone had finished the courses.
        if (!anyDone)
            return QStringLiteral("本次没有学习课程。");
        return anySkipped ? QStringLiteral("其余学员在开始时已学完全部课程，本次没有学习课程。")
                          : QStringLiteral("排队的学员在开始时已学完全部课程，本次没有需要学习的课程。");
    }
    if (m_facts.finished.isEmpty())
        return QStringLiteral("本次没有学完的课程。");
    QStringList names;
    for (const FinishedCourse &course : m_facts.finished) {
        // Both values go in with one arg() call, so a place marker within a course name is not
        // filled with the student's name.
        names << (course.student.isEmpty() ? course.name : QStringLiteral("%1（%2）").arg(course.name, course.student));
    }
    return QStringLiteral("学完%1门课程：%2。").arg(m_facts.finished.size()).arg(names.join(kListSeparator));
}

QString RunSummary::studentsLine() const
{
    using Outcome = Student::Outcome;
    QStringList studied;
    QStringList nothingLeft;
    QStringList skipped;
    for (const Student &student : m_facts.students) {
        (student.outcome == Outcome::Studied          ? studied
                : student.outcome == Outcome::Skipped ? skipped
                                                      : nothingLeft)
            << student.name;
    }
    const auto part = [](const QString &what, const QStringList &names) {
        return QStringLiteral("%1%2名（%3）").arg(what).arg(names.size()).arg(names.join(kListSeparator));
    };
    // Groups without students are left out. With A and C studied and B skipped, the sentence tells
    // of 3 students: 2 studied (A、C), 1 skipped (B).
    QStringList parts;
    if (!studied.isEmpty())
        parts << part(QStringLiteral("学习"), studied);
    if (!nothingLeft.isEmpty())
        parts << part(QStringLiteral("无课可学"), nothingLeft);
    if (!skipped.isEmpty())
        parts << part(QStringLiteral("跳过"), skipped);
    return QStringLiteral("共%1名学员：%2。").arg(m_facts.students.size()).arg(parts.join(QStringLiteral("，")));
}

QString RunSummary::faultsLine() const
{
    int total = 0;
    const QString counts = countsText(m_facts.recoveries, &RunSummary::faultText, total);
    // The total decides, not whether the map is empty: it may hold nothing but kinds without
    // wording.
    if (total == 0)
        return QStringLiteral("运行中没有出现故障。");
    return QStringLiteral("自动处理故障%1次：%2。").arg(total).arg(counts);
}

QString RunSummary::handOffsLine() const
{
    int total = 0;
    const QString counts = countsText(m_facts.handOffs, &RunSummary::handOffText, total);
    if (total == 0)
        return QStringLiteral("没有需要您处理的情况。");
    return QStringLiteral("需要您处理%1次：%2，详见运行记录。").arg(total).arg(counts);
}

QStringList RunSummary::lines() const
{
    QStringList out;
    if (isQueue())
        out << studentsLine();
    out << coursesLine();
    // A run that opened a course tells its minutes even when they are 0; one with nothing to do
    // tells them only if credit rose all the same.
    if (!m_facts.nothingToDo || m_facts.creditedSeconds > 0)
        out << QStringLiteral("本次共记入%1分钟。").arg(StudyReport::minutesText(m_facts.creditedSeconds));
    out << faultsLine() << handOffsLine();
    return out;
}

QString RunSummary::text() const
{
    // Nothing is needed between the lines, as each sentence brings its own full stop.
    return title() + QStringLiteral("：") + lines().join(QString());
}
