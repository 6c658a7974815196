/*
 * Collects time-stamped entries in a bounded list and renders them, with the course openings, as
 * tab-separated text. The slots differ in the kind they choose and all end in record(), which
 * relabels the last entry, counts a repeat on it or appends a new one. Each outcome has its own
 * signal, emitted once the list has changed, so a listener can follow it entry by entry. The
 * courses stay in the CourseHistory, held by reference, which must outlive the journal.
 */
#include "study/RunJournal.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kSeparator = QStringLiteral("\t");

// A record is one line wherever it is shown, whatever its text holds.
QString oneLine(QString text)
{
    // The tab goes as well as the line breaks, because text() separates its columns with it.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

} // namespace

// A capacity below 1 is raised to 1: with 0, record() would remove the first entry of an empty
// list.
RunJournal::RunJournal(const CourseHistory &history, qsizetype capacity, QObject *parent)
    : QObject(parent)
    , m_history(history)
    , m_capacity(std::max<qsizetype>(capacity, 1))
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    connect(&history, &CourseHistory::openingsChanged, this, &RunJournal::coursesChanged);
}

void RunJournal::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

QDateTime RunJournal::now() const
{
    return m_clock();
}

void RunJournal::record(RunJournal::Kind kind, const QString &text)
{
    const QDateTime time = now();
    // A recovery made through another part's step tells that step first (the course watchdog's
    // reopening, whose reason the course run tells as it opens the course again): the step just
    // told with the same text is the same event, which keeps its time and takes the event's kind.
    if (kind != Kind::Status && !m_entries.isEmpty()) {
        Entry &last = m_entries.last();
        // Only a status told once is relabelled. One that has already counted repeats stays as it
        // is, and the recovery gets an entry of its own.
        if (last.kind == Kind::Status && last.text == text && last.count == 1) {
            last.kind = kind;
            Q_EMIT lastEntryChanged();
            return;
        }
    }
    if (kind == Kind::Status && !m_entries.isEmpty()) {
        Entry &last = m_entries.last();
        if (last.kind == Kind::Status && last.text == text) {
            ++last.count;
            last.lastTime = time;
            Q_EMIT lastEntryChanged();
            return;
        }
    }
    // Room is made before the append, so the list never exceeds its capacity; slots called
    // directly by oldestDropped() see it without the new entry.
    if (m_entries.size() >= m_capacity) {
        m_entries.removeFirst();
        Q_EMIT oldestDropped();
    }
    m_entries.append({time, kind, text, 1, time});
    Q_EMIT entryAdded();
}

void RunJournal::recordStatus(const QString &text)
{
    record(Kind::Status, text);
}

void RunJournal::stepTold(RunStep::Kind, const QString &text)
{
    record(Kind::Status, text);
}

void RunJournal::recovered(Recovery::Kind kind, const QString &text)
{
    record(kind == Recovery::Kind::Relogin ? Kind::Relogin : Kind::Recovery, text);
}

void RunJournal::handedOff(HandOff::Cause, const QString &text)
{
    record(Kind::HandOff, text);
}

QString RunJournal::timeText(const QDateTime &time)
{
    return time.isValid() ? time.toString(kTimeFormat) : QString();
}

QString RunJournal::kindText(Kind kind)
{
    switch (kind) {
    case Kind::Status:
        return QStringLiteral("提示");
    case Kind::Recovery:
        return QStringLiteral("恢复");
    case Kind::Relogin:
        return QStringLiteral("重新登陆");
    case Kind::HandOff:
        return QStringLiteral("移交");
    case Kind::Push:
        return QStringLiteral("推送");
    case Kind::Summary:
        return QStringLiteral("总结");
    }
    return QString();
}

QString RunJournal::entryText(const Entry &entry)
{
    if (entry.count <= 1)
        return oneLine(entry.text);
    // The arg() calls apply to the literal alone, so a "%1" in the entry's own text stays
    // untouched.
    return oneLine(entry.text)
        + QStringLiteral("（共 %1 次，最后一次 %2）").arg(entry.count).arg(timeText(entry.lastTime));
}

QString RunJournal::text() const
{
    QStringList lines;
    for (const Entry &entry : m_entries)
        lines << timeText(entry.time) + kSeparator + kindText(entry.kind) + kSeparator + entryText(entry);
    const QList<CourseRecord> &courses = m_history.openings();
    if (!courses.isEmpty()) {
        lines << QString();
        lines << QStringList {QStringLiteral("课程"), QStringLiteral("打开时间"), QStringLiteral("完成时间")}.join(
            kSeparator);
        for (const CourseRecord &course : courses)
            lines << oneLine(
                         course.student.isEmpty() ? course.name : course.student + QStringLiteral("：") + course.name)
                    + kSeparator + timeText(course.openedAt) + kSeparator + timeText(course.finishedAt);
    }
    // An empty journal without courses gives an empty string; otherwise the last line ends in a
    // line break too.
    QString all = lines.join(QLatin1Char('\n'));
    if (!all.isEmpty())
        all += QLatin1Char('\n');
    return all;
}
