#pragma once

// The engine behind an optimisation that nothing was scripted for: it solves the stored model with
// COIN-OR (Clp for linear and convex quadratic objectives, Cbc for MIP) and describes the outcome
// in the same form as a scripted run, so that one code path stores either. Cbc's search runs as a
// job of the method worker (mip_search.h), so that the caller's process does not carry it.

#include <string>

#include "objects.h"

namespace xprs_engine {

// What happens inside a run reaches the caller's callbacks, pools and enumeration handler through
// the same events a script fires; the engine polls for a stop after each of them.
class RunEvents {
 public:
  virtual ~RunEvents() = default;
  virtual void fire(const xprs_impl::Event& event) = 0;
  // A callback event whose problem reports x as its current solution while the callbacks run.
  virtual void fire(const xprs_impl::Event& event, const std::vector<double>& x) = 0;
  // An interrupt, a check-time answer or the enumeration asked the run to end.
  virtual bool stopRequested() const = 0;
  // The run enumerates solutions: after the best one, the next best ones are wanted too, as long
  // as the enumeration kept the last solution it was offered.
  virtual bool enumerates() const { return false; }
  virtual bool keptLastSolution() const { return true; }
};

struct Outcome {
  xprs_impl::Run run;
  // Why the engine did not solve the model; empty when it did.
  std::string failure;
};

// Solves prob's model; prob must not change while this runs.
Outcome solve(const xo_prob_struct& prob, RunEvents& events);

// The model as MPS (quadratic objective and sets included) and the last basis in MPS basis format;
// fail() when the file cannot be written or there is no basis.
void writeProblemFile(const xo_prob_struct& prob, const std::string& filename);
void writeBasisFile(const xo_prob_struct& prob, const std::string& filename);

}  // namespace xprs_engine
