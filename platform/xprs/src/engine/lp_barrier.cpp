// Clp's barrier for a linear objective as a job of a method worker (lp_barrier.h).

#include "lp_barrier.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "clp_status.h"
#include "method_child.h"
#include "qp_jobs.h"
#include "replaceable.h"

namespace xprs_engine {
namespace {

// Runs Clp's barrier for a linear objective as a job of a method worker and copies the point it
// reaches into the caller's model. solveLpBarrierInWorker encodes the model and the job limits,
// runs the job, and gathers log lines and the decoded point through the receiver's record
// callback. A finished job with a point is installed. A time limit or interrupt leaves the model
// stopped with Clp's status codes, and any other end logs a warning and returns false. The fault
// setting lives in a function-local static: planLpBarrierFault sets it, and each job's limits read
// it.
Replaceable<int>& faultSetting() {
  static Replaceable<int> replaceable;
  return replaceable;
}

// The run's seconds follow Clp's own limit, and the fault is whatever planLpBarrierFault last set.
QpJobLimits jobLimits(const ClpSimplex& simplex, const Settings& settings) {
  QpJobLimits limits = clpLimitsOf(simplex);
  limits.runSeconds = limits.clpSeconds;
  limits.presolve = settings.presolve;
  limits.fault = faultSetting().get();
  return limits;
}

// The barrier's point in simplex, as if Clp had reached it there.
void install(ClpSimplex& simplex, const MethodPoint& point) {
  std::copy(point.x.begin(), point.x.end(), simplex.primalColumnSolution());
  std::copy(point.y.begin(), point.y.end(), simplex.dualRowSolution());
  std::copy(point.reducedCosts.begin(), point.reducedCosts.end(), simplex.dualColumnSolution());
  for (std::size_t j = 0; j < point.colStatus.size(); ++j) {
    simplex.setColumnStatus(static_cast<int>(j),
                            static_cast<ClpSimplex::Status>(point.colStatus[j]));
  }
  for (std::size_t i = 0; i < point.rowStatus.size(); ++i) {
    simplex.setRowStatus(static_cast<int>(i), static_cast<ClpSimplex::Status>(point.rowStatus[i]));
  }
  // Zeroed first because Clp's matrix times adds A x into the array it is given rather than
  // overwriting it.
  double* activity = simplex.primalRowSolution();
  std::fill_n(activity, simplex.numberRows(), 0.0);
  simplex.matrix()->times(point.x.data(), activity);
  simplex.setProblemStatus(point.status);
  simplex.setSecondaryStatus(point.secondaryStatus);
  simplex.setNumberIterations(point.iterations);
  // Last, so that the objective is computed from the x copied in above.
  simplex.computeObjectiveValue();
}

}  // namespace

bool solveLpBarrierInWorker(ClpSimplex& simplex, const Settings& settings, Progress& progress) {
  const auto start = Deadline::Clock::now();
  // A moment past the time limit lets Clp stop on it where it polls and send its point.
  constexpr double kGraceSeconds = 0.25;
  ChildLimits limits;
  // Example: a 10 s limit gives a deadline 10.25 s after start, while a limit of 0 or less passes
  // 0.0.
  limits.deadline =
      Deadline(start, settings.timeLimit > 0 ? settings.timeLimit + kGraceSeconds : 0.0);
  limits.stop = [&progress] { return progress.stopRequested(); };
  limits.tick = [&progress] { progress.checkTime(); };
  std::optional<MethodPoint> reached;
  JobReceiver receiver;
  // Log records carry their level in the first byte, ahead of the text, and printed lines go out
  // at level 'I'. A later point record replaces an earlier one. Every record gets no answer.
  receiver.record = [&](char type, std::string payload) -> std::optional<std::string> {
    if (type == kQpLogRecord && !payload.empty()) {
      progress.message(payload.c_str() + 1, payload[0]);
    } else if (type == kPrintedLine) {
      progress.message(payload.c_str(), 'I');
    } else if (type == kQpPointRecord) {
      reached = decodePoint(payload, simplex.numberColumns(), simplex.numberRows());
    }
    return std::nullopt;
  };
  // An empty 0 by 0 quadratic lets the LP go through the quadratic model's encoding.
  const CoinPackedMatrix noQuadratic(true, 0, 0);
  const std::string input =
      qpJobInput(jobLimits(simplex, settings), encodeQpModel(simplex, noQuadratic));
  const ChildOutcome outcome = runJob(JobKind::LpBarrier, input, limits, receiver);
  // A finished job that sent no point falls through to the warning below.
  if (outcome.end == ChildEnd::Finished && reached) {
    install(simplex, *reached);
    return true;
  }
  // The model keeps its own point here, and only its status and secondary status change.
  if (outcome.end == ChildEnd::TimeLimit || outcome.end == ChildEnd::Interrupted) {
    simplex.setProblemStatus(outcome.end == ChildEnd::TimeLimit ? kClpLimitReached
                                                                : kClpInterrupted);
    simplex.setSecondaryStatus(outcome.end == ChildEnd::TimeLimit ? kClpStoppedOnTime : 0);
    return true;
  }
  const std::string why =
      outcome.end == ChildEnd::Finished ? "ended without a point" : outcome.reason;
  progress.message(
      ("Clp's barrier " + why + "; the dual simplex solves the problem instead.").c_str(), 'W');
  return false;
}

void planLpBarrierFault(int fault) {
  // 0 clears the setting, and any other value stays for every later job.
  faultSetting().replace(fault == 0 ? std::nullopt : std::optional<int>(fault));
}

}  // namespace xprs_engine
