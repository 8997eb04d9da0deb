// An LP run's verdict stands only with its proof in the model as given; where the proof fails, the
// model is solved again in other ways until one gives a verdict that proves.

#include <ClpEventHandler.hpp>
#include <CoinFinite.hpp>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "lp_run.h"
#include "solvers.h"

namespace xprs_engine {
namespace {

// Clp's statuses of a run.
constexpr int kOptimal = 0;
constexpr int kInfeasible = 1;
constexpr int kUnbounded = 2;
constexpr int kLimitReached = 3;
constexpr int kInterrupted = 5;

bool stopped(const ClpSimplex& simplex) {
  return simplex.status() == kLimitReached || simplex.status() == kInterrupted;
}

// The caller's iteration limit holds for all the runs together; the time limit does by itself,
// as Clp keeps it as the moment the run ends.
class IterationBudget {
 public:
  explicit IterationBudget(ClpSimplex& simplex)
      : simplex_(&simplex),
        limit_(simplex.maximumIterations()),
        used_(simplex.numberIterations()) {}
  IterationBudget(const IterationBudget&) = delete;
  IterationBudget& operator=(const IterationBudget&) = delete;
  ~IterationBudget() { simplex_->setMaximumIterations(limit_); }

  bool spent() const { return used_ >= limit_; }
  int left() const { return limit_ - used_; }
  // Around a run of the engine's simplex, which counts from 0 each time.
  void before() { simplex_->setMaximumIterations(left()); }
  void after() { add(simplex_->numberIterations()); }
  // Another model's run.
  void add(int iterations) {
    used_ += iterations;
    simplex_->setNumberIterations(used_);
  }

 private:
  ClpSimplex* simplex_;
  int limit_;
  int used_;
};

std::optional<std::string> optimumFailure(const ClpSimplex& simplex, const LinearView& view) {
  const double* x = simplex.getColSolution();
  if (auto failure = primalFailure(view, x)) {
    return "it found a point optimal at which " + *failure;
  }
  if (auto failure = dualFailure(view, simplex.getObjCoefficients(), x, simplex.getRowPrice())) {
    return "it found a point optimal whose duals do not prove it: " + *failure;
  }
  return std::nullopt;
}

std::optional<std::string> infeasibilityFailure(const ClpSimplex& simplex, const LinearView& view) {
  const std::unique_ptr<double[]> ray(simplex.infeasibilityRay());
  if (!ray) {
    return std::string("it found the model infeasible without a certificate");
  }
  if (auto failure = farkasFailure(view, ray.get())) {
    return "it found the model infeasible, but " + *failure;
  }
  return std::nullopt;
}

std::optional<std::string> unboundednessFailure(const ClpSimplex& simplex, const LinearView& view) {
  if (auto failure = primalFailure(view, simplex.getColSolution())) {
    return "it found the model unbounded from a point at which " + *failure;
  }
  const std::unique_ptr<double[]> ray(simplex.unboundedRay());
  if (!ray) {
    return std::string("it found the model unbounded without a ray");
  }
  if (auto failure = rayFailure(view, simplex.getObjCoefficients(), ray.get())) {
    return "it found the model unbounded, but " + *failure;
  }
  return std::nullopt;
}

// Why the verdict of the last run is not proved, if it is not.
std::optional<std::string> proofFailure(const ClpSimplex& simplex, const ColumnModel& model) {
  const LinearView view = linearView(simplex, model);
  switch (simplex.status()) {
    case kOptimal:
      return optimumFailure(simplex, view);
    case kInfeasible:
      return infeasibilityFailure(simplex, view);
    case kUnbounded:
      return unboundednessFailure(simplex, view);
    default:
      return std::string("it ended in numerical difficulties without a verdict");
  }
}

struct Way {
  ClpSolve::SolveType method;
  bool scaled;
  bool presolved;

