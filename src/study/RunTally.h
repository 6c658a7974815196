#pragma once

#include "study/HandOff.h"
#include "study/Recovery.h"
#include "study/RunSummary.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <utility>

class CourseHistory;

// Gathers what one automatic run, or one study queue, comes to, for its summary (RunSummary): the
// courses the course history finds finished, what their credit rose by since the start, the
// recoveries and hand-offs told meanwhile, and the queue's students. It counts from its making, so
// that a run taken up at start-up is summed up from there, and from every begin(); end() gives the
// summary and starts counting afresh.
class RunTally : public QObject
{
    Q_OBJECT
public:
    explicit RunTally(const CourseHistory &history, QObject *parent = nullptr);

    // What has been gathered since the start.
    RunSummary::Facts facts() const;

public Q_SLOTS:
    // "自动换课" was pressed: whatever was counted before belongs to no run.
    void begin();
    // A queue goes on with this student (position from 1); its first student begins the tally.
    void studentStarted(int position, const QString &name);
    void studentSkipped(const QString &name);
    void recovered(Recovery::Kind kind);
    void handedOff(HandOff::Cause cause);
    // The run or the queue is over: tells its summary, then counts afresh.
    void end();

Q_SIGNALS:
    void ended(const RunSummary &summary);

private:
    // Student, then course name.
    using Key = std::pair<QString, QString>;

    void courseOpened();
    void courseFinished(const QString &name);

    const CourseHistory &m_history;
    RunSummary::Facts m_facts;
    bool m_opened = false;
    // Each course's credit as the start found it; a course met only later counts from its first
    // reading.
    QHash<Key, qint64> m_creditAtStart;
};
