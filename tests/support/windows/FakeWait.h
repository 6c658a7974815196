#pragma once

#include "browser/WaitSeam.h"

#include <QList>
#include <QMap>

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

    void wait(std::chrono::milliseconds ms) override;

    // Runs action inside the wait with this index (0 = the first wait from now on).
    void during(int index, std::function<void()> action);

    const QList<std::chrono::milliseconds> &waits() const { return m_waits; }

private:
    double m_scale;
    QList<std::chrono::milliseconds> m_waits;
    QMap<int, std::function<void()>> m_actions;
};