  bool operator==(const Way&) const = default;
};

// Presolve the other way, scaling off, both; then the dual simplex and the primal simplex from the
// bounds without presolve, whose infeasible and unbounded verdicts come with Clp's rays.
std::vector<Way> otherWays(ClpSolve::SolveType method, bool presolve) {
  std::vector<Way> ways;
  for (const Way way :
       {Way{method, true, !presolve}, Way{method, false, presolve}, Way{method, false, !presolve},
        Way{ClpSolve::useDual, true, false}, Way{ClpSolve::usePrimal, true, false}}) {
    if (way != Way{method, true, presolve} &&
        std::find(ways.begin(), ways.end(), way) == ways.end()) {
      ways.push_back(way);
    }
  }
  return ways;
}

void solveFromSlacks(ClpSimplex& simplex, const Way& way, int scaling, IterationBudget& budget) {
  budget.before();
  simplex.scaling(way.scaled ? scaling : 0);
  simplex.allSlackBasis(true);
  ClpSolve options = withoutSignalHandler(clpProgramOptions(way.method, way.presolved));
  simplex.initialSolve(options);
  simplex.scaling(scaling);
  budget.after();
}

// The directions the model allows, each entry within [-1, 1]: a row's activity may not move
// towards a finite bound, nor a column. Its least cost is below 0 exactly where the model has a
// ray; the run takes the caller's limits and interrupt.
std::vector<double> rayProblemLeast(ClpSimplex& simplex, IterationBudget& budget, int& status) {
  const auto recession = [](const double* lower, const double* upper, int count, double step) {
    std::pair<std::vector<double>, std::vector<double>> bounds;
    for (int k = 0; k < count; ++k) {
      bounds.first.push_back(lower[k] > -COIN_DBL_MAX ? 0.0 : -step);
      bounds.second.push_back(upper[k] < COIN_DBL_MAX ? 0.0 : step);
    }
    return bounds;
  };
  const auto cols =
      recession(simplex.getColLower(), simplex.getColUpper(), simplex.numberColumns(), 1.0);
  const auto rows =
      recession(simplex.getRowLower(), simplex.getRowUpper(), simplex.numberRows(), COIN_DBL_MAX);
  ClpSimplex directions;
  directions.setLogLevel(0);
  directions.loadProblem(*simplex.matrix(), cols.first.data(), cols.second.data(),
                         simplex.getObjCoefficients(), rows.first.data(), rows.second.data());
  directions.setMaximumIterations(budget.left());
  handOnTimeLimit(simplex, directions);
  if (ClpEventHandler* events = simplex.eventHandler()) {
    directions.passInEventHandler(events);
  }
  ClpSolve options = withoutSignalHandler(clpProgramOptions(ClpSolve::useDual, false));
  directions.initialSolve(options);
  budget.add(directions.numberIterations());
  status = directions.status();
  if (status != kOptimal || !(directions.objectiveValue() < 0.0)) {
    return {};
  }
  return {directions.getColSolution(), directions.getColSolution() + directions.numberColumns()};
}

// The model without its objective tells feasible from infeasible: the dual simplex from the slack
// basis either reaches a point that satisfies the rows or proves that none does. From a point,
// the problem of directions tells unbounded from bounded, and a bounded model is solved from the
// point's basis. Returns why no verdict proves; the simplex holds the run whose verdict stands.
std::optional<std::string> settleByFeasibility(ClpSimplex& simplex, const ColumnModel& model,
                                               IterationBudget& budget) {
  const int columns = simplex.numberColumns();
  const std::vector<double> cost(simplex.getObjCoefficients(),
                                 simplex.getObjCoefficients() + columns);
  const std::vector<double> none(static_cast<std::size_t>(columns), 0.0);
  simplex.chgObjCoefficients(none.data());
  solveFromSlacks(simplex, Way{ClpSolve::useDual, true, false}, simplex.scalingFlag(), budget);
  simplex.chgObjCoefficients(cost.data());
  if (stopped(simplex)) {
    return std::nullopt;
  }
  if (simplex.status() == kInfeasible) {
    return infeasibilityFailure(simplex, linearView(simplex, model));
  }
  if (simplex.status() != kOptimal) {
    return proofFailure(simplex, model);
  }
  if (auto failure = primalFailure(linearView(simplex, model), simplex.getColSolution())) {
    return "it found a point that satisfies the rows at which " + *failure;
  }
  int status = kOptimal;
  const std::vector<double> ray = rayProblemLeast(simplex, budget, status);
  if (status == kLimitReached || status == kInterrupted) {
    simplex.setProblemStatus(status);
    return std::nullopt;
  }
  if (!ray.empty() && !rayFailure(linearView(simplex, model), cost.data(), ray.data())) {
    // The point the feasibility run found and the direction prove the model unbounded.
    simplex.setProblemStatus(kUnbounded);
    return std::nullopt;
  }
  budget.before();
  simplex.primal(0);
  budget.after();
  return stopped(simplex) ? std::nullopt : proofFailure(simplex, model);
}

std::string verdictText(const std::string& failure) {
  return "The engine could not prove a verdict on the model: " + failure + ".";
}

}  // namespace

std::optional<std::string> proveVerdict(ClpSimplex& simplex, const ColumnModel& model,
                                        ClpSolve::SolveType method, bool presolve) {
  if (stopped(simplex)) {
    return std::nullopt;
  }
  std::optional<std::string> failure = proofFailure(simplex, model);
  if (!failure) {
    return std::nullopt;
  }
  const std::string first = *failure;
  IterationBudget budget(simplex);
  const int scaling = simplex.scalingFlag();
  for (const Way& way : otherWays(method, presolve)) {
    if (budget.spent()) {
      break;
    }
    solveFromSlacks(simplex, way, scaling, budget);
    if (stopped(simplex) || !proofFailure(simplex, model)) {
      return std::nullopt;
    }
  }
  if (!budget.spent()) {
    failure = settleByFeasibility(simplex, model, budget);
    if (!failure || stopped(simplex)) {
      return std::nullopt;
    }
  }
  if (budget.spent()) {
    // The limit ended the search for a proof: the run stops as one that reached it.
    simplex.setProblemStatus(kLimitReached);
    simplex.setSecondaryStatus(0);
    return std::nullopt;
  }
  return verdictText(first);
}

}  // namespace xprs_engine
