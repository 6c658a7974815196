#pragma once

#include "base/Timings.h"

#include <QObject>

class PageAccess;
class QTimer;
class StudyWindow;
class WaitSeam;
struct StudyState;

// Keeps an open course player studying: the periodic save (GXTimer) and the chapter advance,
// progress watch and stall recovery (fzjTimer, stopped for the whole of its own tick).
class KeepAlive : public QObject
{
    Q_OBJECT
public:
    KeepAlive(const Timings &timings, StudyWindow &window, const PageAccess &pages, WaitSeam &wait,
              StudyState &state, QObject *parent = nullptr);

    QTimer *saveTimer() const { return m_GXTimer; }
    QTimer *keepAliveTimer() const { return m_fzjTimer; }

    void GXTimerTimer();
    void fzjTimerTimer();

Q_SIGNALS:
    void saveTickDone();
    void keepAliveTickDone();

private:
    const Timings m_timings;
    StudyWindow &m_window;
    const PageAccess &m_pages;
    WaitSeam &m_wait;
    StudyState &m_state;
    QTimer *m_GXTimer;
    QTimer *m_fzjTimer;
};
