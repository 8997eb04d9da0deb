#pragma once

#include "ezo/opt/solve_status.h"

namespace dvn {

class Data;

// Runs one optimisation of the loaded model as the link options ask: start values, basis,
// branching priorities, pool and enumeration set-up, multistart preset and files before; tuner,
// enumerator or optimiser; then the outcome, a re-solve without presolve, files, infeasibility
// marks and the status lines. What it changes only for the run (the pool attachment, control
// 12417 of a fixed problem) is put back also when a step throws. Throws
// "Requires model to be started first." before start, XpressException for a refused call, and
// ezo::CheckException for a branching priority that is not finite (before anything changed).
ezo::opt::SolveStatus solveModel(Data& data);

// The framework's basis status as the optimiser's: 1 lower, 2 upper, 3 basic, others free.
int basisStatusToXpress(int status);

}  // namespace dvn
