/*
 * Converts the course list of a kept run to and from a JSON array and gives each course state its
 * stored word. The run's other values are not handled here, only the courses. Reading accepts the
 * array as a whole or not at all.
 */
#include "store/KeptRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Written by coursesJson and looked up by coursesFromJson; a changed key would make stored course
// lists unreadable.
const QString kName = QStringLiteral("name");
const QString kState = QStringLiteral("state");

// Compares with stateText instead of repeating the words. The match is exact, so "Open" is not
// "open", and a state left out of this list could be stored but not read back.
std::optional<KeptRun::CourseState> stateFromText(const QString &text)
{
    for (const auto state :
        {KeptRun::CourseState::Waiting, KeptRun::CourseState::Open, KeptRun::CourseState::Finished}) {
        if (KeptRun::stateText(state) == text)
            return state;
    }
    return std::nullopt;
}

} // namespace

QString KeptRun::stateText(CourseState state)
{
    switch (state) {
    case CourseState::Waiting:
        return QStringLiteral("waiting");
    case CourseState::Open:
        return QStringLiteral("open");
    case CourseState::Finished:
        return QStringLiteral("finished");
    }
    return {};
}

// The array keeps the order of courses. One open course "A" gives [{"name":"A","state":"open"}],
// and no courses give [], which coursesFromJson refuses.
QString KeptRun::coursesJson() const
{
    QJsonArray array;
    for (const Course &course : courses)
        array.append(QJsonObject {{kName, course.name}, {kState, stateText(course.state)}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Builds a local list and returns it only when every entry has passed. problem is written on
// failure only.
std::optional<QList<KeptRun::Course>> KeptRun::coursesFromJson(const QString &json, QString &problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        problem = QStringLiteral("课程表不是有效的JSON数组");
        return std::nullopt;
    }
    QList<Course> courses;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        const QString name = object.value(kName).toString();
        const std::optional<CourseState> state = stateFromText(object.value(kState).toString());
        // An entry that is not an object has already become an empty one above, so no separate
        // early test is needed. Trimming serves the test alone; the name is stored with its
        // blanks.
        if (!value.isObject() || name.trimmed().isEmpty() || !state) {
            problem = QStringLiteral("课程表中有无效的课程");
            return std::nullopt;
        }
        courses.append({name, *state});
    }
    // An empty array is valid JSON, but a run without courses has nothing to take up again.
    if (courses.isEmpty()) {
        problem = QStringLiteral("没有课程");
        return std::nullopt;
    }
    return courses;
}
