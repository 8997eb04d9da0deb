#pragma once

// A convex quadratic objective with Clp: its barrier, the polish of the barrier's point and, where
// those give no optimum, its simplex from the bounds. Neither Clp method offers a point to poll
// where it spends its time (the barrier's ordering and factorisation, the simplex's pricing loop),
// so each runs as a job of a method worker (method_child.h, qp_jobs.h) that the engine ends at the
// time limit, on an interrupt, past the method's own cap or its memory budget; an abort or a crash
// in it ends only the worker. Every point is checked here, in the engine's process, before it is
// called optimal.

#include <ClpSimplex.hpp>

#include <cstddef>
#include <optional>
#include <string>

#include "column_model.h"
#include "progress.h"
#include "qp_jobs.h"
#include "settings.h"
#include "solvers.h"

namespace xprs_engine {

// What the quadratic methods may use beyond the run's own limits.
struct QpBudget {
  // Resident memory a method's process may add to what it started with.
  std::size_t memoryBytes = std::size_t{1} << 30;
  // Multiply-adds of one factorisation of the barrier, as Clp predicts them before it starts.
  double factorOperations = 2e10;
  // Seconds the simplex from the bounds may take where the run has no time limit, or more.
  double simplexSeconds = 120.0;
  // Seconds the barrier (its ordering, factorisations and the polish) may take, likewise.
  double barrierSeconds = 120.0;
};

QpBudget quadraticBudget();
// Puts budget in the default's place for the runs from now on; none brings the default back.
void replaceQuadraticBudget(std::optional<QpBudget> budget);

// How the quadratic run ended; its point, duals, basis and iterations are left in simplex.
struct QpRun {
  Stop stop = Stop::Normal;
  Found found = Found::None;
  std::optional<std::string> failure;
};

QpRun solveQuadratic(ClpSimplex& simplex, const ColumnModel& model, const Settings& settings,
                     Progress& progress);

}  // namespace xprs_engine
