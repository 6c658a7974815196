/*
 * Turns messages into lines of JSON and back, using one table of words for each enum in both
 * directions. Writing puts in only the fields that belong to the message's kind; reading takes
 * whatever fields are there and fills the rest with defaults, refusing a line only when it is no
 * JSON object or its kind is unknown. The small factories build messages with the same defaults.
 */
#include "courses/LaneMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <utility>

namespace {

// A value that is not in the table gives an empty string, so a new enum value needs its entry
// below as well.
template<typename E, std::size_t N> QString nameOf(E value, const std::array<std::pair<E, const char *>, N> &names)
{
    for (const auto &entry : names) {
        if (entry.first == value)
            return QString::fromLatin1(entry.second);
    }
    return {};
}

// The match is exact, upper and lower case included: "Done" is not found where the table has
// "done".
template<typename E, std::size_t N>
std::optional<E> valueOf(const QString &name, const std::array<std::pair<E, const char *>, N> &names)
{
    for (const auto &entry : names) {
        if (name == QLatin1String(entry.second))
            return entry.first;
    }
    return std::nullopt;
}

using Kind = LaneMessage::Kind;
using Activity = LaneMessage::Activity;
using Result = LaneMessage::Result;

// These words are what the two programs exchange, so changing one breaks the talk with a program
// that still uses the old word. "ended" can be both a kind and an activity because each is looked
// up in its own table.
const std::array<std::pair<Kind, const char *>, 5> kinds {{
    {Kind::Started, "started"},
    {Kind::State, "state"},
    {Kind::Ended, "ended"},
    {Kind::Show, "show"},
    {Kind::Stop, "stop"},
}};
const std::array<std::pair<Activity, const char *>, 5> activities {{
    {Activity::LoggingIn, "loggingIn"},
    {Activity::Studying, "studying"},
    {Activity::Recovering, "recovering"},
    {Activity::HandedOff, "handedOff"},
    {Activity::Ended, "ended"},
}};
const std::array<std::pair<Result, const char *>, 3> results {{
    {Result::Done, "done"},
    {Result::Nothing, "nothing"},
    {Result::Skipped, "skipped"},
}};

} // namespace

QByteArray LaneMessage::toLine() const
{
    QJsonObject o;
    o.insert(QStringLiteral("kind"), nameOf(kind, kinds));
    switch (kind) {
    case Kind::Started:
        o.insert(QStringLiteral("student"), student);
        break;
    case Kind::State:
        o.insert(QStringLiteral("student"), student);
        o.insert(QStringLiteral("course"), course);
        o.insert(QStringLiteral("courses"), courses);
        o.insert(QStringLiteral("progress"), progress);
        // JSON numbers are read back as doubles, which hold whole numbers exactly up to 2^53, far
        // beyond the milliseconds of a study.
        o.insert(QStringLiteral("elapsedMs"), static_cast<double>(elapsedMs));
        o.insert(QStringLiteral("state"), nameOf(activity, activities));
        o.insert(QStringLiteral("text"), text);
        break;
    case Kind::Ended:
        o.insert(QStringLiteral("student"), student);
        o.insert(QStringLiteral("result"), nameOf(result, results));
        if (!why.isEmpty())
            o.insert(QStringLiteral("why"), why);
        break;
    case Kind::Show:
    case Kind::Stop:
        break;
    }
    // Compact JSON has no line breaks of its own and escapes those inside texts, so this one marks
    // the end of the message and a reader can split at it.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<LaneMessage> LaneMessage::fromLine(const QByteArray &line)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed(), &error);
    // An empty line ends here too, as a parse error.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const auto kind = valueOf(o.value(QStringLiteral("kind")).toString(), kinds);
    if (!kind)
        return std::nullopt;
    LaneMessage m;
    m.kind = *kind;
    // A field that is missing or of another type does not refuse the message: texts become empty,
    // counts 0 and elapsedMs -1.
    m.student = o.value(QStringLiteral("student")).toString();
    m.course = o.value(QStringLiteral("course")).toInt();
    m.courses = o.value(QStringLiteral("courses")).toInt();
    m.progress = o.value(QStringLiteral("progress")).toString();
    m.elapsedMs = static_cast<qint64>(o.value(QStringLiteral("elapsedMs")).toDouble(-1));
    // An unknown word, say "paused", reads as LoggingIn, the same as no word.
    m.activity = valueOf(o.value(QStringLiteral("state")).toString(), activities).value_or(Activity::LoggingIn);
    m.text = o.value(QStringLiteral("text")).toString();
    if (m.kind == Kind::Ended) {
        // An ending whose result cannot be read counts as skipped: the queue must not take a
        // student it cannot account for as done.
        m.result = valueOf(o.value(QStringLiteral("result")).toString(), results).value_or(Result::Skipped);
        // An ending carries no state of its own: the lane has ended, as ended() makes it.
        m.activity = Activity::Ended;
    }
    m.why = o.value(QStringLiteral("why")).toString();
    return m;
}

LaneMessage LaneMessage::started(const QString &student)
{
    LaneMessage m;
    m.kind = Kind::Started;
    m.student = student;
    return m;
}

LaneMessage LaneMessage::ended(const QString &student, Result result, const QString &why)
{
    LaneMessage m;
    m.kind = Kind::Ended;
    m.student = student;
    m.result = result;
    m.why = why;
    // Set as fromLine() sets it, so that an ending written and read back compares equal.
    m.activity = Activity::Ended;
    return m;
}

LaneMessage LaneMessage::command(Kind kind)
{
    LaneMessage m;
    m.kind = kind;
    return m;
}
