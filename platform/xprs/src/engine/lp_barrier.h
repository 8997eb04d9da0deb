#pragma once

// Clp's barrier for a linear objective runs as a job of a method worker (method_child.h): its
// crossover can end the process it runs in ("primal off to infinity" and other assertions on
// small models with free columns). The point it reaches is installed in the caller's model, whose
// verdict the engine then proves as any LP's.

#include <ClpSimplex.hpp>

#include <string>

#include "progress.h"
#include "settings.h"

namespace xprs_engine {

// Runs the barrier, with its crossover, on simplex's model as the clp program would and leaves
// its point, duals, basis, status and iterations in simplex. False, with a warning in the log that
// says what became of the barrier, where its job ended otherwise than by returning a point or by
// the caller's time limit or interrupt (which leave simplex stopped accordingly).
bool solveLpBarrierInWorker(ClpSimplex& simplex, const Settings& settings, Progress& progress);

// How a test makes every LP barrier's job end its process from now on (qp_jobs.h's QpJobLimits
// fault: 1 an abort, 2 a crash, 3 memory running out); 0 ends it.
void planLpBarrierFault(int fault);

}  // namespace xprs_engine
