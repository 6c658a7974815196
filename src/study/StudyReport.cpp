#include "study/StudyReport.h"

#include "study/ProgressRules.h"
#include "study/RunJournal.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

// The player's progress text: the chapter's studied time before the "/", its length after it
// (its first 8 characters at most), as the near-end test reads it.
std::optional<std::pair<int, int>> readPosition(const QString &text)
{
    // "0:12:30/0:45:00" gives 750 and 2700. Text without a slash or with an unreadable half gives
    // nothing, and playerProgressRead then keeps its last position to measure from.
    const qsizetype at = text.indexOf(QLatin1Char('/'));
    if (at < 0)
        return std::nullopt;
    const std::optional<int> done = ProgressRules::readClockTime(text.left(at));
    const std::optional<int> length = ProgressRules::readClockTime(text.mid(at + 1, 8));
    if (!done || !length)
        return std::nullopt;
    return std::make_pair(*done, *length);
}

} // namespace

qint64 StudyReport::Course::lostSecondsTotal() const
{
    return std::accumulate(lostSeconds.begin(), lostSeconds.end(), qint64(0));
}

qint64 StudyReport::Course::backlogSeconds() const
{
    // Played 900, credited 300 and lost 200 leave 400 seconds.
    return playedSeconds - creditedSeconds() - lostSecondsTotal();
}

StudyReport::StudyReport(const CourseHistory &history, std::chrono::milliseconds savePeriod, QObject *parent)
    : QObject(parent)
    , m_history(history)
    , m_savePeriod(savePeriod)
{
    connect(&history, &CourseHistory::studentChanged, this, &StudyReport::studentChanged);
    connect(&history, &CourseHistory::opened, this, &StudyReport::courseOpened);
    connect(&history, &CourseHistory::finished, this, &StudyReport::courseFinished);
    connect(&history, &CourseHistory::read, this, &StudyReport::creditRead);
    connect(&history, &CourseHistory::courseDropped, this, [this](const QString &student, const QString &name) {
        m_reckonings.remove(Key {student, name});
    });
}

QDateTime StudyReport::now() const
{
    return m_history.now();
}

StudyReport::Course StudyReport::composed(const CourseHistory::Course &facts) const
{
    return Course {facts, m_reckonings.value(keyOf(facts))};
}

QList<StudyReport::Course> StudyReport::courses() const
{
    QList<Course> courses;
    courses.reserve(m_history.courses().size());
    for (const CourseHistory::Course &facts : m_history.courses())
        courses.append(composed(facts));
    return courses;
}

std::optional<StudyReport::Course> StudyReport::course(const QString &name) const
{
    const CourseHistory::Course *facts = m_history.course(name);
    if (!facts)
        return std::nullopt;
    return composed(*facts);
}

bool StudyReport::lagging(const QString &name) const
{
    const CourseHistory::Course *facts = m_history.course(name);
    return facts && m_reckonings.value(keyOf(*facts)).lagging;
}

const CourseHistory::Course *StudyReport::currentCourse() const
{
    return m_current.isEmpty() ? nullptr : m_history.course(m_current);
}

void StudyReport::studentChanged()
{
    leaveCurrent();
    Q_EMIT changed();
}

void StudyReport::leaveCurrent()
{
    m_current.clear();
    m_position.reset();
    m_claims.clear();
    m_claimCredit = -1;
}

void StudyReport::runStarted()
{
    leaveCurrent();
}

void StudyReport::courseOpened(const QString &name)
{
    if (name != m_current)
        leaveCurrent();
    m_current = name;
    // A course opened again starts in a player of its own, from its saved position.
    m_position.reset();
    Q_EMIT changed();
}

void StudyReport::courseFinished(const QString &name)
{
    if (name == m_current)
        leaveCurrent();
    if (const CourseHistory::Course *course = m_history.course(name))
        judgeLag(*course);
    Q_EMIT changed();
}

void StudyReport::creditRead(const QString &name)
{
    if (const CourseHistory::Course *course = m_history.course(name)) {
        if (name == m_current)
            settleClaims(*course);
        judgeLag(*course);
    }
    Q_EMIT changed();
}

void StudyReport::playerProgressRead(const QString &text)
{
    const CourseHistory::Course *course = currentCourse();
    const std::optional<std::pair<int, int>> read = readPosition(text);
    if (!course || !read)
        return;
    const auto [done, length] = *read;
    const QDateTime time = now();
    if (m_position && m_position->length == length && done > m_position->done) {
        const int moved = done - m_position->done;
        m_reckonings[keyOf(*course)].playedSeconds += moved;
        m_movedStudySeconds += moved;
        m_movedWallMs += std::max<qint64>(0, m_position->at.msecsTo(time));
        Q_EMIT changed();
    }
    m_position = Position {done, length, time};
}

void StudyReport::chapterAdvanced()
{
    m_position.reset();
}

