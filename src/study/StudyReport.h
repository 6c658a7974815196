#pragma once

#include "study/CourseHistory.h"
#include "study/Recovery.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <optional>
#include <utility>

// What the platform credited during the automatic run, course by course, for a person to read in
// the morning: when each course was opened and found finished, how far the player's study clock
// moved while the program watched it ("播放"), how much the course table shows credited ("记入"),
// and the time each kind of recovery cost. The openings, finishes and table readings are the
// course history's, which the journal reads too; played and lost time come from signals of the
// keep-alive and of the parts that recover; kept in memory while the program runs, like the
// journal.
//
// Played: the first clock time of the player's progress text ("0:12:30/0:45:00") from one
// keep-alive reading to the next, where it moved forward within one chapter: the same chapter
// length, and no chapter advance, opening or recovery in between (each starts the count afresh,
// so a new chapter's first seconds go uncounted). A reload shows the saved position again, so the
// time a player lost is not counted again as played, and time played anew after it is.
//
// Credited: each reading of the course's table row turned into time (CreditReading); 记入 is what
// it rose by since the first reading of the course.
//
// Lost: a recovery of the current course claims the backlog, the time played but neither credited
// nor claimed by an earlier recovery. Part of it may have been saved before the fault while no
// table reading has shown it yet, so the first reading after the recovery gives back what the
// credit rose by meanwhile, oldest claim first, as a save credits the oldest unsaved time. A
// stall's recovery saves before it reloads, so the stall costs little by this rule; saves that
// stop crediting cost much once the course watchdog opens the course again because its progress
// does not grow, which is counted as a stall too.
//
// Lagging: at a table reading the backlog is more than one period of the periodic save, plus what
// a percentage may be short: the platform is not crediting what the player plays. The period is
// wall time and the backlog study-clock time; the platform's clock runs as fast as the wall clock,
// a sped-up stand-in's faster, so the period is scaled by how fast the clock ran while it moved,
// never by less than one.
class StudyReport : public QObject
{
    Q_OBJECT
public:
    // The recoveries whose cost is counted, in the order of the report's columns.
    enum class Fault { HungPlayer, DeadRenderer, ClosedPlayer, SessionEnded, Stall };
    Q_ENUM(Fault)
    static constexpr int kFaultCount = 5;
    static constexpr std::array<Fault, kFaultCount> kFaults {
        Fault::HungPlayer, Fault::DeadRenderer, Fault::ClosedPlayer, Fault::SessionEnded, Fault::Stall};

    using Point = CourseHistory::Point;

    // What the report makes of a course beyond the history's record of it.
    struct Reckoning {
        qint64 playedSeconds = 0;
        std::array<qint64, kFaultCount> lostSeconds {};
        bool lagging = false;
    };

    // A course as the report shows it: the history's record with the report's reckoning.
    struct Course : CourseHistory::Course, Reckoning {
        qint64 lostSecondsTotal() const;
        qint64 lost(Fault fault) const { return lostSeconds.at(std::size_t(fault)); }
        // Played, not credited and claimed by no recovery; below 0 where the platform credited time
        // the program did not watch being played.
        qint64 backlogSeconds() const;
    };

    StudyReport(const CourseHistory &history, std::chrono::milliseconds savePeriod, QObject *parent = nullptr);

    // The history's time.
    QDateTime now() const;

    // In the order the run first met them.
    QList<Course> courses() const;
    // None when the history has no course of that name for the current student.
    std::optional<Course> course(const QString &name) const;
    // Whether the course's credit lags what was played (see above).
    bool lagging(const QString &name) const;

    static QString faultText(Fault fault);
    // Minutes with one decimal, as the report shows them.
    static QString minutesText(qint64 seconds);
    // The report's table, shared by its page and its export: the titles of the columns, and one
    // course's texts under them.
    static QStringList columnTitles();
    static QStringList rowTexts(const Course &course);
    // Of the column "状态".
    static QString stateText(const Course &course);
    // Times as the journal shows them.
    static QString timeText(const QDateTime &time);

public Q_SLOTS:
    // "自动换课" was pressed: no course is current until the run opens one.
    void runStarted();
    // A progress text the keep-alive read in the player; counted for the current course.
    void playerProgressRead(const QString &text);
    // The keep-alive moved the player on to the next chapter.
    void chapterAdvanced();
    // A recovery of the current course's player or session has just been made.
    void faultRecovered(StudyReport::Fault fault);
    // A part's recovery: those of the course's player and of the session are faults of the study;
    // tab page 0's own, the network's and the rest cost it nothing.
    void recovered(Recovery::Kind kind);

Q_SIGNALS:
    void changed();
    void laggingChanged(const QString &name, bool lagging);

private:
    struct Claim {
        Fault fault;
        qint64 seconds;
    };
    struct Position {
        int done;
        int length;
        QDateTime at;
    };
    // Student, then course name.
    using Key = std::pair<QString, QString>;

    static Key keyOf(const CourseHistory::Course &course) { return {course.student, course.name}; }
    Course composed(const CourseHistory::Course &facts) const;
    // What the history tells.
    void studentChanged();
    // The run has clicked the course's own link: it is the current course from now on.
    void courseOpened(const QString &name);
    void courseFinished(const QString &name);
    void creditRead(const QString &name);
    const CourseHistory::Course *currentCourse() const;
    // The current course has changed or ended: the pending claims stay lost as they are.
    void leaveCurrent();
    void settleClaims(const CourseHistory::Course &course);
    void judgeLag(const CourseHistory::Course &course);

    const CourseHistory &m_history;
    std::chrono::milliseconds m_savePeriod;
    QHash<Key, Reckoning> m_reckonings;
    QString m_current;
    // The player's last reading for the current course, while one counts.
    std::optional<Position> m_position;
    // Recoveries of the current course since its last table reading.
    QList<Claim> m_claims;
    qint64 m_claimCredit = -1;
    // Study seconds and wall milliseconds over the readings where the player's clock moved.
    qint64 m_movedStudySeconds = 0;
    qint64 m_movedWallMs = 0;
};
