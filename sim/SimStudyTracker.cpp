#include "SimStudyTracker.h"

#include "SimClock.h"
#include "SimCounters.h"
#include "SimOptions.h"

#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

SimStudyTracker::SimStudyTracker(const SimOptions &options, const SimClock &clock,
                                 SimCounters &counters, QList<SimStudent> students)
    : m_options(options)
    , m_clock(clock)
    , m_counters(counters)
    , m_students(std::move(students))
{
}

QString SimStudyTracker::Reading::text() const
{
    return SimCourse::clockText(studiedMs) + u'/' + SimCourse::clockText(requiredMs);
}

int SimStudyTracker::findStudent(const QString &id, const QString &name,
                                 const QString &password) const
{
    for (int i = 0; i < m_students.size(); ++i) {
        const SimStudentAccount &account = m_students[i].account;
        if (account.id == id.trimmed() && account.name == name.trimmed()
            && account.password == password)
            return i;
    }
    return -1;
}

int SimStudyTracker::beatIntervalRealMs() const
{
    // About one simulated second per report, but never busier than ten reports a second.
    return qBound(100, int(std::lround(1000.0 / m_clock.speed())), 1000);
}

int SimStudyTracker::dropAfterRealMs() const
{
    // Generous enough that a slow page (its frame and style sheet are delayed too) is not taken
    // for a closed one before it first reports in.
    return qMax(5000, 5 * beatIntervalRealMs()) + 3 * m_clock.toRealMs(m_options.slowPageMs);
}

bool SimStudyTracker::alive(const SimPlayer &player) const
{
    return m_clock.realMs() - player.lastSeenRealMs <= dropAfterRealMs();
}

qint64 SimStudyTracker::stallPoint(const SimPlayer &player) const
{
    qint64 point = player.forcedStallSimMs;
    if (m_options.stallAfterSeconds > 0) {
        const qint64 planned = player.openedSimMs + qint64(m_options.stallAfterSeconds * 1000.0);
        point = point < 0 ? planned : qMin(point, planned);
    }
    return point;
}

QString SimStudyTracker::open(int student, int course, int chapter)
{
    prune();
    SimPlayer player;
    player.id = u"p%1"_s.arg(m_nextId++);
    player.student = student;
    player.course = course;
    player.chapter = chapter;
    player.openedSimMs = player.lastBeatSimMs = m_clock.simMs();
    player.lastSeenRealMs = m_clock.realMs();
    m_players.append(player);
    ++m_counters.playersOpened;
    return player.id;
}

SimPlayer *SimStudyTracker::find(const QString &id, int student)
{
    for (SimPlayer &player : m_players) {
        if (player.id == id && player.student == student)
            return &player;
    }
    return nullptr;
}

const SimPlayer *SimStudyTracker::find(const QString &id, int student) const
{
    for (const SimPlayer &player : m_players) {
        if (player.id == id && player.student == student)
            return &player;
    }
    return nullptr;
}

void SimStudyTracker::accrue(SimPlayer &player)
{
    const qint64 now = m_clock.simMs();
    qint64 until = now;
    const qint64 stallAt = stallPoint(player);
    if (stallAt >= 0 && now >= stallAt) {
        if (!player.stalled) {
            player.stalled = true;
            ++m_counters.stalls;
        }
        until = qMin(until, stallAt);
    }
    SimChapter &chapter = m_students[player.student].courses[player.course].chapters[player.chapter];
    if (player.started && player.visible && until > player.lastBeatSimMs && !chapter.done()) {
        // A page that went quiet for long (a frozen renderer) earns no more than the gap after
        // which it would have been taken for closed.
        const qint64 cap = qint64(double(dropAfterRealMs()) * m_clock.speed());
        player.unsavedMs += qMin(until - player.lastBeatSimMs, cap);
        if (chapter.creditedMs + player.unsavedMs >= chapter.requiredMs) {
            // The player reports a finished chapter itself, as a real courseware does.
            chapter.creditedMs = chapter.requiredMs;
            player.unsavedMs = 0;
            ++m_counters.chaptersCompleted;
        }
    }
    player.lastBeatSimMs = qMax(player.lastBeatSimMs, until);
    player.lastSeenRealMs = m_clock.realMs();
}

SimStudyTracker::Reading SimStudyTracker::readingOf(const SimPlayer &player) const
{
    const SimChapter &chapter =
        m_students[player.student].courses[player.course].chapters[player.chapter];
    Reading reading;
    reading.known = true;
    reading.requiredMs = chapter.requiredMs;
    reading.studiedMs = qMin(chapter.requiredMs, chapter.creditedMs + player.unsavedMs);
    reading.chapterDone = chapter.done();
    return reading;
}

SimStudyTracker::Reading SimStudyTracker::beat(const QString &id, int student, bool visible)
{
    prune();
    SimPlayer *player = find(id, student);
    if (!player)
        return {};
    accrue(*player);
    // Time before the page first reports in (while it loads) does not count.
    player->started = true;
    player->visible = visible;
    return readingOf(*player);
}

SimStudyTracker::Reading SimStudyTracker::save(const QString &id, int student)
{
    prune();
    SimPlayer *player = find(id, student);
    if (!player)
        return {};
    accrue(*player);
    SimChapter &chapter = m_students[student].courses[player->course].chapters[player->chapter];
    if (player->unsavedMs > 0) {
        chapter.creditedMs = qMin(chapter.requiredMs, chapter.creditedMs + player->unsavedMs);
        player->unsavedMs = 0;
    }
    ++m_counters.saves;
    return readingOf(*player);
}

void SimStudyTracker::lose(const SimPlayer &player)
{
    if (player.unsavedMs > 0) {
        ++m_counters.progressLost;
        m_counters.lostMs += player.unsavedMs;
    }
}

void SimStudyTracker::close(const QString &id)
{
    for (int i = 0; i < m_players.size(); ++i) {
        if (m_players[i].id == id) {
            lose(m_players[i]);
            m_players.removeAt(i);
            return;
        }
    }
}

void SimStudyTracker::stallAll()
{
    prune();
    const qint64 now = m_clock.simMs();
    for (SimPlayer &player : m_players) {
        accrue(player); // what was studied up to now still counts
        if (player.forcedStallSimMs < 0)
            player.forcedStallSimMs = now;
        if (!player.stalled) {
            player.stalled = true;
            ++m_counters.stalls;
        }
    }
}

void SimStudyTracker::prune()
{
    for (qsizetype i = m_players.size() - 1; i >= 0; --i) {
        if (!alive(m_players[i])) {
            lose(m_players[i]);
            m_players.removeAt(i);
        }
    }
}

qint64 SimStudyTracker::unsavedMs(int student, int course) const
{
    qint64 total = 0;
    for (const SimPlayer &player : m_players) {
        if (player.student == student && player.course == course && alive(player))
            total += player.unsavedMs;
    }
    return total;
}

QJsonArray SimStudyTracker::playersJson(int student) const
{
    QJsonArray list;
    for (const SimPlayer &player : m_players) {
        if (player.student != student || !alive(player))
            continue;
        const Reading r = readingOf(player);
        list.append(QJsonObject{
            {u"id"_s, player.id},
            {u"course"_s, player.course + 1},
            {u"chapter"_s, player.chapter + 1},
            {u"visible"_s, player.visible},
            {u"stalled"_s, player.stalled},
            {u"unsaved"_s, double(player.unsavedMs) / 1000.0},
            {u"text"_s, r.text()},
        });
    }
    return list;
}
