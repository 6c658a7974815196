#pragma once

#include <QString>

// One fault the endurance run raises and measures: what it asks of the platform, and from which
// moment the time to credit is counted.
struct EnduranceFault {
    enum class Kind {
        Action, // the control's action=NAME, at once (expire, stall)
        // An option that strikes the next player to open, `value` seconds after it opened
        // (player-hang, player-close): measured from that moment.
        PlayerFault,
        // A network fault for `value` real seconds (net-refuse, net-reset, net-hold): measured from
        // the network's return, the lost minutes from its start.
        Outage,
        RenderKill, // this harness ends the player's render process (SIGKILL)
        Option, // any other option NAME=VALUE, measured from the moment it is switched
    };

    Kind kind = Kind::Option;
    QString name;
    QString value;
    double notBeforeMinutes = 0; // of the run's wall time: raised no earlier

    double seconds() const { return value.toDouble(); }

    // What the tables call it: faults of one label are summed up together.
    QString label() const
    {
        switch (kind) {
        case Kind::Action:
            return QStringLiteral("action:") + name;
        case Kind::Outage:
        case Kind::PlayerFault:
            return name + QLatin1Char(' ') + value + QStringLiteral(" s");
        case Kind::RenderKill:
            return name;
        case Kind::Option:
            break;
        }
        return value.isEmpty() ? name : name + QLatin1Char('=') + value;
    }
};

// A platform option switched on for a stretch of the run (boxes on save, questions on close and so
// on): the weather the faults are measured in, not measured itself.
struct EnduranceCondition {
    QString name;
    QString value;
    QString off;
    double fromMinutes = 0;
    double toMinutes = -1; // negative: to the end of the run
    bool on = false;
    bool done = false;
};
