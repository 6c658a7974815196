/*
 * Keeps one row a lane in a map sorted by lane number and words the rows for the window and the
 * tray. Each piece of news copies the lane's row or starts a blank one, changes it and passes it
 * to put(), which stores it and emits changed() only if something differs. Rows go only with
 * clear(), so a lane that falls free keeps its place.
 */
#include "courses/LaneBoard.h"

#include <QStringList>

namespace {

// Covers only what a lane can say of itself; Restarting and Free are set by laneRestarting() and
// laneFree().
LaneBoard::State stateOf(LaneMessage::Activity activity)
{
    switch (activity) {
    case LaneMessage::Activity::LoggingIn:
        return LaneBoard::State::LoggingIn;
    case LaneMessage::Activity::Studying:
        return LaneBoard::State::Studying;
    case LaneMessage::Activity::Recovering:
        return LaneBoard::State::Recovering;
    case LaneMessage::Activity::HandedOff:
        return LaneBoard::State::HandedOff;
    case LaneMessage::Activity::Ended:
        return LaneBoard::State::Ended;
    }
    return LaneBoard::State::Studying;
}

} // namespace

QString LaneBoard::Row::courseText() const
{
    if (course <= 0 || courses <= 0)
        return QString();
    return QStringLiteral("第 %1/%2 门").arg(course).arg(courses);
}

QString LaneBoard::Row::progressText() const
{
    return progress.isEmpty() ? QString() : QStringLiteral("进度 ") + progress;
}

QString LaneBoard::Row::stateText() const
{
    return LaneBoard::stateText(state, result);
}

// The words the program already uses where it has them: "登陆" as in "一键登陆", "需要您处理" as
// the hand-off notice says, "已学完" and "已跳过" as the queue's journal lines.
QString LaneBoard::stateText(State state, LaneMessage::Result result)
{
    switch (state) {
    case State::LoggingIn:
        return QStringLiteral("登陆中");
    case State::Studying:
        return QStringLiteral("学习中");
    case State::Recovering:
        return QStringLiteral("恢复中");
    case State::HandedOff:
        return QStringLiteral("需要您处理");
    case State::Ended:
        return result == LaneMessage::Result::Skipped ? QStringLiteral("已跳过") : QStringLiteral("已学完");
    case State::Restarting:
        return QStringLiteral("重新启动中");
    case State::Free:
        return QStringLiteral("空闲");
    }
    return QString();
}

LaneBoard::LaneBoard(QObject *parent)
    : QObject(parent)
{
}

void LaneBoard::laneStarted(int lane, const QString &student)
{
    // A blank row, so that the course, progress and result of the lane's previous student do not
    // show under the new name.
    Row row;
    row.lane = lane;
    row.student = student;
    row.state = State::LoggingIn;
    put(row);
}

void LaneBoard::apply(int lane, const LaneMessage &message)
{
    Row row = m_rows.value(lane);
    // For a lane not yet on the board value() gives a default row with lane 0, which put() would
    // refuse.
    row.lane = lane;
    if (!message.student.isEmpty())
        row.student = message.student;
    switch (message.kind) {
    case LaneMessage::Kind::Started:
        row.course = 0;
        row.courses = 0;
        row.progress.clear();
        row.state = State::LoggingIn;
        break;
    case LaneMessage::Kind::State:
        // Taken over even when 0 or empty: a state message without progress wipes the progress
        // shown before.
        row.course = message.course;
        row.courses = message.courses;
        row.progress = message.progress;
        row.state = stateOf(message.activity);
        break;
    case LaneMessage::Kind::Ended:
        row.state = State::Ended;
        row.result = message.result;
        break;
    case LaneMessage::Kind::Show:
    case LaneMessage::Kind::Stop:
        // Leaves without put(), so even a student name copied above from a command is dropped.
        return;
    }
    put(row);
}

void LaneBoard::laneRestarting(int lane, const QString &student)
{
    // The course and the progress stay as they were until the lane tells them anew: where it had
    // come to is where it goes on from.
    Row row = m_rows.value(lane);
    row.lane = lane;
    if (row.student != student) {
        row = Row();
        row.lane = lane;
        row.student = student;
    }
    row.state = State::Restarting;
    put(row);
}

void LaneBoard::laneFree(int lane)
{
    // Without this the ending would be overwritten by a blank row as soon as the lane has no next
    // student.
    if (m_rows.value(lane).state == State::Ended)
        return;
    Row row;
    row.lane = lane;
    put(row);
}

void LaneBoard::clear()
{
    if (m_rows.isEmpty())
        return;
    m_rows.clear();
    Q_EMIT changed();
}

QString LaneBoard::hintText() const
{
    QStringList lines;
    for (const Row &row : m_rows) {
        QStringList line {QString::number(row.lane)};
        // Empty parts are left out together with their separator: a free lane 2 without a student
        // gives just "2  空闲".
        for (const QString &part : {row.student, row.courseText(), row.progressText(), row.stateText()}) {
            if (!part.isEmpty())
                line << part;
        }
        lines << line.join(QStringLiteral("  "));
    }
    return lines.join(QLatin1Char('\n'));
}

void LaneBoard::put(const Row &row)
{
    if (row.lane < 1)
        return;
    const auto at = m_rows.constFind(row.lane);
    // A lane repeats its state even when nothing has moved; an equal row must not make the
    // listeners redraw.
    if (at != m_rows.constEnd() && *at == row)
        return;
    m_rows.insert(row.lane, row);
    Q_EMIT changed();
}
