// An LP run's verdict stands only with its proof in the model as given; where the proof fails, the
// model is solved again in other ways until one gives a verdict that proves.

#include <ClpEventHandler.hpp>
#include <CoinFinite.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "clp_status.h"
#include "lp_run.h"
#include "solvers.h"

namespace xprs_engine {
namespace {

bool stopped(const ClpSimplex& simplex) {
  return simplex.status() == kClpLimitReached || simplex.status() == kClpInterrupted;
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
  // Around a run of the engine's simplex, counted from 0.
  void before() {
    simplex_->setMaximumIterations(left());
    simplex_->setNumberIterations(0);
  }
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
    case kClpOptimal:
      return optimumFailure(simplex, view);
    case kClpInfeasible:
      return infeasibilityFailure(simplex, view);
    case kClpUnbounded:
      return unboundednessFailure(simplex, view);
    default:
      return std::string("it ended in numerical difficulties without a verdict");
  }
}

struct Way {
  ClpSolve::SolveType method;
  bool scaled;
  bool presolved;
  bool costsToOne = false;
  bool tight = false;  // Clp's primal and dual tolerances a hundredth of their defaults

  bool operator==(const Way&) const = default;
};

// Clp's tolerances are absolute: a way meant for small terms takes a hundredth of them.
constexpr double kTighter = 0.01;

// Clp's dual tolerance is absolute: costs far from 1 are solved as given only roughly.
constexpr double kFarBelowOne = 1e-2;
constexpr double kFarAboveOne = 1e2;

double largestCost(const ClpSimplex& simplex) {
  const double* cost = simplex.getObjCoefficients();
  double largest = 0.0;
  for (int j = 0; j < simplex.numberColumns(); ++j) {
    largest = std::max(largest, std::abs(cost[j]));
  }
  return largest;
}

// The costs brought to a largest of 1 where they are far from it; presolve the other way, scaling
// off, both; then the dual simplex and the primal simplex from the bounds without presolve, whose
// infeasible and unbounded verdicts come with Clp's rays; then the dual simplex with tolerances
// tight enough for rows whose terms are small (Clp's are absolute).
std::vector<Way> otherWays(const ClpSimplex& simplex, ClpSolve::SolveType first, bool presolve) {
  // A barrier run whose verdict did not prove is followed by the simplex, which leaves a basis.
  const ClpSolve::SolveType method = first == ClpSolve::useBarrier ? ClpSolve::automatic : first;
  std::vector<Way> ways;
  const double largest = largestCost(simplex);
  if (largest > 0.0 && (largest < kFarBelowOne || largest > kFarAboveOne)) {
    ways.push_back(Way{method, true, presolve, true});
  }
  for (const Way way :
       {Way{method, true, presolve}, Way{method, true, !presolve}, Way{method, false, presolve},
        Way{method, false, !presolve}, Way{ClpSolve::useDual, true, false},
        Way{ClpSolve::usePrimal, true, false}, Way{ClpSolve::useDual, true, false, false, true}}) {
    if (way != Way{first, true, presolve} &&
        std::find(ways.begin(), ways.end(), way) == ways.end()) {
      ways.push_back(way);
    }
  }
  return ways;
}

// Solves with the costs divided by their largest; the duals and the objective are then those of
// the costs as given.
void solveWithCostsToOne(ClpSimplex& simplex, ClpSolve& options) {
  const int columns = simplex.numberColumns();
  const double largest = largestCost(simplex);
  const std::vector<double> cost(simplex.getObjCoefficients(),
                                 simplex.getObjCoefficients() + columns);
  std::vector<double> scaled(cost);
  for (double& value : scaled) {
    value /= largest;
  }
  simplex.chgObjCoefficients(scaled.data());
  simplex.initialSolve(options);
  simplex.chgObjCoefficients(cost.data());
  for (double* prices : {simplex.dualRowSolution(), simplex.dualColumnSolution()}) {
    const int count = prices == simplex.dualRowSolution() ? simplex.numberRows() : columns;
    for (int k = 0; k < count; ++k) {
      prices[k] *= largest;
    }
  }
  simplex.computeObjectiveValue();
}

void solveFromSlacks(ClpSimplex& simplex, const Way& way, int scaling, IterationBudget& budget) {
  budget.before();
  simplex.scaling(way.scaled ? scaling : 0);
  simplex.allSlackBasis(true);
  ClpSolve options = withoutSignalHandler(clpProgramOptions(way.method, way.presolved));
  const double primalTolerance = simplex.primalTolerance();
  const double dualTolerance = simplex.dualTolerance();
  if (way.tight) {
    simplex.setPrimalTolerance(primalTolerance * kTighter);
    simplex.setDualTolerance(dualTolerance * kTighter);
  }
  if (way.costsToOne) {
    solveWithCostsToOne(simplex, options);
  } else {
    simplex.initialSolve(options);
  }
  simplex.setPrimalTolerance(primalTolerance);
  simplex.setDualTolerance(dualTolerance);
  simplex.scaling(scaling);
  budget.after();
}

// A model of the engine's own, solved by the dual simplex without presolve within what is left of
// the caller's limits, and stopped by an interrupt.
void solveBeside(ClpSimplex& simplex, ClpSimplex& beside, IterationBudget& budget) {
  beside.setLogLevel(0);
  beside.setMaximumIterations(budget.left());
  handOnTimeLimit(simplex, beside);
  if (ClpEventHandler* events = simplex.eventHandler()) {
    beside.passInEventHandler(events);
  }
  ClpSolve options = withoutSignalHandler(clpProgramOptions(ClpSolve::useDual, false));
  beside.initialSolve(options);
  budget.add(beside.numberIterations());
}

// The largest magnitude of a coefficient in each row of a matrix held by columns; 1 for a row
// without entries.
std::vector<double> largestInRows(const CoinPackedMatrix& matrix) {
  std::vector<double> largest(static_cast<std::size_t>(matrix.getNumRows()), 0.0);
  for (int j = 0; j < matrix.getNumCols(); ++j) {
    const CoinBigIndex start = matrix.getVectorStarts()[j];
    for (CoinBigIndex k = start; k < start + matrix.getVectorLengths()[j]; ++k) {
      double& row = largest[static_cast<std::size_t>(matrix.getIndices()[k])];
      row = std::max(row, std::abs(matrix.getElements()[k]));
    }
  }
  for (double& row : largest) {
    row = row > 0.0 ? row : 1.0;
  }
  return largest;
}

void scaleRows(CoinPackedMatrix& matrix, const std::vector<double>& divisors) {
  double* elements = matrix.getMutableElements();
  for (int j = 0; j < matrix.getNumCols(); ++j) {
    const CoinBigIndex start = matrix.getVectorStarts()[j];
    for (CoinBigIndex k = start; k < start + matrix.getVectorLengths()[j]; ++k) {
      elements[k] /= divisors[static_cast<std::size_t>(matrix.getIndices()[k])];
    }
  }
}

// What the rows made elastic give: multipliers that prove the model infeasible, or a point.
struct Elastic {
  int status = kClpOptimal;            // of the run
  std::optional<std::string> failure;  // of the multipliers as a proof
  std::vector<double> point;           // the columns' values
};

// The rows made elastic: each may leave its bounds at a cost of 1 a unit. Where the model is
// infeasible the least cost is above 0, and the row duals of that optimum are Farkas multipliers,
// whatever ray the simplex left; where it is 0, the columns' values satisfy the rows.
Elastic solveElastic(ClpSimplex& simplex, const ColumnModel& model, IterationBudget& budget) {
  const int columns = simplex.numberColumns();
  const int rows = simplex.numberRows();
  CoinPackedMatrix matrix(*simplex.matrix());
  std::vector<CoinBigIndex> starts;
  std::vector<int> indices;
  std::vector<double> values;
  for (int i = 0; i < rows; ++i) {
    for (const double sign : {1.0, -1.0}) {
      starts.push_back(static_cast<CoinBigIndex>(indices.size()));
      indices.push_back(i);
      values.push_back(sign);
    }
  }
  starts.push_back(static_cast<CoinBigIndex>(indices.size()));
  // Each row divided by its largest coefficient: an infeasibility small against Clp's absolute
  // tolerances in a row of small coefficients is not small against its terms.
  const std::vector<double> rowScale = largestInRows(matrix);
  scaleRows(matrix, rowScale);
  matrix.appendCols(2 * rows, starts.data(), indices.data(), values.data());
  std::vector<double> rowLower(simplex.getRowLower(), simplex.getRowLower() + rows);
  std::vector<double> rowUpper(simplex.getRowUpper(), simplex.getRowUpper() + rows);
  for (int i = 0; i < rows; ++i) {
    for (double* bound :
         {&rowLower[static_cast<std::size_t>(i)], &rowUpper[static_cast<std::size_t>(i)]}) {
      if (std::abs(*bound) < COIN_DBL_MAX) {
        *bound /= rowScale[static_cast<std::size_t>(i)];
      }
    }
  }
  std::vector<double> lower(simplex.getColLower(), simplex.getColLower() + columns);
  std::vector<double> upper(simplex.getColUpper(), simplex.getColUpper() + columns);
  std::vector<double> cost(static_cast<std::size_t>(columns), 0.0);
  lower.resize(lower.size() + 2 * static_cast<std::size_t>(rows), 0.0);
  upper.resize(lower.size(), COIN_DBL_MAX);
  cost.resize(lower.size(), 1.0);
  ClpSimplex elastic;
  elastic.loadProblem(matrix, lower.data(), upper.data(), cost.data(), rowLower.data(),
                      rowUpper.data());
  // The least cost is of the size of the rows' terms, which may be small.
  elastic.setPrimalTolerance(simplex.primalTolerance() * kTighter);
  elastic.setDualTolerance(simplex.dualTolerance() * kTighter);
  solveBeside(simplex, elastic, budget);
  Elastic found;
  found.status = elastic.status();
  if (found.status != kClpOptimal) {
    found.failure = "the rows made elastic were not solved";
    return found;
  }
  // Multipliers of the rows as given.
  std::vector<double> multipliers(elastic.getRowPrice(), elastic.getRowPrice() + rows);
  for (int i = 0; i < rows; ++i) {
    multipliers[static_cast<std::size_t>(i)] /= rowScale[static_cast<std::size_t>(i)];
  }
  found.failure = farkasFailure(linearView(simplex, model), multipliers.data());
  found.point.assign(elastic.getColSolution(), elastic.getColSolution() + columns);
  return found;
}

// The directions the model allows, each entry within [-1, 1]: a row's activity may not move
// towards a finite bound, nor a column. Its least cost is below 0 exactly where the model has a
// ray; the run takes the caller's limits and interrupt.
std::vector<double> rayProblemLeast(ClpSimplex& simplex, IterationBudget& budget, int& status) {
  const auto cols =
      recessionBounds(simplex.getColLower(), simplex.getColUpper(), simplex.numberColumns(), 1.0);
  const auto rows = recessionBounds(simplex.getRowLower(), simplex.getRowUpper(),
                                    simplex.numberRows(), COIN_DBL_MAX);
  ClpSimplex directions;
  directions.loadProblem(*simplex.matrix(), cols.first.data(), cols.second.data(),
                         simplex.getObjCoefficients(), rows.first.data(), rows.second.data());
  solveBeside(simplex, directions, budget);
  status = directions.status();
  if (status != kClpOptimal || !(directions.objectiveValue() < 0.0)) {
    return {};
  }
  return {directions.getColSolution(), directions.getColSolution() + directions.numberColumns()};
}

// From a point that satisfies the rows, the problem of directions tells unbounded (the point and
// the direction prove it) from bounded; a bounded model is solved by the primal simplex from the
// basis the point's run left, or from the point itself.
std::optional<std::string> settleFromPoint(ClpSimplex& simplex, const ColumnModel& model,
                                           IterationBudget& budget, bool basisOfPoint) {
  int status = kClpOptimal;
  const std::vector<double> ray = rayProblemLeast(simplex, budget, status);
  if (status == kClpLimitReached || status == kClpInterrupted) {
    simplex.setProblemStatus(status);
    return std::nullopt;
  }
  if (!ray.empty() &&
      !rayFailure(linearView(simplex, model), simplex.getObjCoefficients(), ray.data())) {
    simplex.setProblemStatus(kClpUnbounded);
    return std::nullopt;
  }
  budget.before();
  simplex.primal(basisOfPoint ? 0 : 1);
  budget.after();
  return stopped(simplex) ? std::nullopt : proofFailure(simplex, model);
}

// Clp's verdict on the model without its objective where it does not prove: infeasible without a
// ray that proves it, or a point outside the rows by more than the check allows (Clp's tolerances
// are absolute). The rows made elastic prove the model infeasible, or find a point that satisfies
// it, from which the search goes on.
std::optional<std::string> settleByElasticRows(ClpSimplex& simplex, const ColumnModel& model,
                                               IterationBudget& budget, std::string failure) {
  const Elastic elastic = solveElastic(simplex, model, budget);
  if (elastic.status == kClpLimitReached || elastic.status == kClpInterrupted) {
    simplex.setProblemStatus(elastic.status);
    return std::nullopt;
  }
  if (!elastic.failure) {
    simplex.setProblemStatus(kClpInfeasible);
    return std::nullopt;
  }
  if (elastic.point.empty() || primalFailure(linearView(simplex, model), elastic.point.data())) {
    return failure;
  }
  simplex.setColSolution(elastic.point.data());
  return settleFromPoint(simplex, model, budget, false);
}

// The model without its objective tells feasible from infeasible: the dual simplex from the slack
// basis either reaches a point that satisfies the rows or finds that none does. Returns why no
// verdict proves; the simplex holds the run whose verdict stands.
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
  if (simplex.status() == kClpInfeasible) {
    std::optional<std::string> failure = infeasibilityFailure(simplex, linearView(simplex, model));
    return failure ? settleByElasticRows(simplex, model, budget, *failure) : std::nullopt;
  }
  if (simplex.status() != kClpOptimal) {
    return proofFailure(simplex, model);
  }
  if (auto failure = primalFailure(linearView(simplex, model), simplex.getColSolution())) {
    return settleByElasticRows(simplex, model, budget,
                               "it found a point that satisfies the rows at which " + *failure);
  }
  return settleFromPoint(simplex, model, budget, true);
}

