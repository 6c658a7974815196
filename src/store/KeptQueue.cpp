#include "store/KeptQueue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kStudents = QStringLiteral("students");
const QString kName = QStringLiteral("name");
const QString kState = QStringLiteral("state");
const QString kFinish = QStringLiteral("finishAction");
const QString kMinutes = QStringLiteral("minutes");
const QString kCourseList = QStringLiteral("courseListUrl");
const QString kLanes = QStringLiteral("lanes");

// Searches by way of stateText, so each word is spelled in one place only. A new state must be
// added to this list too, or it would be written but refused when read back.
std::optional<KeptQueue::StudentState> stateFromText(const QString &text)
{
    for (const auto state : {KeptQueue::StudentState::Waiting, KeptQueue::StudentState::Studying,
             KeptQueue::StudentState::Done, KeptQueue::StudentState::Skipped}) {
        if (KeptQueue::stateText(state) == text)
            return state;
    }
    return std::nullopt;
}

} // namespace

// Students that are done or skipped are passed over. For done, skipped, studying, waiting the
// result is 2, the index of the one being studied.
int KeptQueue::current() const
{
    for (int k = 0; k < students.size(); ++k) {
        if (students[k].state == StudentState::Waiting || students[k].state == StudentState::Studying)
            return k;
    }
    return -1;
}

QString KeptQueue::stateText(StudentState state)
{
    switch (state) {
    case StudentState::Waiting:
        return QStringLiteral("waiting");
    case StudentState::Studying:
        return QStringLiteral("studying");
    case StudentState::Done:
        return QStringLiteral("done");
    case StudentState::Skipped:
        return QStringLiteral("skipped");
    }
    // Reached only by a value outside the enumeration. stateFromText matches no state to the empty
    // text, so such an entry would be refused on reading.
    return {};
}

QString KeptQueue::toJson() const
{
    QJsonArray list;
    for (const Student &student : students)
        list.append(QJsonObject {{kName, student.name}, {kState, stateText(student.state)}});
    const QJsonObject object {{kStudents, list}, {kFinish, finishActionNumber(finishAction)},
        {kMinutes, minutesPerCourse}, {kCourseList, courseListUrl}, {kLanes, laneCount}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<KeptQueue> KeptQueue::fromJson(const QString &json, QString &problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        problem = QStringLiteral("排队记录不是有效的JSON对象");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    KeptQueue queue;
    const QJsonValue finish = object.value(kFinish);
    const QJsonValue minutes = object.value(kMinutes);
    // A number that is not whole reads as -1, which no action has.
    const std::optional<FinishAction> action
        = finish.isDouble() ? finishActionFromNumber(finish.toInt(-1)) : std::optional<FinishAction>();
    if (!action) {
        problem = QStringLiteral("最后一名学员学完时的动作无效");
        return std::nullopt;
    }
    if (!minutes.isDouble() || minutes.toInt(-1) < 0) {
        problem = QStringLiteral("每门课程的学习时间无效");
        return std::nullopt;
    }
    const QJsonValue lanes = object.value(kLanes);
    if (!lanes.isUndefined() && (!lanes.isDouble() || lanes.toInt(-1) < 1)) {
        problem = QStringLiteral("同时学习的学员数无效");
        return std::nullopt;
    }
    queue.laneCount = lanes.isUndefined() ? 1 : lanes.toInt();
    queue.finishAction = *action;
    queue.minutesPerCourse = minutes.toInt();
    queue.courseListUrl = object.value(kCourseList).toString();
    for (const QJsonValue &value : object.value(kStudents).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString name = entry.value(kName).toString();
        const std::optional<StudentState> state = stateFromText(entry.value(kState).toString());
        if (!value.isObject() || name.trimmed().isEmpty() || !state) {
            problem = QStringLiteral("排队记录中有无效的学员");
            return std::nullopt;
        }
        queue.students.append({name, *state});
    }
    if (queue.students.isEmpty()) {
        problem = QStringLiteral("排队记录中没有学员");
        return std::nullopt;
    }
    return queue;
}
