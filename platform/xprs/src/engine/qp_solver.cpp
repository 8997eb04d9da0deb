// A convex quadratic objective with Clp, each method as a job of a method worker (qp_solver.h).

#include "qp_solver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "clp_status.h"
#include "factor_size.h"
#include "method_child.h"
#include "qp_check.h"
#include "qp_jobs.h"
#include "qp_verdict.h"
#include "replaceable.h"

namespace xprs_engine {
namespace {

Replaceable<QpBudget>& budgetSetting() {
  static Replaceable<QpBudget> replaceable;
  return replaceable;
}

QpData dataOf(const ClpSimplex& simplex, const ColumnModel& model) {
  return qpDataOf(simplex, model.quadratic);
}

// Whether x lies within the bounds of the columns and rows, relative to the bounds' size.
bool withinBounds(const QpData& data, const std::vector<double>& x) {
  constexpr double kTolerance = 1e-6;
  const auto within = [](double value, double lower, double upper) {
    return value >= lower - kTolerance * std::max(1.0, std::abs(lower)) &&
           value <= upper + kTolerance * std::max(1.0, std::abs(upper));
  };
  std::vector<double> activity(static_cast<std::size_t>(data.matrix.getNumRows()), 0.0);
  data.matrix.times(x.data(), activity.data());
  for (std::size_t j = 0; j < x.size(); ++j) {
    if (!within(x[j], data.colLower[j], data.colUpper[j])) {
      return false;
    }
  }
  for (std::size_t i = 0; i < activity.size(); ++i) {
    if (!within(activity[i], data.rowLower[i], data.rowUpper[i])) {
      return false;
    }
  }
  return true;
}

double objectiveAt(const QpData& data, const std::vector<double>& x) {
  double value = 0.0;
  for (std::size_t j = 0; j < x.size(); ++j) {
    value += data.objective[j] * x[j];
  }
  const CoinPackedMatrix& q = data.quadratic;
  for (int j = 0; j < q.getNumCols(); ++j) {
    for (CoinBigIndex k = q.getVectorStarts()[j];
         k < q.getVectorStarts()[j] + q.getVectorLengths()[j]; ++k) {
      const auto i = static_cast<std::size_t>(q.getIndices()[k]);
      const double term = q.getElements()[k] * x[i] * x[static_cast<std::size_t>(j)];
      value += i == static_cast<std::size_t>(j) ? 0.5 * term : term;
    }
  }
  return value;
}

// The points the methods reached, judged in the engine's process: the last that passes the check
// is the optimum (the polish refines the barrier's); of the others the feasible point with the
// least objective is the best.
class Points {
 public:
  Points(ClpSimplex& simplex, const ColumnModel& model)
      : simplex_(simplex), data_(dataOf(simplex, model)) {}

  // Takes a point from a method.
  void offer(MethodPoint point) {
    iterations_ += point.iterations;
    last_ = {point.status, point.secondaryStatus};
    // A later point of the same method refines an earlier one: the polish follows the barrier.
    failure_ = qpOptimalityFailure(data_, point.x.data(), point.y.data());
    if (!failure_) {
      optimal_ = std::move(point);
      return;
    }
    if (withinBounds(data_, point.x)) {
      const double objective = objectiveAt(data_, point.x);
      if (!best_ || objective < bestObjective_) {
        bestObjective_ = objective;
        bestFailure_ = failure_;
        best_ = std::move(point);
      }
    }
  }

  bool optimal() const { return optimal_.has_value(); }
  // The methods' iterations so far.
  int iterations() const { return iterations_; }
  // Clp's status and secondary status of the last point a method sent.
  std::pair<int, int> lastStatus() const { return last_; }
  bool hasFeasible() const { return best_.has_value(); }
  // Why the best feasible point, or else the last point, is not optimal.
  const std::optional<std::string>& bestFailure() const { return best_ ? bestFailure_ : failure_; }

