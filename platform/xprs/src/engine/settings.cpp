// Controls and solve setup turned into the engine's settings. Controls the engine has no use for
// keep their values and change nothing.

#include "settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace xprs_engine {
namespace {

// Controls at or beyond this value mean "no limit".
constexpr double kNoLimit = 1e20;
// Priority of the columns the caller gave none, in the middle of the caller's 0 to 1000.
constexpr int kDefaultPriority = 500;

double limitOrNone(double seconds) {
  return seconds > 0 && seconds < kNoLimit ? seconds : 0.0;
}

// The earlier of two limits, where 0 is none.
double earlier(double a, double b) {
  if (a <= 0) {
    return b;
  }
  return b <= 0 ? a : std::min(a, b);
}

int positiveOrNone(int value) {
  return value > 0 && value < std::numeric_limits<int>::max() ? value : 0;
}

std::vector<int> branchingPriorities(const xprs_impl::SolveSetup& setup, int ncols) {
  std::vector<int> priorities;
  for (const auto& directives : setup.directives) {
    if (directives.priorities.empty()) {
      continue;
    }
    priorities.resize(static_cast<std::size_t>(ncols), kDefaultPriority);
    for (std::size_t k = 0; k < directives.cols.size(); ++k) {
      priorities[static_cast<std::size_t>(directives.cols[k])] = directives.priorities[k];
    }
  }
  return priorities;
}

std::vector<std::vector<double>> mipStarts(const xprs_impl::SolveSetup& setup, int ncols) {
  std::vector<std::vector<double>> starts;
  for (const auto& start : setup.mipStarts) {
    std::vector<double> values(static_cast<std::size_t>(ncols),
                               std::numeric_limits<double>::quiet_NaN());
    for (std::size_t k = 0; k < start.values.size(); ++k) {
      const std::size_t col = start.cols.empty() ? k : static_cast<std::size_t>(start.cols[k]);
      values[col] = start.values[k];
    }
    starts.push_back(std::move(values));
  }
  return starts;
}

// The older control stands for both limits: below 0 a limit on the whole run, above 0 a limit on a
// MIP search once it has a solution and on the whole run of an LP, which has none before its end.
void readTimeLimits(const xo_prob_struct& prob, const ColumnModel& model, Settings& settings) {
  const int maxTime = xprs_impl::intControlOf(prob, xprs_impl::kMaxTimeControl);
  const bool mip = model.isMip();
  const double wholeRun = maxTime < 0 || !mip ? std::abs(static_cast<double>(maxTime)) : 0.0;
  settings.timeLimit =
      earlier(limitOrNone(xprs_impl::dblControlOf(prob, XPRS_TIMELIMIT)), wholeRun);
  if (mip) {
    const double withSolution = maxTime > 0 ? maxTime : 0.0;
    settings.solutionTimeLimit = earlier(
        limitOrNone(xprs_impl::dblControlOf(prob, xprs_impl::kSolTimeLimitControl)), withSolution);
  }
}

}  // namespace

Settings readSettings(const xo_prob_struct& prob, const ColumnModel& model) {
  using xprs_impl::dblControlOf;
  using xprs_impl::intControlOf;
  Settings settings;
  readTimeLimits(prob, model, settings);
  settings.nodeLimit = positiveOrNone(intControlOf(prob, XPRS_MAXNODE));
  settings.iterationLimit = positiveOrNone(intControlOf(prob, XPRS_LPITERLIMIT));
  settings.relativeGap = std::max(0.0, dblControlOf(prob, XPRS_MIPRELSTOP));
  settings.absoluteGap = std::max(0.0, dblControlOf(prob, XPRS_MIPABSSTOP));
  // The absolute cutoff counts only once it was set; its default would cut every solution off.
  if (auto it = prob.dblControls.find(XPRS_MIPABSCUTOFF); it != prob.dblControls.end()) {
    if (std::abs(it->second) < kNoLimit) {
      settings.cutoff = model.sense * it->second - model.constant;
    }
  }
  settings.cutoffIncrement = -dblControlOf(prob, XPRS_MIPADDCUTOFF);
  settings.relativeCutoff = std::max(0.0, dblControlOf(prob, XPRS_MIPRELCUTOFF));
  settings.presolve = intControlOf(prob, XPRS_PRESOLVE) != 0;
  settings.algorithm = intControlOf(prob, XPRS_DEFAULTALG);
  settings.heuristics = intControlOf(prob, XPRS_HEUREMPHASIS) != 0;
  settings.checkTimeIntervalMs = std::max(0, intControlOf(prob, XPRS_CHECKTIMEINTERVAL));
  settings.basisRows = prob.setup.basisRows;
  settings.basisCols = prob.setup.basisCols;
  settings.priorities = branchingPriorities(prob.setup, model.ncols);
  settings.mipStarts = mipStarts(prob.setup, model.ncols);
  return settings;
}

}  // namespace xprs_engine
