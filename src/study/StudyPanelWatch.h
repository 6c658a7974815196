#pragma once

#include <QObject>

class PageAccess;
class QTimer;
class StudyWindow;
struct Timings;

// Shows the study panel while tab page 1 holds a course player, hides it otherwise. Owns TSTimer.
class StudyPanelWatch : public QObject
{
    Q_OBJECT
public:
    StudyPanelWatch(const Timings &timings, StudyWindow &window, const PageAccess &pages, QObject *parent = nullptr);

    QTimer *timer() const { return m_TSTimer; }

    void TSTimerTimer();

Q_SIGNALS:
    void tickDone();

private:
    StudyWindow &m_window;
    const PageAccess &m_pages;
    QTimer *m_TSTimer;
    bool m_busy = false;
};
