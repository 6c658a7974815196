#pragma once

#include "courses/CourseDecision.h"
#include "study/Recovery.h"

#include <QObject>
#include <QString>

#include <functional>

class CourseRun;
struct StudyContext;

// Watches the automatic run's current course from tick to tick. When tab page 1 has shown no
// course player on missingPlayerTicks ticks in a row, or the course's progress in the course
// table has not grown on stalledProgressTicks ticks in a row, it has the run open the course
// again. Every opening of a course starts the count afresh, so it acts at most every
// missingPlayerTicks ticks.
//
// It decides, the run's tick carries out: at each tick that finds the course unfinished the run asks
// it what to do, and opens the course again when told so (saving first a player that still
// answers, so that its unsaved minutes are credited instead of lost). A player that the platform
// closes (its page asks for its window to go, in front or behind) is not waited for: the course is
// opened again at once, as a tick of its own on the tick sequencer. A page that lands on the login
// page during the run has the run look at once.
class CourseWatchdog : public QObject
{
    Q_OBJECT
public:
    CourseWatchdog(const StudyContext &context, CourseRun &run, QObject *parent = nullptr);

    // Whether the course in this row of the course list has been credited less than its player
    // played, by more than the periodic save explains. A course found so on every tick for longer
    // than a save period (so that a periodic save has come and gone without the credit catching
    // up, and at least on missingPlayerTicks ticks) is opened again, saved first, as one whose
    // progress stands still: a save that only came late is no reason. Without a check only the
    // table's own progress counts.
    using LaggingCheck = std::function<bool(int row)>;
    void setLaggingCheck(LaggingCheck check) { m_lagging = std::move(check); }

    // After each panel tick: notes whether the tick found a course player in tab page 1.
    void panelTicked();
    // The page of tab page 1 has asked for its window to be closed.
    void playerClosed();
    // The player of the course the run opened has not come: the course is opened again at once,
    // at the tick brought forward for it.
    void playerNotArrived();
    // A page has landed on the login page during the run: the tick, and with it the re-login, now.
    void loginPageSeen(int tab);

Q_SIGNALS:
    // ClosedPlayer, MissingPlayer, PlayerNotArrived, StalledProgress or LoginPageSeen.
    void recovered(Recovery::Kind kind, const QString &text);

private:
    void courseOpened();
    // What the run's tick is to do about the current course, found unfinished at this progress.
    CourseDecision courseUnfinished(int row, const QString &progress);
    // How many ticks in a row a lagging course is waited for before it is opened again.
    int laggingTicks() const;

    const StudyContext &m_context;
    CourseRun &m_run;
    LaggingCheck m_lagging;
    bool m_playerSeen = false;
    // The platform closed the player since the course was last opened.
    bool m_playerClosed = false;
    // The player of the course last opened never came.
    bool m_playerNotArrived = false;
    int m_ticksWithoutPlayer = 0;
    int m_ticksWithoutGrowth = 0;
    int m_ticksLagging = 0;
    int m_row = -1;
    QString m_bestProgress;
};
