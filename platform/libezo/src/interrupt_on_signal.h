#pragma once

#include "ezo/opt/abstract_solver.h"

namespace tovi {

// While it lives, Ctrl+C (SIGINT) asks the solver to stop instead of ending the process, as a
// modelling system does during a solve; the previous handling comes back when the last guard of
// the process ends. The signal handler only writes to a pipe: a watcher thread makes the calls,
// to every solver guarded at that moment.
class InterruptOnSignal {
 public:
  explicit InterruptOnSignal(ezo::opt::AbstractSolver& solver);
  ~InterruptOnSignal();
  InterruptOnSignal(const InterruptOnSignal&) = delete;
  InterruptOnSignal& operator=(const InterruptOnSignal&) = delete;

 private:
  ezo::opt::AbstractSolver& solver_;
};

}  // namespace tovi
