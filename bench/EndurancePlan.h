#pragma once

#include "EnduranceFault.h"

#include <QString>

#include <vector>

// The faults of an endurance run in the order they are raised, each once the one before has been
// measured, and the conditions around them.
struct EndurancePlan {
    std::vector<EnduranceFault> faults;
    std::vector<EnduranceCondition> conditions;

    // Every fault the platform and this harness can raise that stops credit, the cheap ones
    // twice, and the boxes of the platform's pages around them.
    static EndurancePlan standard();

    // One more from its command-line form, the minutes of the run's wall time:
    //   action:NAME[@MIN]            an action of the control (expire, stall)
    //   render-kill[@MIN]            the player's render process ended
    //   NAME=SECONDS[@MIN]           for player-hang, player-close, net-refuse, net-reset, net-hold
    //   NAME[=VALUE][@MIN]           any other option, measured from its switch
    //   NAME[=VALUE]@FROM-TO         an option on for a stretch, as a condition
    // False when the form does not fit.
    bool add(const QString &spec);
    // Leaves out the faults and conditions of this name or label.
    void leaveOut(const QString &name);
};
