#pragma once

#include "ezo/opt/abstract_solver.h"
#include "kel_rec.h"
#include "loaded_model.h"

namespace tovi {

// Reads what the solver offers after a solve through its result domains and generic attributes
// into model.results: the solution status, and, when a solution is available, the objective
// value, the primal values and whatever of reduced costs, duals and basis statuses there is.
void readResults(ezo::opt::AbstractSolver& solver, const LoadedModel& loaded, kelRec& model);

}  // namespace tovi