// The runs that seek a proof are the engine's own search: the caller hears why they run, once,
// instead of Clp's log of each, whose verdicts would contradict the one that proves.
class QuietProofRuns {
 public:
  QuietProofRuns(ClpSimplex& simplex, const std::string& why)
      : simplex_(&simplex), logLevel_(simplex.logLevel()) {
    if (logLevel_ > 0) {
      CoinMessageHandler& handler = *simplex.messageHandler();
      const bool prefix = handler.prefix();
      handler.setPrefix(false);
      const std::string text = "Clp's verdict is not proved: " + why +
                               "; the engine solves the model again in other ways.";
      handler.message(0, "", text.c_str(), 'I') << CoinMessageEol;
      handler.setPrefix(prefix);
    }
    simplex.setLogLevel(0);
  }
  ~QuietProofRuns() { simplex_->setLogLevel(logLevel_); }
  QuietProofRuns(const QuietProofRuns&) = delete;
  QuietProofRuns& operator=(const QuietProofRuns&) = delete;

 private:
  ClpSimplex* simplex_;
  int logLevel_;
};

std::string verdictText(const std::string& failure) {
  return "The engine could not prove a verdict on the model: " + failure + ".";
}

}  // namespace

std::pair<std::vector<double>, std::vector<double>> recessionBounds(const double* lower,
                                                                    const double* upper, int count,
                                                                    double step) {
  std::pair<std::vector<double>, std::vector<double>> bounds;
  for (int k = 0; k < count; ++k) {
    bounds.first.push_back(lower[k] > -COIN_DBL_MAX ? 0.0 : -step);
    bounds.second.push_back(upper[k] < COIN_DBL_MAX ? 0.0 : step);
  }
  return bounds;
}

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
  const QuietProofRuns quiet(simplex, first);
  IterationBudget budget(simplex);
  const int scaling = simplex.scalingFlag();
  for (const Way& way : otherWays(simplex, method, presolve)) {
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
    simplex.setProblemStatus(kClpLimitReached);
    simplex.setSecondaryStatus(0);
    return std::nullopt;
  }
  return verdictText(first);
}

}  // namespace xprs_engine
