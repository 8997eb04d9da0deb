#pragma once

#include <cstdint>

namespace ezo::opt {

// Outcome of one solve as the solver reports it to the host; the numbers are shared with the
// host-side library and must not change.
enum class SolveStatus : std::int32_t {
  kSolution = 0,           // optimal or feasible solution
  kInfeasible = 1,         // proven infeasible
  kLocallyInfeasible = 2,  // infeasible as far as a local method can tell
  kUnbounded = 3,
  kSolutionLimit = 5,
  kIterationLimit = 6,
  kTimeLimit = 7,
  kNodeLimit = 8,
  kWorkLimit = 9,
  kNumericalError = 11,
  kUnknown = 13,  // any other stop
  kInterrupted = 14,
  kNoSolution = 17,  // the solver ended normally but holds no solution
};

}  // namespace ezo::opt
