// The infeasible and unbounded verdicts of a convex QP, proved (qp_verdict.h).

#include "qp_verdict.h"

#include <CoinFinite.hpp>

#include <algorithm>
#include <cmath>

#include "lp_run.h"

namespace xprs_engine {
namespace {

// A limit or an interrupt ended the run.
bool stopped(const ClpSimplex& lp) {
  const Stop stop = stopOf(lp);
  return stop != Stop::Normal && stop != Stop::Numerical;
}

// An LP of the engine's own beside the QP, solved by the dual simplex without presolve within what
// is left of the run's limits, and stopped by its interrupt.
void solveBeside(const ClpSimplex& qp, ClpSimplex& lp) {
  lp.setLogLevel(0);
  lp.setMaximumIterations(qp.maximumIterations());
  handOnTimeLimit(qp, lp);
  if (ClpEventHandler* events = qp.eventHandler()) {
    lp.passInEventHandler(events);
  }
  ClpSolve options = withoutSignalHandler(clpProgramOptions(ClpSolve::useDual, false));
  lp.initialSolve(options);
}

// The largest magnitude of the values, or 1 where all are 0.
double largestOf(const double* values, std::size_t count) {
  double largest = 0.0;
  for (std::size_t k = 0; k < count; ++k) {
    largest = std::max(largest, std::abs(values[k]));
  }
  return largest > 0.0 ? largest : 1.0;
}

// The rows of the symmetric Q from its upper triangle held by columns, each divided by its
// largest entry: Clp's tolerance is absolute, and Qd = 0 must hold relative to Q's own size.
std::vector<std::vector<std::pair<int, double>>> scaledRowsOfQ(const CoinPackedMatrix& upper,
                                                               int ncols) {
  std::vector<std::vector<std::pair<int, double>>> rows(static_cast<std::size_t>(ncols));
  for (int j = 0; j < upper.getNumCols(); ++j) {
    const CoinBigIndex start = upper.getVectorStarts()[j];
    for (CoinBigIndex k = start; k < start + upper.getVectorLengths()[j]; ++k) {
      const int i = upper.getIndices()[k];
      const double value = upper.getElements()[k];
      rows[static_cast<std::size_t>(i)].emplace_back(j, value);
      if (i != j) {
        rows[static_cast<std::size_t>(j)].emplace_back(i, value);
      }
    }
  }
  for (auto& row : rows) {
    double largest = 0.0;
    for (const auto& [col, value] : row) {
      largest = std::max(largest, std::abs(value));
    }
    for (auto& entry : row) {
      entry.second /= largest;
    }
  }
  return rows;
}

// The directions the QP allows along which its objective is linear, each entry within [-1, 1]:
// no row's activity and no column moves towards a finite bound, and Qd = 0. Minimising c'd (c
// divided by its largest entry) finds one along which the objective falls, where one exists.
ClpSimplex directionsProblem(const ClpSimplex& qp, const ColumnModel& model) {
  const int ncols = qp.numberColumns();
  auto cols = recessionBounds(qp.getColLower(), qp.getColUpper(), ncols, 1.0);
  auto rows = recessionBounds(qp.getRowLower(), qp.getRowUpper(), qp.numberRows(), COIN_DBL_MAX);
  CoinPackedMatrix matrix(*const_cast<ClpSimplex&>(qp).matrix());
  std::vector<CoinBigIndex> starts;
  std::vector<int> indices;
  std::vector<double> values;
  for (const auto& row : scaledRowsOfQ(model.quadratic, ncols)) {
    if (row.empty()) {
      continue;
    }
    starts.push_back(static_cast<CoinBigIndex>(indices.size()));
    for (const auto& [col, value] : row) {
      indices.push_back(col);
      values.push_back(value);
    }
    rows.first.push_back(0.0);
    rows.second.push_back(0.0);
  }
  starts.push_back(static_cast<CoinBigIndex>(indices.size()));
  matrix.appendRows(static_cast<int>(starts.size()) - 1, starts.data(), indices.data(),
                    values.data());
  const double* cost = qp.getObjCoefficients();
  const double largest = largestOf(cost, static_cast<std::size_t>(ncols));
  std::vector<double> scaledCost(cost, cost + ncols);
  for (double& value : scaledCost) {
    value /= largest;
  }
  ClpSimplex directions;
  directions.loadProblem(matrix, cols.first.data(), cols.second.data(), scaledCost.data(),
                         rows.first.data(), rows.second.data());
  return directions;
}

// From a point within the rows and bounds: unbounded where a direction proves it, else why not.
QpVerdict fromFeasiblePoint(const ClpSimplex& qp, const ColumnModel& model, Found claimed,
                            std::vector<double> point) {
  ClpSimplex directions = directionsProblem(qp, model);
  solveBeside(qp, directions);
  QpVerdict verdict;
  if (stopped(directions)) {
    verdict.stop = stopOf(directions);
    return verdict;
  }
  const std::string claim = claimed == Found::Infeasible
                                ? "Clp's simplex found the model infeasible, but a point satisfies "
                                  "its rows and bounds, and "
                                : "Clp's simplex found the model unbounded, but ";
  if (!directions.isProvenOptimal() || !(directions.objectiveValue() < 0.0)) {
    // A feasible model without such a direction has an optimum, which the methods did not reach.
    if (claimed != Found::None) {
      verdict.failure = claim +
                        "no direction the rows and bounds allow lowers the objective "
                        "without bound";
    }
    return verdict;
  }
  const double* ray = directions.getColSolution();
  if (auto failure =
          rayFailure(linearView(qp, model), qp.getObjCoefficients(), ray, &model.quadratic)) {
    verdict.failure =
        (claimed == Found::None ? std::string("the model may be unbounded, but ") : claim) +
        "the direction found is no ray: " + *failure;
    return verdict;
  }
  verdict.found = Found::Unbounded;
  verdict.point = std::move(point);
  return verdict;
}

}  // namespace

QpVerdict proveQpVerdict(const ClpSimplex& simplex, const ColumnModel& model, Found claimed) {
  const int ncols = simplex.numberColumns();
  const std::vector<double> none(static_cast<std::size_t>(ncols), 0.0);
  ClpSimplex feasibility;
  feasibility.loadProblem(*const_cast<ClpSimplex&>(simplex).matrix(), simplex.getColLower(),
                          simplex.getColUpper(), none.data(), simplex.getRowLower(),
                          simplex.getRowUpper());
  solveBeside(simplex, feasibility);
  QpVerdict verdict;
  if (!stopped(feasibility)) {
    if (proveVerdict(feasibility, model, ClpSolve::useDual, false)) {
      verdict.failure = "whether any point satisfies its rows and bounds could not be proved";
      return verdict;
    }
  }
  if (stopped(feasibility)) {
    verdict.stop = stopOf(feasibility);
    return verdict;
  }
  if (feasibility.isProvenPrimalInfeasible()) {
    verdict.found = Found::Infeasible;
    return verdict;
  }
  const double* x = feasibility.getColSolution();
  return fromFeasiblePoint(simplex, model, claimed, std::vector<double>(x, x + ncols));
}

}  // namespace xprs_engine
