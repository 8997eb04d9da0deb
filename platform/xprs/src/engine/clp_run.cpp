// What Clp runs of both kinds share; compiled into the library and into the MIP module, whose
// root LP runs as an LP does.

#include "solvers.h"

#include <CoinTime.hpp>

#include <algorithm>

namespace xprs_engine {

ClpSolve withoutSignalHandler(ClpSolve options) {
  constexpr int kInterruptHandling = 2;
  constexpr int kNone = 1;
  options.setSpecialOption(kInterruptHandling, kNone);
  return options;
}

void applyLimits(ClpSimplex& simplex, const Settings& settings) {
  if (settings.timeLimit > 0) {
    simplex.setMaximumWallSeconds(settings.timeLimit);
  }
  if (settings.iterationLimit > 0) {
    simplex.setMaximumIterations(settings.iterationLimit);
  }
}

void handOnTimeLimit(const ClpSimplex& from, ClpSimplex& to) {
  // Clp keeps the limit as the moment it ends, and takes a new one as seconds from now.
  double end = -1.0;
  from.getDblParam(ClpMaxWallSeconds, end);
  if (end < 0.0) {
    to.setMaximumWallSeconds(-1.0);
    return;
  }
  constexpr double kLeast = 1e-9;  // 0 would read as no limit further on
  to.setMaximumWallSeconds(std::max(end - CoinWallclockTime(), kLeast));
}

Stop stopOf(const ClpSimplex& simplex) {
  constexpr int kStoppedOnTime = 9;  // secondary status of a run that reached its time limit
  switch (simplex.status()) {
    case 3:
      return simplex.secondaryStatus() == kStoppedOnTime ? Stop::TimeLimit : Stop::IterationLimit;
    case 4:
      return Stop::Numerical;
    case 5:
      return Stop::Interrupted;
    default:
      return Stop::Normal;
  }
}

}  // namespace xprs_engine
