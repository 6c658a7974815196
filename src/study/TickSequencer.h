#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <optional>

// One tick of the automation at a time. Every page operation and every wait of a tick runs the
// event loop, so without this the keep-alive's, the course run's, the watchdogs' and the queue's
// ticks would start inside each other's waits. Each of them acts through run(): a tick asked for
// while another is under way waits until that one has returned, and then runs from the event loop
// in the order asked for. A kind already waiting is not queued twice: the later request takes
// the earlier's place and work, as a timer that fires twice during a long tick ticks once after it.
//
// What a person does (a button, a dialog) and what must act inside any wait (the dismissal of
// page boxes, the study panel) does not go through here.
class TickSequencer : public QObject
{
    Q_OBJECT
public:
    enum class Tick {
        Save, // the periodic save of the player
        KeepAlive, // chapter advance, progress watch, stall recovery
        CourseRun, // the course run's tick, or a check brought forward
        Reopen, // a course opened again at once (its player closed by the platform)
        PageReload, // a page whose render process ended, loaded again
        NetworkRetry, // the pages a network outage left failed, loaded again
        Queue, // the queue's steps: a student logged out, the next logged in
        Resume, // a kept run or queue taken up after its notice
    };
    Q_ENUM(Tick)

    explicit TickSequencer(QObject *parent = nullptr);

    // Runs work now when no tick is under way or waiting; otherwise after those. True when it ran
    // now (and has returned). slot tells apart two ticks of one kind that must both come (the
    // reloads of the two tab pages).
    bool run(Tick tick, std::function<void()> work, int slot = 0);
    // The same, but never before the caller's event has returned.
    void runSoon(Tick tick, std::function<void()> work, int slot = 0);

    // The tick under way, none between two ticks.
    std::optional<Tick> current() const { return m_current; }
    bool busy() const { return m_current.has_value(); }
    // Whether a tick of this kind is under way or waiting.
    bool underWayOrWaiting(Tick tick) const;
    // Every waiting tick is dropped (the automation is going away).
    void clear() { m_waiting.clear(); }

Q_SIGNALS:
    // A tick waits for the one under way (for tests and the journal's debugging).
    void tickDeferred(TickSequencer::Tick tick, TickSequencer::Tick behind);

private:
    struct Waiting {
        Tick tick;
        int slot;
        std::function<void()> work;
    };
    // Puts the tick among those waiting, in place of one of the same kind and slot.
    void enqueue(Tick tick, int slot, std::function<void()> work);
    void runNow(Tick tick, const std::function<void()> &work);
    void drainSoon();
    void drain();

    std::optional<Tick> m_current;
    std::deque<Waiting> m_waiting;
    bool m_drainQueued = false;
};
