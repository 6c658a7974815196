#pragma once

#include "base/Timings.h"

#include <QObject>

class PageAccess;
class QTimer;
class StudyWindow;
class WaitSeam;
struct StudyState;

// The automatic run through the chosen courses. Owns fkTimer, which runs only while a run is
// active and is stopped for the whole of its own tick.
class CourseRun : public QObject
{
    Q_OBJECT
public:
    CourseRun(const Timings &timings, StudyWindow &window, const PageAccess &pages, WaitSeam &wait,
              StudyState &state, QObject *parent = nullptr);

    QTimer *timer() const { return m_fkTimer; }

    void fkTimerTimer();

Q_SIGNALS:
    void tickDone();

private:
    const Timings m_timings;
    StudyWindow &m_window;
    const PageAccess &m_pages;
    WaitSeam &m_wait;
    StudyState &m_state;
    QTimer *m_fkTimer;
};