void StudyReport::faultRecovered(StudyReport::Fault fault)
{
    const CourseHistory::Course *course = currentCourse();
    m_position.reset();
    if (!course)
        return;
    if (m_claims.isEmpty())
        m_claimCredit = course->creditSeconds;
    const qint64 atRisk = composed(*course).backlogSeconds();
    if (atRisk > 0) {
        m_reckonings[keyOf(*course)].lostSeconds[std::size_t(fault)] += atRisk;
        m_claims.append({fault, atRisk});
    }
    judgeLag(*course);
    Q_EMIT changed();
}

void StudyReport::recovered(Recovery::Kind kind)
{
    switch (kind) {
    case Recovery::Kind::HungPlayer:
        faultRecovered(Fault::HungPlayer);
        return;
    case Recovery::Kind::DeadPlayer:
        faultRecovered(Fault::DeadRenderer);
        return;
    case Recovery::Kind::ClosedPlayer:
    case Recovery::Kind::MissingPlayer:
    case Recovery::Kind::PlayerNotArrived:
        faultRecovered(Fault::ClosedPlayer);
        return;
    case Recovery::Kind::StalledProgress:
        faultRecovered(Fault::Stall);
        return;
    case Recovery::Kind::Relogin:
        faultRecovered(Fault::SessionEnded);
        return;
    case Recovery::Kind::HungFirstPage:
    case Recovery::Kind::DeadFirstPage:
    case Recovery::Kind::LoginPageSeen:
    case Recovery::Kind::NetworkDown:
    case Recovery::Kind::NetworkBack:
    case Recovery::Kind::RunResumed:
    case Recovery::Kind::QueueResumed:
    case Recovery::Kind::BoxesStopped:
        return;
    }
}

void StudyReport::settleClaims(const CourseHistory::Course &course)
{
    // Without a credited time before the first claim, nothing tells what rose since.
    qint64 rise = m_claimCredit < 0 ? 0 : std::max<qint64>(0, course.creditSeconds - m_claimCredit);
    Reckoning &reckoning = m_reckonings[keyOf(course)];
    for (const Claim &claim : std::as_const(m_claims)) {
        const qint64 back = std::min(claim.seconds, rise);
        reckoning.lostSeconds[std::size_t(claim.fault)] -= back;
        rise -= back;
    }
    m_claims.clear();
    m_claimCredit = -1;
}

void StudyReport::judgeLag(const CourseHistory::Course &course)
{
    Reckoning &reckoning = m_reckonings[keyOf(course)];
    bool lagging = false;
    if (!course.finishedAt.isValid() && course.firstCreditSeconds >= 0) {
        const double pace = m_movedWallMs > 0 ? double(m_movedStudySeconds) * 1000.0 / double(m_movedWallMs) : 1.0;
        const double period = double(m_savePeriod.count()) / 1000.0 * std::max(1.0, pace);
        lagging = double(composed(course).backlogSeconds()) > period + double(course.creditResolution);
    }
    if (lagging == reckoning.lagging)
        return;
    reckoning.lagging = lagging;
    Q_EMIT laggingChanged(course.name, lagging);
}

QString StudyReport::faultText(Fault fault)
{
    switch (fault) {
    case Fault::HungPlayer:
        return QStringLiteral("卡死");
    case Fault::DeadRenderer:
        return QStringLiteral("进程退出");
    case Fault::ClosedPlayer:
        return QStringLiteral("页面关闭");
    case Fault::SessionEnded:
        return QStringLiteral("重新登陆");
    case Fault::Stall:
        return QStringLiteral("停顿");
    }
    return QString();
}

QString StudyReport::minutesText(qint64 seconds)
{
    return QString::number(double(seconds) / 60.0, 'f', 1);
}

QStringList StudyReport::columnTitles()
{
    QStringList titles {QStringLiteral("课程"), QStringLiteral("打开时间"), QStringLiteral("完成时间"),
        QStringLiteral("状态"), QStringLiteral("进度"), QStringLiteral("播放"), QStringLiteral("记入")};
    // Seven fixed columns come first, then one per entry of kFaults; rowTexts must keep the same
    // order, or values stand under the wrong title.
    for (Fault fault : kFaults)
        titles << faultText(fault) + QStringLiteral("丢失");
    return titles;
}

QStringList StudyReport::rowTexts(const Course &course)
{
    const QString name = course.student.isEmpty() ? course.name : course.student + QStringLiteral("：") + course.name;
    QStringList texts {name, timeText(course.openedAt), timeText(course.finishedAt), stateText(course), course.progress,
        minutesText(course.playedSeconds), minutesText(course.creditedSeconds())};
    for (Fault fault : kFaults)
        texts << minutesText(course.lost(fault));
    return texts;
}

QString StudyReport::stateText(const Course &course)
{
    if (course.finishedAt.isValid())
        return QStringLiteral("已完成");
    if (course.lagging)
        return QStringLiteral("记入落后");
    return QStringLiteral("未完成");
}

QString StudyReport::timeText(const QDateTime &time)
{
    return RunJournal::timeText(time);
}
