// Linear and convex quadratic objectives with Clp.

#include <malloc.h>
#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>
#include <CoinFinite.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

#include "basis_codes.h"
#include "lp_barrier.h"
#include "lp_run.h"
#include "matrix_aside.h"
#include "qp_solver.h"
#include "solvers.h"

namespace xprs_engine {
namespace {

constexpr int kXpressDual = 2;
constexpr int kXpressPrimal = 3;
constexpr int kXpressBarrier = 4;

bool basisFits(const Settings& settings, const ColumnModel& model) {
  return settings.basisRows && settings.basisCols &&
         settings.basisCols->size() == static_cast<std::size_t>(model.ncols) &&
         settings.basisRows->size() == static_cast<std::size_t>(model.nrows);
}

// Rows the translation added after the stored ones start basic.
void loadBasis(ClpSimplex& simplex, const Settings& settings, const ColumnModel& model) {
  for (int j = 0; j < model.ncols; ++j) {
    simplex.setColumnStatus(j, columnStatus((*settings.basisCols)[static_cast<std::size_t>(j)]));
  }
  const std::vector<int> rowCodes = model.joinRangePairs(*settings.basisRows);
  for (int i = 0; i < simplex.numberRows(); ++i) {
    const int code =
        i < model.firstAddedRow() ? rowCodes[static_cast<std::size_t>(i)] : XPRS_BASIS_BASIC;
    simplex.setRowStatus(i, rowStatus(code));
  }
}

ClpSolve::SolveType solveType(int algorithm) {
  switch (algorithm) {
    case kXpressDual:
      return ClpSolve::useDual;
    case kXpressPrimal:
      return ClpSolve::usePrimal;
    case kXpressBarrier:
      return ClpSolve::useBarrier;
    default:
      return ClpSolve::automatic;
  }
}

// Clp runs as the clp program runs it; the verdict it gives is proved in the model.
// Returns why the run ended without a point the engine can stand by.
std::optional<std::string> runSimplex(ClpSimplex& simplex, const ColumnModel& model,
                                      const Settings& settings, Progress& progress) {
  ClpSolve::SolveType method = solveType(settings.algorithm);
  setAsClpProgram(simplex, method);
  if (basisFits(settings, model)) {
    // A starting basis is kept only without presolve, which would rebuild the model.
    loadBasis(simplex, settings, model);
    if (settings.algorithm == kXpressPrimal) {
      simplex.primal(1);
    } else {
      simplex.dual(0);
    }
  } else if (method == ClpSolve::useBarrier) {
    // Its crossover can end the process it runs in: it runs in a worker, and where that ends
    // abnormally the dual simplex solves here, as it does where the barrier's verdict does not
    // prove.
    if (!solveLpBarrierInWorker(simplex, settings, progress)) {
      method = ClpSolve::useDual;
      ClpSolve options = withoutSignalHandler(clpProgramOptions(method, settings.presolve));
      simplex.initialSolve(options);
    }
  } else {
    ClpSolve options = withoutSignalHandler(clpProgramOptions(method, settings.presolve));
    if (method != ClpSolve::automatic || !solveDualised(simplex, options)) {
      simplex.initialSolve(options);
    }
  }
  return proveVerdict(simplex, model, method, settings.presolve);
}

// A run stopped early offers its point as a solution only where the point satisfies the model.
Found foundOf(const ClpSimplex& simplex, const ColumnModel& model) {
  switch (simplex.status()) {
    case 0:
      return Found::Optimal;
    case 1:
      return Found::Infeasible;
    case 2:
      return Found::Unbounded;
    default:
      return simplex.primalFeasible() && !lpPointFailure(simplex, model) ? Found::Feasible
                                                                         : Found::None;
  }
}

// Within this of a bound, relative to the bound or 1, a value sits at it.
constexpr double kAtBound = 1e-7;

bool atBound(double value, double bound) {
  return std::abs(bound) < COIN_DBL_MAX &&
         std::abs(value - bound) <= kAtBound * std::max(1.0, std::abs(bound));
}

// The bound a row or column that is not basic sits at. Clp reports one whose bounds lie within its
// tolerance as fixed, whichever bound holds, and a status may name a bound the value is not at, or
// one that is infinite: the bound its value (a row's activity) sits at tells, where it sits at one
// only; else the sign of its dual or reduced cost (of the minimised objective), where it has one;
// else the bound nearer its value.
ClpSimplex::Status boundHeld(ClpSimplex::Status status, double lower, double upper, double value,
                             double price) {
  if (status == ClpSimplex::basic || status == ClpSimplex::isFree ||
      status == ClpSimplex::superBasic) {
    return status;
  }
  const bool lowerFinite = lower > -COIN_DBL_MAX;
  const bool upperFinite = upper < COIN_DBL_MAX;
  if (lowerFinite && upperFinite && !(lower < upper)) {
    return status;
  }
  const bool atLower = atBound(value, lower);
  const bool atUpper = atBound(value, upper);
  if (atLower != atUpper) {
    return atLower ? ClpSimplex::atLowerBound : ClpSimplex::atUpperBound;
  }
  if (price > 0.0 && lowerFinite) {
    return ClpSimplex::atLowerBound;
  }
  if (price < 0.0 && upperFinite) {
    return ClpSimplex::atUpperBound;
  }
  if (status == ClpSimplex::isFixed && lowerFinite && upperFinite) {
    return status;
  }
  if (!lowerFinite && !upperFinite) {
    return ClpSimplex::superBasic;
  }
  const double toLower = lowerFinite ? std::abs(value - lower) : COIN_DBL_MAX;
  const double toUpper = upperFinite ? std::abs(value - upper) : COIN_DBL_MAX;
  // Equally near both: the one Clp names.
  if (toUpper < toLower || (toUpper == toLower && status == ClpSimplex::atUpperBound)) {
    return ClpSimplex::atUpperBound;
  }
  return ClpSimplex::atLowerBound;
}

void collect(const ClpSimplex& simplex, const ColumnModel& model, Solved& solved) {
  const double* x = simplex.getColSolution();
  solved.iterate.assign(x, x + model.ncols);
  if (solved.found == Found::Optimal || solved.found == Found::Feasible) {
    solved.x = solved.iterate;
  }
  if (solved.found == Found::Optimal) {
    solved.duals.assign(simplex.getRowPrice(), simplex.getRowPrice() + model.firstAddedRow());
    solved.redCosts.assign(simplex.getReducedCost(), simplex.getReducedCost() + model.ncols);
    // Clp's value after a quadratic run can be that of another point than the one it returns;
    // the bound is then the objective at x, which the caller evaluates.
    if (!model.hasQuadratic()) {
      solved.bestBound = simplex.objectiveValue();
    }
  }
  auto& self = const_cast<ClpSimplex&>(simplex);
  const auto priceOf = [](const std::vector<double>& prices, int k) {
    return prices.empty() ? 0.0 : prices[static_cast<std::size_t>(k)];
  };
  for (int j = 0; j < model.ncols; ++j) {
    solved.colBasis.push_back(
        columnCode(boundHeld(self.getColumnStatus(j), simplex.getColLower()[j],
                             simplex.getColUpper()[j], x[j], priceOf(solved.redCosts, j))));
  }
  for (int i = 0; i < model.firstAddedRow(); ++i) {
    solved.rowBasis.push_back(
        rowCode(boundHeld(self.getRowStatus(i), simplex.getRowLower()[i], simplex.getRowUpper()[i],
                          simplex.getRowActivity()[i], priceOf(solved.duals, i))));
  }
  model.separateRangePairs(solved.rowBasis, solved.duals);
  solved.iterations = simplex.numberIterations();
}

// Clp's loading copies the matrix, entry by entry. A model used for the last time hands its
// matrix over instead: Clp loads an empty one of the same shape, which costs two arrays of one
// number per column, and then takes the translated one in its place.
void loadModel(ClpSimplex& simplex, ColumnModel& model, bool lastUse) {
  auto load = [&](const CoinPackedMatrix& matrix) {
    simplex.loadProblem(matrix, model.colLower.data(), model.colUpper.data(),
                        model.objective.data(), model.rowLower.data(), model.rowUpper.data());
  };
  if (!lastUse) {
    load(model.matrix);
    return;
  }
  CoinPackedMatrix shape(true, 0, 0);
  shape.setDimensions(model.matrix.getNumRows(), model.matrix.getNumCols());
  load(shape);
  auto handed = std::make_unique<CoinPackedMatrix>();
  handed->swap(model.matrix);
  simplex.replaceMatrix(handed.release(), true);
}

// Once Clp has its copies, the translated model's own would only sit beside the solver's work;
// the bounds and objective come back from Clp's unchanged originals after the run. The pages they
// and the translation's work held go back to the system: left in the heap, they would be taken by
// the presolve's large blocks, whose room it does not touch, and stay resident through the peak.
void releaseCopies(ColumnModel& model) {
  model.matrix = CoinPackedMatrix();
  for (std::vector<double>* values :
       {&model.colLower, &model.colUpper, &model.objective, &model.rowLower, &model.rowUpper}) {
    std::vector<double>().swap(*values);
  }
  malloc_trim(0);
}

void restoreArrays(ColumnModel& model, const ClpSimplex& simplex) {
  const auto copy = [](std::vector<double>& to, const double* from, int count) {
    to.assign(from, from + count);
  };
  copy(model.colLower, simplex.getColLower(), simplex.numberColumns());
  copy(model.colUpper, simplex.getColUpper(), simplex.numberColumns());
  copy(model.objective, simplex.getObjCoefficients(), simplex.numberColumns());
  copy(model.rowLower, simplex.getRowLower(), simplex.numberRows());
  copy(model.rowUpper, simplex.getRowUpper(), simplex.numberRows());
}

// The events the stand-in hears, which also tell the MatrixAside what Clp is doing.
class LpEventsWithAside : public LpEvents {
 public:
  LpEventsWithAside(Progress& progress, MatrixAside& aside) : LpEvents(progress), aside_(&aside) {}
  int event(Event whichEvent) override {
    aside_->seen(whichEvent, model_);
    return LpEvents::event(whichEvent);
  }
  ClpEventHandler* clone() const override { return new LpEventsWithAside(*this); }

