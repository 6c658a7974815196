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

qint64 StudyReport::Course::creditedSeconds() const
{
    return firstCreditSeconds < 0 ? 0 : creditSeconds - firstCreditSeconds;
}

qint64 StudyReport::Course::lostSecondsTotal() const
{
    return std::accumulate(lostSeconds.begin(), lostSeconds.end(), qint64(0));
}

qint64 StudyReport::Course::backlogSeconds() const
{
    return playedSeconds - creditedSeconds() - lostSecondsTotal();
}

StudyReport::StudyReport(std::chrono::milliseconds savePeriod, QObject *parent)
    : QObject(parent)
    , m_savePeriod(savePeriod)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
}

void StudyReport::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

QDateTime StudyReport::now() const
{
    return m_clock();
}

const StudyReport::Course *StudyReport::course(const QString &name) const
{
    const auto found = std::find_if(m_courses.cbegin(), m_courses.cend(),
        [&](const Course &c) { return c.name == name && c.student == m_student; });
    return found == m_courses.cend() ? nullptr : &*found;
}

bool StudyReport::lagging(const QString &name) const
{
    const Course *found = course(name);
    return found && found->lagging;
}

StudyReport::Course &StudyReport::courseNamed(const QString &name)
{
    const auto found = std::find_if(
        m_courses.begin(), m_courses.end(), [&](const Course &c) { return c.name == name && c.student == m_student; });
    if (found != m_courses.end())
        return *found;
    if (m_courses.size() >= kCourseCapacity)
        m_courses.removeFirst();
    Course course;
    course.name = name;
    course.student = m_student;
    m_courses.append(course);
    return m_courses.last();
}

StudyReport::Course *StudyReport::currentCourse()
{
    if (m_current.isEmpty())
        return nullptr;
    const auto found = std::find_if(m_courses.begin(), m_courses.end(),
        [&](const Course &c) { return c.name == m_current && c.student == m_student; });
    return found == m_courses.end() ? nullptr : &*found;
}

void StudyReport::studentStarted(const QString &student)
{
    leaveCurrent();
    m_student = student;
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
    Course &course = courseNamed(name);
    if (!course.openedAt.isValid())
        course.openedAt = now();
    m_current = name;
    // A course opened again starts in a player of its own, from its saved position.
    m_position.reset();
    Q_EMIT changed();
}

void StudyReport::courseFinished(const QString &name)
{
    Course &course = courseNamed(name);
    if (!course.finishedAt.isValid())
        course.finishedAt = now();
    if (name == m_current)
        leaveCurrent();
    judgeLag(course);
    Q_EMIT changed();
}

void StudyReport::creditRead(const QString &name, const CreditReading &reading)
{
    Course &course = courseNamed(name);
    const QDateTime time = now();
    course.progress = reading.progress;
    course.lastReadAt = time;
    if (const std::optional<qint64> credit = reading.creditedSeconds()) {
        if (course.firstCreditSeconds < 0)
            course.firstCreditSeconds = *credit;
        course.creditSeconds = *credit;
        course.creditResolution = reading.resolutionSeconds();
        if (course.credit.isEmpty() || course.credit.constLast().creditSeconds != *credit) {
            if (course.credit.size() >= kPointCapacity)
                course.credit.removeFirst();
            course.credit.append({time, *credit});
        }
    }
    if (name == m_current)
        settleClaims(course);
    judgeLag(course);
    Q_EMIT changed();
}

void StudyReport::playerProgressRead(const QString &text)
{
    Course *course = currentCourse();
    const std::optional<std::pair<int, int>> read = readPosition(text);
    if (!course || !read)
        return;
    const auto [done, length] = *read;
    const QDateTime time = now();
    if (m_position && m_position->length == length && done > m_position->done) {
        const int moved = done - m_position->done;
        course->playedSeconds += moved;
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
    Course *course = currentCourse();
    m_position.reset();
    if (!course)
        return;
    if (m_claims.isEmpty())
        m_claimCredit = course->creditSeconds;
    const qint64 atRisk = course->backlogSeconds();
    if (atRisk > 0) {
        course->lostSeconds[std::size_t(fault)] += atRisk;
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

void StudyReport::settleClaims(Course &course)
{
    // Without a credited time before the first claim, nothing tells what rose since.
    qint64 rise = m_claimCredit < 0 ? 0 : std::max<qint64>(0, course.creditSeconds - m_claimCredit);
    for (const Claim &claim : std::as_const(m_claims)) {
        const qint64 back = std::min(claim.seconds, rise);
        course.lostSeconds[std::size_t(claim.fault)] -= back;
        rise -= back;
    }
    m_claims.clear();
    m_claimCredit = -1;
}

void StudyReport::judgeLag(Course &course)
{
    bool lagging = false;
    if (!course.finishedAt.isValid() && course.firstCreditSeconds >= 0) {
        const double pace = m_movedWallMs > 0 ? double(m_movedStudySeconds) * 1000.0 / double(m_movedWallMs) : 1.0;
        const double period = double(m_savePeriod.count()) / 1000.0 * std::max(1.0, pace);
        lagging = double(course.backlogSeconds()) > period + double(course.creditResolution);
    }
    if (lagging == course.lagging)
        return;
    course.lagging = lagging;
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