  // Leaves the optimum, or else the best feasible point, in simplex for the run's outcome.
  void install() {
    MethodPoint* point = optimal_ ? &*optimal_ : best_ ? &*best_ : nullptr;
    simplex_.setNumberIterations(iterations_);
    if (point == nullptr) {
      return;
    }
    std::copy(point->x.begin(), point->x.end(), simplex_.primalColumnSolution());
    std::copy(point->y.begin(), point->y.end(), simplex_.dualRowSolution());
    std::copy(point->reducedCosts.begin(), point->reducedCosts.end(),
              simplex_.dualColumnSolution());
    for (std::size_t j = 0; j < point->colStatus.size(); ++j) {
      simplex_.setColumnStatus(static_cast<int>(j),
                               static_cast<ClpSimplex::Status>(point->colStatus[j]));
    }
    for (std::size_t i = 0; i < point->rowStatus.size(); ++i) {
      simplex_.setRowStatus(static_cast<int>(i),
                            static_cast<ClpSimplex::Status>(point->rowStatus[i]));
    }
  }

 private:
  ClpSimplex& simplex_;
  QpData data_;
  int iterations_ = 0;
  std::pair<int, int> last_{-1, 0};
  std::optional<MethodPoint> optimal_;
  std::optional<MethodPoint> best_;
  double bestObjective_ = 0.0;
  std::optional<std::string> failure_;
  std::optional<std::string> bestFailure_;
};

std::optional<std::string> overBudget(double entries, double operations, bool complete,
                                      const QpBudget& budget) {
  const double bytes = entries * static_cast<double>(sizeof(double));
  if (complete && operations <= budget.factorOperations &&
      bytes <= static_cast<double>(budget.memoryBytes)) {
    return std::nullopt;
  }
  char text[160];
  if (entries < 0.0) {
    return std::string(
        "would factorise more entries than Clp can count, beyond what it is allowed");
  }
  if (complete) {
    std::snprintf(text, sizeof text,
                  "would factorise %.3g entries with %.3g operations, beyond what it is allowed",
                  entries, operations);
  } else {
    std::snprintf(text, sizeof text,
                  "would factorise more than %.3g entries, beyond what it is allowed", entries);
  }
  return std::string(text);
}

// The barrier's own record of its factorisation's size, predicted before Clp orders the system:
// a factorisation beyond the budget is not started.
std::optional<std::string> factorisationOverBudget(const std::string& payload,
                                                   const QpBudget& budget) {
  FactorSize size;
  PayloadReader in(payload);
  if (!in.get(size)) {
    return std::nullopt;
  }
  return overBudget(size.entries, size.operations, size.complete, budget);
}

// "N elements in sparse Cholesky, flop count F", which Clp prints in the worker once it has
// ordered the system and before it factorises: a second guard, where Clp's own ordering came out
// larger than the prediction. Clp counts the entries in an int, which overflows negative.
std::optional<std::string> printedFactorisationOverBudget(const std::string& line,
                                                          const QpBudget& budget) {
  double elements = 0.0;
  double operations = 0.0;
  if (std::sscanf(line.c_str(), "%lf elements in sparse Cholesky, flop count %lf", &elements,
                  &operations) != 2) {
    return std::nullopt;
  }
  return overBudget(elements, operations, elements >= 0.0, budget);
}

// A method the engine ended, or that ended itself abnormally, is told in the log as it happens.
void tellEnded(Progress& progress, const char* method, const ChildOutcome& outcome) {
  const bool abnormal = outcome.end == ChildEnd::OwnCap || outcome.end == ChildEnd::Refused ||
                        outcome.end == ChildEnd::OutOfMemory || outcome.end == ChildEnd::Crashed;
  if (abnormal) {
    progress.message((std::string(method) + " " + outcome.reason + ".").c_str(), 'W');
  }
}

// One method as a job of a worker, its points offered as they arrive and its log passed on; how
// it ended is told where the engine ended it or it failed.
ChildOutcome runMethod(const char* name, JobKind kind, const std::string& input, ChildLimits limits,
                       ClpSimplex& simplex, Points& points, Progress& progress,
                       const QpBudget& budget) {
  JobReceiver receiver;
  receiver.record = [&](char type, std::string payload) -> std::optional<std::string> {
    switch (type) {
      case kQpLogRecord:
        if (!payload.empty()) {
          progress.message(payload.c_str() + 1, payload[0]);
        }
        break;
      case kQpPointRecord:
        if (auto point = decodePoint(payload, simplex.numberColumns(), simplex.numberRows())) {
          points.offer(std::move(*point));
        }
        break;
      case kQpFactorRecord:
        return factorisationOverBudget(payload, budget);
      case kPrintedLine:
        progress.message(payload.c_str(), 'I');
        return printedFactorisationOverBudget(payload, budget);
      default:
        break;
    }
    return std::nullopt;
  };
  // The barrier waits for the engine to have judged its factor's size.
  receiver.answer = [](char, std::string) { return std::string(); };
  limits.stop = [&progress] { return progress.stopRequested(); };
  limits.tick = [&progress] { progress.checkTime(); };
  limits.memoryBytes = budget.memoryBytes;
  ChildOutcome outcome = runJob(kind, input, limits, receiver);
  tellEnded(progress, name, outcome);
  return outcome;
}

// The limits a method's job runs within: Clp's own as the run set them, and the rest of the run's.
QpJobLimits jobLimits(const ClpSimplex& simplex, const Deadline& runEnd, const QpBudget& budget) {
  QpJobLimits limits = clpLimitsOf(simplex);
  limits.runSeconds = runEnd.secondsLeftOf(0.0);
  // The count stops a little past the largest factor the budget allows.
  limits.mostFactorEntries =
      2.0 * static_cast<double>(budget.memoryBytes) / static_cast<double>(sizeof(double));
  return limits;
}

// Why a method gave no optimum, for the reason a run that found none gives.
std::string methodNote(const char* method, const ChildOutcome& outcome, const Points& points) {
  if (outcome.end != ChildEnd::Finished) {
    return std::string(method) + " " + outcome.reason;
  }
  if (points.lastStatus().first == kClpLimitReached) {
    return std::string(method) + " stopped at its own iteration limit";
  }
  return std::string(method) + " ended without an optimum";
}

// A stop the user asked for, by a limit or an interrupt, from how a method ended.
std::optional<Stop> userStop(const ChildOutcome& outcome, const Points& points,
                             const Settings& settings) {
  switch (outcome.end) {
    case ChildEnd::TimeLimit:
      return Stop::TimeLimit;
    case ChildEnd::Interrupted:
      return Stop::Interrupted;
    case ChildEnd::Finished:
      break;
    default:
      return std::nullopt;
  }
  const auto [status, secondary] = points.lastStatus();
  if (status != kClpLimitReached) {
    return std::nullopt;
  }
  if (secondary == kClpStoppedOnTime && settings.timeLimit > 0) {
    return Stop::TimeLimit;
  }
  // A method also stops at a cap of its own (the barrier's 200 iterations), which is not the
  // caller's limit.
  if (settings.iterationLimit > 0 && points.iterations() >= settings.iterationLimit) {
    return Stop::IterationLimit;
  }
  return std::nullopt;
}

// The run's end where a method settled it: an optimum, or a stop the caller asked for, at the best
// feasible point.
std::optional<QpRun> settledBy(const ChildOutcome& outcome, Points& points,
                               const Settings& settings) {
  if (points.optimal()) {
    points.install();
    return QpRun{Stop::Normal, Found::Optimal, std::nullopt};
  }
  if (auto stop = userStop(outcome, points, settings)) {
    points.install();
    return QpRun{*stop, points.hasFeasible() ? Found::Feasible : Found::None, std::nullopt};
  }
  return std::nullopt;
}

// Where the methods reach no optimum, the model may be infeasible or unbounded, as Clp's simplex
// may have found it: a verdict stands only where the engine proves it (qp_verdict.h). Where none
// proves, why Clp's verdict does not is left in unproved.
std::optional<QpRun> provenBy(Points& points, ClpSimplex& simplex, const ColumnModel& model,
                              std::optional<std::string>& unproved) {
  const int status = points.lastStatus().first;
  const Found claimed = status == kClpInfeasible  ? Found::Infeasible
                        : status == kClpUnbounded ? Found::Unbounded
                                                  : Found::None;
  QpVerdict verdict = proveQpVerdict(simplex, model, claimed);
  if (verdict.found == Found::None && verdict.stop == Stop::Normal) {
    unproved = std::move(verdict.failure);
    return std::nullopt;
  }
  points.install();
  std::copy(verdict.point.begin(), verdict.point.end(), simplex.primalColumnSolution());
  // A limit or an interrupt that ended the search for a proof reports the best feasible point.
  const Found found = verdict.found != Found::None ? verdict.found
                      : points.hasFeasible()       ? Found::Feasible
                                                   : Found::None;
  return QpRun{verdict.stop, found, std::nullopt};
}

}  // namespace

QpBudget quadraticBudget() {
  return budgetSetting().get();
}

void replaceQuadraticBudget(std::optional<QpBudget> replaced) {
  budgetSetting().replace(std::move(replaced));
}

// The barrier solves and the polish cleans its point up; where neither point passes the check,
// Clp's simplex solves from the bounds (a reduced-gradient method that may stop short of the
// optimum, loop, and take minutes where thousands of columns end inside their bounds), and its
// point is checked in turn. A stop the user asked for ends the run at the best feasible point;
// a method's own limit passes to the next method.
QpRun solveQuadratic(ClpSimplex& simplex, const ColumnModel& model, const Settings& settings,
                     Progress& progress) {
  const QpBudget budget = quadraticBudget();
  const auto start = Deadline::Clock::now();
  // A moment past the time limit lets Clp stop on it where it polls and send its point.
  constexpr double kGraceSeconds = 0.25;
  const Deadline runEnd(start, settings.timeLimit);
  ChildLimits limits;
  limits.deadline =
      Deadline(start, settings.timeLimit > 0 ? settings.timeLimit + kGraceSeconds : 0.0);
  Points points(simplex, model);
  const std::string modelBytes = encodeQpModel(simplex, model.quadratic);
  limits.ownCap = Deadline(start, budget.barrierSeconds);
  const ChildOutcome barrier = runMethod("Clp's barrier", JobKind::QpBarrier,
                                         qpJobInput(jobLimits(simplex, runEnd, budget), modelBytes),
                                         limits, simplex, points, progress, budget);
  if (auto run = settledBy(barrier, points, settings)) {
    return std::move(*run);
  }
  const std::string barrierNote = methodNote("the barrier", barrier, points);
  limits.ownCap = Deadline(Deadline::Clock::now(), budget.simplexSeconds);
  const ChildOutcome fallBack =
      runMethod("Clp's simplex", JobKind::QpSimplex,
                qpJobInput(jobLimits(simplex, runEnd, budget), modelBytes), limits, simplex, points,
                progress, budget);
  if (auto run = settledBy(fallBack, points, settings)) {
    return std::move(*run);
  }
  std::optional<std::string> unproved;
  if (auto run = provenBy(points, simplex, model, unproved)) {
    return std::move(*run);
  }
  std::string failure =
      "The engine could not solve the quadratic objective to optimality: " + barrierNote + "; " +
      (unproved ? *unproved : methodNote("the simplex", fallBack, points));
  if (const auto& why = points.bestFailure()) {
    failure += (points.hasFeasible() ? "; at the best point its methods found, "
                                     : "; at the last point its methods reached, ") +
               *why;
  }
  points.install();
  return {Stop::Normal, Found::None, failure + "."};
}

}  // namespace xprs_engine
