// A convex quadratic objective with Clp, each method in a child process (qp_solver.h).

#include "qp_solver.h"

#include <ClpEventHandler.hpp>
#include <CoinMessageHandler.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "method_child.h"
#include "qp_check.h"
#include "qp_polish.h"
#include "qp_verdict.h"
#include "replaceable.h"

namespace xprs_engine {
namespace {

Replaceable<QpBudget>& budgetSetting() {
  static Replaceable<QpBudget> replaceable;
  return replaceable;
}

constexpr char kLogRecord = 'L';
constexpr char kPointRecord = 'P';

// A point a method reached, with Clp's status for it.
struct MethodPoint {
  int status = 0;
  int secondaryStatus = 0;
  int iterations = 0;
  std::vector<double> x, y, reducedCosts;
  std::vector<unsigned char> colStatus, rowStatus;
};

std::string encode(const MethodPoint& point) {
  PayloadWriter out;
  out.put(point.status);
  out.put(point.secondaryStatus);
  out.put(point.iterations);
  out.put(point.x);
  out.put(point.y);
  out.put(point.reducedCosts);
  out.put(point.colStatus);
  out.put(point.rowStatus);
  return out.bytes();
}

std::optional<MethodPoint> decode(const std::string& bytes, const ClpSimplex& simplex) {
  PayloadReader in(bytes);
  MethodPoint point;
  const bool read = in.get(point.status) && in.get(point.secondaryStatus) &&
                    in.get(point.iterations) && in.get(point.x) && in.get(point.y) &&
                    in.get(point.reducedCosts) && in.get(point.colStatus) &&
                    in.get(point.rowStatus);
  const auto ncols = static_cast<std::size_t>(simplex.numberColumns());
  const auto nrows = static_cast<std::size_t>(simplex.numberRows());
  if (!read || point.x.size() != ncols || point.reducedCosts.size() != ncols ||
      point.colStatus.size() != ncols || point.y.size() != nrows ||
      point.rowStatus.size() != nrows) {
    return std::nullopt;
  }
  return point;
}

// Clp's statuses of a point a method reached.
constexpr int kInfeasible = 1;
constexpr int kUnbounded = 2;
constexpr int kLimitReached = 3;
constexpr int kStoppedOnTime = 9;  // secondary status

// What Clp left after a method, in the child. Clp's simplex for a quadratic objective does not
// tell a stop on time from one on iterations: one at the run's deadline is on time.
MethodPoint pointOf(ClpSimplex& simplex, const Deadline& runEnd) {
  const int ncols = simplex.numberColumns();
  const int nrows = simplex.numberRows();
  MethodPoint point;
  point.status = simplex.status();
  point.secondaryStatus = simplex.secondaryStatus();
  if (point.status == kLimitReached && runEnd.passed()) {
    point.secondaryStatus = kStoppedOnTime;
  }
  point.iterations = simplex.numberIterations();
  point.x.assign(simplex.getColSolution(), simplex.getColSolution() + ncols);
  point.y.assign(simplex.getRowPrice(), simplex.getRowPrice() + nrows);
  point.reducedCosts.assign(simplex.getReducedCost(), simplex.getReducedCost() + ncols);
  for (int j = 0; j < ncols; ++j) {
    point.colStatus.push_back(static_cast<unsigned char>(simplex.getColumnStatus(j)));
  }
  for (int i = 0; i < nrows; ++i) {
    point.rowStatus.push_back(static_cast<unsigned char>(simplex.getRowStatus(i)));
  }
  return point;
}

QpData dataOf(const ClpSimplex& simplex, const ColumnModel& model) {
  return {*simplex.matrix(),     model.quadratic,       simplex.getObjCoefficients(),
          simplex.getColLower(), simplex.getColUpper(), simplex.getRowLower(),
          simplex.getRowUpper()};
}

// The polished point with the basis it implies: columns exactly at a bound are at it, the others
// basic; rows with a dual are at the bound its sign says, the others basic.
MethodPoint polishedPoint(const PolishedPoint& polished, const QpData& data) {
  MethodPoint point;
  point.x = polished.point.x;
  point.y = polished.point.y;
  point.reducedCosts = polished.reducedGradient;
  for (std::size_t j = 0; j < point.x.size(); ++j) {
    ClpSimplex::Status status = ClpSimplex::basic;
    if (point.x[j] == data.colLower[j]) {
      status = ClpSimplex::atLowerBound;
    } else if (point.x[j] == data.colUpper[j]) {
      status = ClpSimplex::atUpperBound;
    }
    point.colStatus.push_back(static_cast<unsigned char>(status));
  }
  for (const double dual : point.y) {
    ClpSimplex::Status status = ClpSimplex::basic;
    if (dual > 0.0) {
      status = ClpSimplex::atLowerBound;
    } else if (dual < 0.0) {
      status = ClpSimplex::atUpperBound;
    }
    point.rowStatus.push_back(static_cast<unsigned char>(status));
  }
  return point;
}

// Log lines of Clp in the child, sent to the parent.
class ChildLog : public CoinMessageHandler {
 public:
  explicit ChildLog(ChildWriter& writer) : writer_(&writer) {}
  int print() override {
    std::string text(1, currentMessage().severity());
    text += messageBuffer();
    writer_->record(kLogRecord, text);
    return 0;
  }
  CoinMessageHandler* clone() const override { return new ChildLog(*this); }

