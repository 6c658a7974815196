#pragma once

#include "browser/WaitSeam.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <functional>

// A wait that records every wait asked for and can act during one of them, as a person pressing
// a button or a page replacing tab page 1 would. It then runs the event loop for the wait's
// length times the scale (0: only what is already queued).
class FakeWait : public WaitSeam
{
public:
    explicit FakeWait(double scale = 0.0)
        : m_scale(scale)
    {
    }

    void wait(std::chrono::milliseconds ms, WaitPoint point) override;

    // Runs action inside the next wait at point from now on.
    void at(WaitPoint point, std::function<void()> action);
    // Runs action inside the occurrence-th wait at point from now on (0: the next one). Actions
    // given for the same wait run in the order they were given.
    void at(WaitPoint point, int occurrence, std::function<void()> action);

    // The waits' lengths and points, in the order they were asked for.
    const QList<std::chrono::milliseconds> &waits() const { return m_waits; }
    const QList<WaitPoint> &points() const { return m_points; }

    // The actions whose wait has not come, each as its point and occurrence ("StallSave #0"):
    // empty once every action given to at() has run.
    QStringList pendingHooks() const;

private:
    struct Hook {
        WaitPoint point;
        int occurrence; // as given, for pendingHooks()
        int waitsBefore; // the waits at point before the one the action runs in
        std::function<void()> action;
    };

    double m_scale;
    QList<std::chrono::milliseconds> m_waits;
    QList<WaitPoint> m_points;
    QMap<WaitPoint, int> m_counts; // the waits so far at each point
    QList<Hook> m_hooks;
};

// The point's name in a failed comparison of points.
char *toString(WaitPoint point);
