// What Clp runs of both kinds share; compiled into the library and into the MIP module, whose
// root LP runs as an LP does.

#include "solvers.h"

namespace xprs_engine {

ClpSolve withoutSignalHandler(ClpSolve options) {
  constexpr int kInterruptHandling = 2;
  constexpr int kNone = 1;
  options.setSpecialOption(kInterruptHandling, kNone);
  return options;
}

void applyLimits(ClpSimplex& simplex, const Settings& settings) {
  if (settings.timeLimit > 0) {
    simplex.setMaximumSeconds(settings.timeLimit);
  }
  if (settings.iterationLimit > 0) {
    simplex.setMaximumIterations(settings.iterationLimit);
  }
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
