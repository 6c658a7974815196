#pragma once

#include <QObject>
#include <QString>

class CourseRun;
struct StudyContext;

// Watches the automatic run's current course from tick to tick. When tab page 1 has shown no
// course player on missingPlayerTicks ticks in a row, or the course's progress in the course
// table has not grown on stalledProgressTicks ticks in a row, it has the run open the course
// again. Every opening of a course starts the count afresh, so it acts at most every
// missingPlayerTicks ticks.
class CourseWatchdog : public QObject
{
    Q_OBJECT
public:
    CourseWatchdog(const StudyContext &context, CourseRun &run, QObject *parent = nullptr);

    // After each panel tick: notes whether tab page 1 shows a course player now.
    void panelTicked();

Q_SIGNALS:
    void recovered(const QString &text);

private:
    void courseOpened();
    void courseUnfinished(int row, const QString &progress);

    const StudyContext &m_context;
    CourseRun &m_run;
    bool m_playerSeen = false;
    int m_ticksWithoutPlayer = 0;
    int m_ticksWithoutGrowth = 0;
    int m_row = -1;
    QString m_bestProgress;
};
