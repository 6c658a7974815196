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
    for (const SimStudent &student : std::as_const(m_students))
        m_ledgers.append(QList<SimStudyLedger>(student.courses.size()));
    m_countedUntil = QList<qint64>(m_students.size(), 0);
    m_countingSince = QList<qint64>(m_students.size(), -1);
}

QString SimStudyTracker::Reading::text() const
{
    if (!ready)
        return holdText;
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

SimChapter &SimStudyTracker::chapterOf(const SimPlayer &player)
{
    return m_students[player.student].courses[player.course].chapters[player.chapter];
}

const SimChapter &SimStudyTracker::chapterOf(const SimPlayer &player) const
{
    return m_students[player.student].courses[player.course].chapters[player.chapter];
}

QString SimStudyTracker::open(int student, int course, int chapter, qint64 closeAfterMs)
{
    prune();
    SimPlayer player;
    player.id = u"p%1"_s.arg(m_nextId++);
    player.student = student;
    player.course = course;
    player.chapter = chapter;
    player.openedSimMs = m_clock.simMs();
    player.lastBeatStudyMs = m_clock.toStudyMs(player.openedSimMs);
    player.readySimMs = player.openedSimMs + qint64(m_options.lenInfoHoldSeconds * 1000.0);
    player.lastSeenRealMs = m_clock.realMs();
    if (closeAfterMs >= 0)
        player.closeAtSimMs = player.openedSimMs + closeAfterMs;
    m_players.append(player);
    ++m_counters.playersOpened;
    ++m_students[student].courses[course].chapters[chapter].playersOpened;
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

int SimStudyTracker::ownerOf(const QString &id) const
{
    for (const SimPlayer &player : m_players) {
        if (player.id == id)
            return player.student;
    }
    return -1;
}

qint64 SimStudyTracker::unsavedOnChapter(const SimPlayer &player) const
{
    qint64 total = 0;
    for (const SimPlayer &other : m_players) {
        if (other.student == player.student && other.course == player.course
            && other.chapter == player.chapter)
            total += other.unsavedMs;
    }
    return total;
}

void SimStudyTracker::accrue(SimPlayer &player)
{
    const qint64 nowSim = m_clock.simMs();
    const qint64 stallAt = stallPoint(player);
    if (stallAt >= 0 && nowSim >= stallAt && !player.stalled) {
        player.stalled = true;
        ++m_counters.stalls;
    }
    player.lastSeenRealMs = m_clock.realMs();
    const qint64 now = m_clock.toStudyMs(nowSim);
    if (now <= player.lastBeatStudyMs)
        return;

    // The span since the last report is cut from its start: each reason not to count takes its
    // part, and what is left at the end counts. The span and its parts are on the study clock;
    // the moments that cut it (a stall, the player getting ready) are the platform's and are
    // turned into moments of the study clock, so every part grows with the study speed alike.
    SimStudyLedger &ledger = ledgerOf(player);
    qint64 from = player.lastBeatStudyMs;
    qint64 until = now;
    player.lastBeatStudyMs = now;
    player.openMs += until - from;
    ledger.openMs += until - from;
    auto take = [&from](qint64 &bucket, qint64 end) {
        if (end > from) {
            bucket += end - from;
            from = end;
        }
    };
    if (!player.started) {
        take(ledger.waitingMs, until); // the page was loading
        return;
    }
    // A page that went quiet for long (a frozen renderer) earns no more than the gap after which
    // it would have been taken for closed.
    take(ledger.quietMs, until - m_clock.toStudyMs(qint64(double(dropAfterRealMs()) * m_clock.speed())));
    const qint64 stallStudyAt = stallAt >= 0 ? m_clock.toStudyMs(stallAt) : -1;
    if (stallStudyAt >= 0 && until > stallStudyAt) {
        const qint64 stalledFrom = qMax(from, stallStudyAt);
        ledger.stalledMs += until - stalledFrom;
        until = stalledFrom;
    }
    if (!player.visible)
        take(ledger.hiddenMs, until);
    take(ledger.waitingMs, qMin(until, m_clock.toStudyMs(player.readySimMs)));
    qint64 &countedUntil = m_countedUntil[player.student];
    take(ledger.overlapMs, qMin(until, countedUntil));
    const SimChapter &chapter = chapterOf(player);
    // A clock that went on past saves which credited nothing stops at the chapter's length too.
    const qint64 room = qMax<qint64>(
        0, chapter.requiredMs - chapter.creditedMs - unsavedOnChapter(player) - player.refusedMs);
    const qint64 before = ledger.countedMs;
    const qint64 countedFrom = from;
    take(ledger.countedMs, qMin(until, from + room));
    const qint64 counted = ledger.countedMs - before;
    player.unsavedMs += counted;
    player.countedMs += counted;
    ledger.unsavedMs += counted;
    if (counted > 0) {
        // Counting that starts later than the last ended has had a break.
        qint64 &since = m_countingSince[player.student];
        if (since < 0 || countedFrom > countedUntil)
            since = countedFrom;
        countedUntil = qMax(countedUntil, from);
    }
    take(ledger.fullMs, until);
}

SimStudyTracker::Reading SimStudyTracker::readingOf(const SimPlayer &player) const
{
    const SimChapter &chapter = chapterOf(player);
    Reading reading;
    reading.known = true;
    reading.ready = m_clock.simMs() >= player.readySimMs;
    reading.holdText = m_options.lenInfoHoldEmpty ? QString() : u"请稍候..."_s;
    reading.requiredMs = chapter.requiredMs;
    reading.studiedMs = qMin(chapter.requiredMs, chapter.creditedMs + player.unsavedMs + player.refusedMs);
    reading.chapterDone = chapter.done();
    reading.full = reading.chapterDone
        || chapter.creditedMs + unsavedOnChapter(player) + player.refusedMs >= chapter.requiredMs;
    return reading;
}

SimStudyTracker::Reading SimStudyTracker::beat(const QString &id, int student, bool visible)
{
    prune();
    SimPlayer *player = find(id, student);
    if (!player)
        return {};
    accrue(*player);
    player->sessionEnded = false;
    // Time before the page first reports in (while it loads) does not count.
    player->started = true;
    player->visible = visible;
    return readingOf(*player);
}

SimStudyTracker::Reading SimStudyTracker::save(const QString &id, int student, SaveKind kind)
{
    prune();
    SimPlayer *player = find(id, student);
    if (!player)
        return {};
    accrue(*player);
    player->sessionEnded = false;
    SimChapter &chapter = chapterOf(*player);
    SimStudyLedger &ledger = ledgerOf(*player);
    // Counting leaves room for every player's unsaved time, so all of it fits, unless the
    // platform refuses to credit this course now: then the time is gone, though the player's
    // clock keeps showing it.
    const bool credits = m_options.credits(player->course, m_clock.simMs());
    const qint64 credit = credits ? qMin(player->unsavedMs, chapter.requiredMs - chapter.creditedMs) : 0;
    if (!credits) {
        player->refusedMs += player->unsavedMs;
        ++m_counters.uncreditedSaves;
    }
    const bool wasDone = chapter.done();
    chapter.creditedMs += credit;
    ledger.savedMs += credit;
    ledger.unsavedMs -= player->unsavedMs;
    ledger.lostMs += player->unsavedMs - credit;
    (credits ? ledger.lostPastChapterMs : ledger.lostSaveRefusedMs) += player->unsavedMs - credit;
    player->unsavedMs = 0;
    if (!wasDone && chapter.done())
        ++m_counters.chaptersCompleted;
    if (kind == SaveKind::Button) {
        ++ledger.saves;
        ++m_counters.saves;
    } else {
        ++ledger.chapterEndSaves;
        ++m_counters.chapterEndSaves;
    }
    return readingOf(*player);
}

void SimStudyTracker::lose(const SimPlayer &player, qint64 SimStudyLedger::*cause)
{
    if (player.unsavedMs <= 0)
        return;
    SimStudyLedger &ledger = ledgerOf(player);
    ledger.unsavedMs -= player.unsavedMs;
    ledger.lostMs += player.unsavedMs;
    ledger.*cause += player.unsavedMs;
    ++ledger.lostPlayers;
    ++m_counters.progressLost;
    m_counters.lostMs += player.unsavedMs;
}

void SimStudyTracker::close(const QString &id)
{
    prune(); // a player the platform closed already is not counted up to its leaving
    for (int i = 0; i < m_players.size(); ++i) {
        if (m_players[i].id == id) {
            // The time up to the leaving counts, and is lost with the rest.
            if (alive(m_players[i]))
                accrue(m_players[i]);
            lose(m_players[i],
                m_players[i].sessionEnded ? &SimStudyLedger::lostSessionEndedMs : &SimStudyLedger::lostPageLeftMs);
            m_players.removeAt(i);
            return;
        }
    }
}

void SimStudyTracker::sessionRefused(const QString &id)
{
    prune(); // a player already gone went for its own reason
    for (SimPlayer &player : m_players) {
        if (player.id == id)
            player.sessionEnded = true;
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

bool SimStudyTracker::closedByPlatform(const SimPlayer &player) const
{
    return player.closeAtSimMs >= 0 && m_clock.simMs() >= player.closeAtSimMs;
}

void SimStudyTracker::prune()
{
    for (qsizetype i = m_players.size() - 1; i >= 0; --i) {
        const bool closed = closedByPlatform(m_players[i]);
        if (closed || !alive(m_players[i])) {
            ++(closed ? m_counters.playersClosed : m_counters.playersDropped);
            // The first thing that kept the player from saving is the cause: a session that ended
            // before the platform closed or dropped the player took the time already.
            lose(m_players[i],
                m_players[i].sessionEnded ? &SimStudyLedger::lostSessionEndedMs
                    : closed              ? &SimStudyLedger::lostPlatformClosedMs
                                          : &SimStudyLedger::lostStoppedReportingMs);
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

SimStudyLedger SimStudyTracker::studentLedger(int student) const
{
    SimStudyLedger total;
    for (const SimStudyLedger &ledger : m_ledgers[student])
        total += ledger;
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
            {u"openedAt"_s, double(player.openedSimMs) / 1000.0},
            {u"course"_s, player.course + 1},
            {u"chapter"_s, player.chapter + 1},
            {u"visible"_s, player.visible},
            {u"ready"_s, r.ready},
            {u"stalled"_s, player.stalled},
            {u"full"_s, r.full},
            {u"unsaved"_s, double(player.unsavedMs) / 1000.0},
            {u"openMs"_s, player.openMs},
            {u"countedMs"_s, player.countedMs},
            {u"unsavedMs"_s, player.unsavedMs},
            {u"text"_s, r.text()},
        });
    }
    return list;
}

qint64 SimStudyTracker::lastCountedSimMs(int student) const
{
    // Both clocks count from the platform's start, so a moment of the study clock is one of the
    // platform's time divided by the study speed.
    if (m_countingSince[student] < 0)
        return -1;
    return qint64(std::llround(double(m_countedUntil[student]) / m_clock.studySpeed()));
}

qint64 SimStudyTracker::countingSinceSimMs(int student) const
{
    if (m_countingSince[student] < 0)
        return -1;
    return qint64(std::llround(double(m_countingSince[student]) / m_clock.studySpeed()));
}
