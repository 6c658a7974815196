#pragma once

#include "courses/LaneLauncher.h"
#include "courses/LaneMessage.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// The lanes as the queue sees them: what it asks is recorded, and the test tells what the
// lanes write and how they end.
class FakeLaneLauncher : public LaneLauncher
{
public:
    struct Start {
        int lane;
        QString student;
        int minutes;
        bool operator==(const Start &) const = default;
    };

    void start(int lane, const QString &student, int minutesPerCourse) override
    {
        if (running.contains(lane))
            ++startsWhileRunning;
        running.insert(lane, student);
        starts.append({lane, student, minutesPerCourse});
    }
    void send(int lane, const LaneMessage &command) override { sent.append({lane, command.kind}); }
    void stop(int lane) override { stops.append(lane); }

    void tell(int lane, const LaneMessage &m) { Q_EMIT message(lane, m); }
    void end(int lane, bool cleanly)
    {
        running.remove(lane);
        Q_EMIT ended(lane, cleanly);
    }
    // The lane's student is over: its ending, then its clean end.
    void finish(int lane, LaneMessage::Result result, const QString &why = QString())
    {
        tell(lane, LaneMessage::ended(running.value(lane), result, why));
        end(lane, true);
    }

    QList<Start> starts;
    QList<QPair<int, LaneMessage::Kind>> sent;
    QList<int> stops;
    QHash<int, QString> running;
    int startsWhileRunning = 0;
};
