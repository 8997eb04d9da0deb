#pragma once

#include <string>

#include "ezo/opt/abstract_log.h"
#include "ezo/opt/solve_status.h"

namespace dvn {

// Log name of the optimiser's stop status; "unknown" for a value it does not name.
std::string stopStatusText(int stopStatus);
// Log name of the optimiser's solution status; "unknown" for a value it does not name.
std::string solStatusText(int solStatus);

// Writes the stop-status and the solution-status lines, then one empty line.
void writeStatusLines(ezo::opt::AbstractLog& log, int stopStatus, int solStatus);

// What a solve reports to the host for the optimiser's stop status, solution status and the
// type of optimisation that ran.
ezo::opt::SolveStatus toSolveStatus(int stopStatus, int solStatus, int optimizationType);

}  // namespace dvn
