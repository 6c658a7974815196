#pragma once

#include "study/CreditReading.h"
#include "study/Recovery.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

// What the platform credited during the automatic run, course by course, for a person to read in
// the morning: when each course was opened and found finished, how far the player's study clock
// moved while the program watched it ("播放"), how much the course table shows credited ("记入"),
// and the time each kind of recovery cost. Fed by signals of the keep-alive, the course run, the
// watchdogs and the re-login; kept in memory while the program runs, like the journal.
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

    struct Point {
        QDateTime time;
        qint64 creditSeconds = 0;
    };

    struct Course {
        QString name;
        // The run's first opening of it; invalid while the run has only read its row.
        QDateTime openedAt;
        // When a tick found it finished; invalid until then.
        QDateTime finishedAt;
        // The progress column at the latest reading.
        QString progress;
        qint64 playedSeconds = 0;
        // Credited time at the first and at the latest reading that gave one; -1 before that.
        qint64 firstCreditSeconds = -1;
        qint64 creditSeconds = -1;
        // How far short of the credited time the latest reading may be.
        qint64 creditResolution = 0;
        std::array<qint64, kFaultCount> lostSeconds {};
        // Credited time at the first reading and whenever it changed, oldest first.
        QList<Point> credit;
        QDateTime lastReadAt;
        bool lagging = false;
        // Whose course it is, where a queue studies several students one after another; empty
        // for a run of one student.
        QString student;

        // 记入: what the credited time rose by since the first reading.
        qint64 creditedSeconds() const;
        qint64 lostSecondsTotal() const;
        qint64 lost(Fault fault) const { return lostSeconds.at(std::size_t(fault)); }
        // Played, not credited and claimed by no recovery; below 0 where the platform credited time
        // the program did not watch being played.
        qint64 backlogSeconds() const;
    };

    using Clock = std::function<QDateTime()>;

    // A run opened again and again keeps this many courses at most; the oldest goes first.
    static constexpr qsizetype kCourseCapacity = 1000;
    // Points of one course's credit; a night has a few hundred.
    static constexpr qsizetype kPointCapacity = 10000;

    explicit StudyReport(std::chrono::milliseconds savePeriod, QObject *parent = nullptr);

    // Tests set the time the report stamps its records with.
    void setClock(Clock clock);
    QDateTime now() const;

    // In the order the run first met them.
    const QList<Course> &courses() const { return m_courses; }
    // Nullptr when the report has no course of that name for the current student.
    const Course *course(const QString &name) const;
    // Whether the course's credit lags what was played (see above). Only reported: nothing acts
    // on it yet.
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
    // A queue goes on with this student: the courses met from now on are theirs.
    void studentStarted(const QString &student);
    // The run has clicked the course's own link: it is the current course from now on.
    void courseOpened(const QString &name);
    void courseFinished(const QString &name);
    void creditRead(const QString &name, const CreditReading &reading);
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

    Course &courseNamed(const QString &name);
    Course *currentCourse();
    // The current course has changed or ended: the pending claims stay lost as they are.
    void leaveCurrent();
    void settleClaims(Course &course);
    void judgeLag(Course &course);

    std::chrono::milliseconds m_savePeriod;
    Clock m_clock;
    QList<Course> m_courses;
    QString m_current;
    QString m_student;
    // The player's last reading for the current course, while one counts.
    std::optional<Position> m_position;
    // Recoveries of the current course since its last table reading.
    QList<Claim> m_claims;
    qint64 m_claimCredit = -1;
    // Study seconds and wall milliseconds over the readings where the player's clock moved.
    qint64 m_movedStudySeconds = 0;
    qint64 m_movedWallMs = 0;
};
