#pragma once

// One run of Clp or Cbc on a translated model, and what it left. Cbc's run is the MIP module's
// entry (mip_module.h).

#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>

#include <optional>
#include <string>
#include <vector>

#include "column_model.h"
#include "progress.h"
#include "settings.h"

namespace xprs_engine {

enum class Stop { Normal, TimeLimit, NodeLimit, IterationLimit, Interrupted, Numerical };
enum class Found { Optimal, Feasible, None, Infeasible, Unbounded };

struct Solved {
  Stop stop = Stop::Normal;
  Found found = Found::None;
  std::vector<double> x;        // one value per column when a solution was found
  std::vector<double> iterate;  // the last point of an LP run, for infeasibility marks
  std::vector<double> duals;    // of the minimised objective; LP runs that reached an optimum
  std::vector<double> redCosts;
  std::vector<int> colBasis;  // optimiser basis codes; LP runs
  std::vector<int> rowBasis;
  std::optional<double> bestBound;  // of the minimised objective
  int nodes = 0;
  int iterations = 0;
  // Why the run ended without a result the engine can stand by: the model counts as not solved.
  std::optional<std::string> failure;

  bool hasSolution() const { return !x.empty(); }
};

// With lastUse the model's matrix, bounds and objective are freed once Clp holds its own copies,
// so that the two do not sit side by side through the solve; the bounds and objective are taken
// back from Clp after the run, the matrix is not read again. Clp's own copy of a matrix that is
// stored's translation is put aside while Clp solves a presolved copy (matrix_aside.h).
Solved solveLp(ColumnModel& model, const xprs_impl::StoredModel& stored, const Settings& settings,
               Progress& progress, bool lastUse);

// What Clp runs of both kinds share. Clp leaves Ctrl+C to the caller, who owns the process's
// signal handling and stops runs through an interrupt; its own handler would also race with runs
// on other threads.
ClpSolve withoutSignalHandler(ClpSolve options);
// The run's time limit counts elapsed seconds, as the engine's own deadline does: Clp's other
// limit counts the process's processor time, which other threads speed up, a loaded machine slows
// down and a long-lived caller has used up.
void applyLimits(ClpSimplex& simplex, const Settings& settings);
// What is left of from's time limit, as to's own; none where from has none.
void handOnTimeLimit(const ClpSimplex& from, ClpSimplex& to);
Stop stopOf(const ClpSimplex& simplex);

}  // namespace xprs_engine