 private:
  ChildWriter* writer_;
};

// The child's Clp logs to the parent and hears nothing of the parent's events, whose callbacks
// must not run in the child.
// Clp's time limit, kept as the moment it ends, holds in the child as the parent set it.
void prepareChild(ClpSimplex& simplex, ChildLog& log) {
  // Clp tells the size of the barrier's factorisation only where it logs.
  log.setLogLevel(std::max(1, simplex.logLevel()));
  simplex.passInMessageHandler(&log);
  const ClpEventHandler none;
  simplex.passInEventHandler(&none);
}

void runBarrier(ClpSimplex& simplex) {
  ClpSolve options = withoutSignalHandler(ClpSolve());
  options.setSolveType(ClpSolve::useBarrierNoCross);
  options.setPresolveType(ClpSolve::presolveOff);
  simplex.initialSolve(options);
}

// The point a method reached, then its polish, each sent as it is reached; past the run's time
// limit there is no time for the polish. The polish carries the method's status, for how the
// method ended, and no iterations of its own.
void sendPolished(ClpSimplex& simplex, const ColumnModel& model, const Deadline& runEnd,
                  ChildWriter& writer) {
  const MethodPoint reached = pointOf(simplex, runEnd);
  writer.record(kPointRecord, encode(reached));
  if (reached.status == kInfeasible || reached.status == kUnbounded || runEnd.passed()) {
    return;
  }
  const QpData data = dataOf(simplex, model);
  if (auto polished = polish(data, {reached.x, reached.y})) {
    MethodPoint point = polishedPoint(*polished, data);
    point.status = reached.status;
    point.secondaryStatus = reached.secondaryStatus;
    writer.record(kPointRecord, encode(point));
  }
}

// Clp's barrier, without the crossover, which for a quadratic objective is its simplex.
void barrierInChild(ClpSimplex& simplex, const ColumnModel& model, const Deadline& runEnd,
                    ChildWriter& writer) {
  ChildLog log(writer);
  prepareChild(simplex, log);
  runBarrier(simplex);
  sendPolished(simplex, model, runEnd, writer);
}

// Clp's simplex for a quadratic objective from the bounds, which may stop short of the optimum.
void simplexInChild(ClpSimplex& simplex, const ColumnModel& model, const Deadline& runEnd,
                    ChildWriter& writer) {
  ChildLog log(writer);
  prepareChild(simplex, log);
  simplex.allSlackBasis(true);
  simplex.primal();
  sendPolished(simplex, model, runEnd, writer);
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

// "N elements in sparse Cholesky, flop count F", which Clp prints once it has analysed the
// factorisation and before it computes it: a factorisation beyond the budget is not started.
std::optional<std::string> factorisationOverBudget(const std::string& line,
                                                   const QpBudget& budget) {
  double elements = 0.0;
  double operations = 0.0;
  if (std::sscanf(line.c_str(), "%lf elements in sparse Cholesky, flop count %lf", &elements,
                  &operations) != 2) {
    return std::nullopt;
  }
  const double bytes = elements * static_cast<double>(sizeof(double));
  if (operations <= budget.factorOperations && bytes <= static_cast<double>(budget.memoryBytes)) {
    return std::nullopt;
  }
  char text[160];
  std::snprintf(text, sizeof text,
                "would factorise %.3g entries with %.3g operations, beyond what it is allowed",
                elements, operations);
  return std::string(text);
}

// A method the engine ended, or that ended itself abnormally, is told in the log as it happens.
void tellEnded(Progress& progress, const char* method, const ChildOutcome& outcome) {
  const bool abnormal = outcome.end == ChildEnd::OwnCap || outcome.end == ChildEnd::Refused ||
                        outcome.end == ChildEnd::OutOfMemory || outcome.end == ChildEnd::Crashed;
  if (abnormal) {
    progress.message((std::string(method) + " " + outcome.reason + ".").c_str(), 'W');
  }
}

// One method in a child, its points offered as they arrive and its log passed on; how it ended
// is told where the engine ended it or it failed.
ChildOutcome runMethod(const char* name, const std::function<void(ChildWriter&)>& method,
                       ChildLimits limits, ClpSimplex& simplex, Points& points, Progress& progress,
                       const QpBudget& budget) {
  ChildReceiver receiver;
  receiver.record = [&](char type, std::string payload) -> std::optional<std::string> {
    if (type == kLogRecord && !payload.empty()) {
      progress.message(payload.c_str() + 1, payload[0]);
    } else if (type == kPointRecord) {
      if (auto point = decode(payload, simplex)) {
        points.offer(std::move(*point));
      }
    }
    return std::nullopt;
  };
  receiver.printed = [&](std::string line) {
    progress.message(line.c_str(), 'I');
    return factorisationOverBudget(line, budget);
  };
  limits.stop = [&progress] { return progress.stopRequested(); };
  limits.tick = [&progress] { progress.checkTime(); };
  limits.memoryBytes = budget.memoryBytes;
  ChildOutcome outcome = runInChild(method, limits, receiver);
  tellEnded(progress, name, outcome);
  return outcome;
}

// Why a method gave no optimum, for the reason a run that found none gives.
std::string methodNote(const char* method, const ChildOutcome& outcome, const Points& points) {
  if (outcome.end != ChildEnd::Finished) {
    return std::string(method) + " " + outcome.reason;
  }
  if (points.lastStatus().first == kLimitReached) {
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
  if (status != kLimitReached) {
    return std::nullopt;
  }
  if (secondary == kStoppedOnTime && settings.timeLimit > 0) {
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
  const Found claimed = status == kInfeasible  ? Found::Infeasible
                        : status == kUnbounded ? Found::Unbounded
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

void loadQuadratic(ClpSimplex& simplex, const CoinPackedMatrix& upper) {
  CoinPackedMatrix lower;
  lower.reverseOrderedCopyOf(upper);
  lower.transpose();
  lower.removeGaps();
  simplex.loadQuadraticObjective(lower);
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
  const ChildOutcome barrier = runMethod(
      "Clp's barrier", [&](ChildWriter& writer) { barrierInChild(simplex, model, runEnd, writer); },
      limits, simplex, points, progress, budget);
  if (auto run = settledBy(barrier, points, settings)) {
    return std::move(*run);
  }
  const std::string barrierNote = methodNote("the barrier", barrier, points);
  limits.ownCap = Deadline(Deadline::Clock::now(), budget.simplexSeconds);
  const ChildOutcome fallBack = runMethod(
      "Clp's simplex", [&](ChildWriter& writer) { simplexInChild(simplex, model, runEnd, writer); },
      limits, simplex, points, progress, budget);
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
