#pragma once

#include <QObject>

class CourseRun;
class HandOff;
struct Timings;

// Counts the automatic run's ticks in a row that could not read the course table. The run goes on
// trying every minute by itself, but after failingRunTicks of them the page in tab page 0 needs a
// person: the hand-off tells once. A tick that reads the table again, and a run started afresh,
// start the count anew and let a later streak be told again.
class FailingRunTicks : public QObject
{
    Q_OBJECT
public:
    FailingRunTicks(const Timings &timings, CourseRun &run, HandOff &handOff, QObject *parent = nullptr);

    int count() const { return m_count; }

private:
    void tickChecked(bool ok);
    void reset();

    const Timings &m_timings;
    HandOff &m_handOff;
    int m_count = 0;
};