 private:
  MatrixAside* aside_;
};

// What builds Clp's copy of the matrix again from the stored model, where it can be put aside:
// not while the translated copy stays anyway (lastUse), once it holds an earlier objective's level,
// where indicator rows' big-M sides need the column bounds, or where a quadratic objective's
// methods take the model.
MatrixBuilder rebuildFrom(const xprs_impl::StoredModel& stored, const ColumnModel& model,
                          bool lastUse) {
  if (!lastUse || model.hasQuadratic() || !stored.rows.indicators.empty() ||
      model.matrix.getNumRows() != model.firstAddedRow()) {
    return {};
  }
  return [&stored, ncols = model.ncols](CoinPackedMatrix& matrix) {
    translateMatrix(matrix, ncols, stored);
  };
}

}  // namespace

Solved solveLp(ColumnModel& model, const xprs_impl::StoredModel& stored, const Settings& settings,
               Progress& progress, bool lastUse) {
  // The handlers outlive the model, which keeps pointers to them.
  MessageForwarder messages(progress);
  ClpSimplex simplex;
  MatrixAside aside(simplex, rebuildFrom(stored, model, lastUse));
  LpEventsWithAside events(progress, aside);
  simplex.passInMessageHandler(&messages);
  simplex.setLogLevel(progress.listensToMessages() ? 1 : 0);
  loadModel(simplex, model, lastUse);
  if (model.hasQuadratic()) {
    loadQuadratic(simplex, model.quadratic);
  }
  if (lastUse) {
    releaseCopies(model);
  }
  applyLimits(simplex, settings);
  simplex.passInEventHandler(&events);
  Solved solved;
  if (model.hasQuadratic()) {
    QpRun run = solveQuadratic(simplex, model, settings, progress);
    solved.stop = run.stop;
    solved.found = run.found;
    solved.failure = std::move(run.failure);
  } else {
    solved.failure = runSimplex(simplex, model, settings, progress);
    solved.stop = stopOf(simplex);
    solved.found = foundOf(simplex, model);
  }
  aside.restore();
  if (lastUse) {
    restoreArrays(model, simplex);
  }
  collect(simplex, model, solved);
  return solved;
}

}  // namespace xprs_engine
