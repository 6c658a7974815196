#pragma once

#include "FaultMeasurement.h"

#include <vector>

// The endurance run's figures per fault, as Markdown tables to paste: one line per fault (when in
// the run, the seconds from the fault to credit going on again, the minutes the platform's save
// rule lost to it and by what, what the program's journal said), then per fault kind how many
// struck and the median and worst seconds to credit.
namespace FaultReport {

void print(const std::vector<FaultMeasurement> &measurements);

} // namespace FaultReport
