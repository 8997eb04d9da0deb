#pragma once

// What the caller handed in for the run: limits, gaps, cutoff, presolve, algorithm, starting basis,
// branching priorities and MIP starts, read from the problem's controls and solve setup.

#include <optional>
#include <vector>

#include "column_model.h"

namespace xprs_engine {

struct Settings {
  double timeLimit = 0.0;  // seconds; 0 for none
  // A MIP search that has a solution stops after this many seconds; 0 for no such limit.
  double solutionTimeLimit = 0.0;
  int nodeLimit = 0;       // 0 for none
  int iterationLimit = 0;  // 0 for none
  double relativeGap = 0.0;
  double absoluteGap = 0.0;
  std::optional<double> cutoff;  // of the minimised objective
  double cutoffIncrement = 0.0;  // a new solution must improve by this much
  double relativeCutoff = 0.0;   // or by this share of the root LP's objective, if more
  bool presolve = true;
  bool cuts = true;   // Cbc's cut generators in a MIP search
  int algorithm = 1;  // 1 automatic, 2 dual, 3 primal, 4 barrier
  bool heuristics = true;
  int checkTimeIntervalMs = 0;
  std::optional<std::vector<int>> basisRows;  // optimiser basis codes
  std::optional<std::vector<int>> basisCols;
  std::vector<int> priorities;  // one per column, empty when none; lower branches first
  std::vector<std::vector<double>> mipStarts;  // one value per column, NaN where not given
};

Settings readSettings(const xo_prob_struct& prob, const ColumnModel& model);

}  // namespace xprs_engine
