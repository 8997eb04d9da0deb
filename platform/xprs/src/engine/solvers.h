#pragma once

// One run of Clp or Cbc on a translated model, and what it left.

#include <optional>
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

  bool hasSolution() const { return !x.empty(); }
};

Solved solveLp(const ColumnModel& model, const Settings& settings, Progress& progress);
Solved solveMip(const ColumnModel& model, const Settings& settings, Progress& progress);

}  // namespace xprs_engine
