// The clp program's settings: iteration counts, and the paths Clp takes, equal that program's on
// the same model only with the same settings.

#include <ClpSimplexOther.hpp>

#include <memory>

#include "clp_status.h"
#include "lp_run.h"
#include "solvers.h"

namespace xprs_engine {
namespace {

// The presolve passes and actions of the clp program: ten passes, dependent rows removed, slacks
// left to the presolve (the library's default keeps them out).
constexpr int kPresolvePasses = 10;
constexpr int kPresolveActions = 32768;
constexpr int kSubstitution = 3;  // columns substituted away up to this many entries
// Special options of ClpSolve by their index and the values the clp program gives them.
constexpr int kPlusMinusOne = 3;  // 0: a matrix of +-1 entries may be stored as such
constexpr int kDualStart = 0;
constexpr int kPrimalStart = 1;
constexpr int kMaybeIdiot = 2;  // with the idiot crash's default effort, -1
constexpr int kInitiative = 7;  // Clp decides how to start
constexpr int kInitiativeWithoutIdiot = 5;
constexpr int kBarrierOptions = 4;
constexpr int kBarrierScaling = 2048;

}  // namespace

void setAsClpProgram(ClpSimplex& simplex, ClpSolve::SolveType method) {
  constexpr int kPerturbation = 50;
  constexpr int kFlexibleInitialSolve = 16384;
  simplex.setPerturbation(kPerturbation);
  if (method == ClpSolve::automatic) {
    simplex.setMoreSpecialOptions(simplex.moreSpecialOptions() | kFlexibleInitialSolve);
  }
}

ClpSolve clpProgramOptions(ClpSolve::SolveType method, bool presolve) {
  ClpSolve options;
  options.setPresolveActions(kPresolveActions);
  options.setSubstitution(kSubstitution);
  options.setPresolveType(presolve ? ClpSolve::presolveOn : ClpSolve::presolveOff,
                          presolve ? kPresolvePasses : 0);
  switch (method) {
    case ClpSolve::useDual:
      options.setSolveType(ClpSolve::useDual);
      options.setSpecialOption(kDualStart, kMaybeIdiot, -1);
      break;
    case ClpSolve::usePrimal:
      options.setSolveType(ClpSolve::usePrimalorSprint);
      options.setSpecialOption(kPrimalStart, kInitiative);
      break;
    case ClpSolve::useBarrier:
      options.setSolveType(ClpSolve::useBarrier);
      options.setSpecialOption(kBarrierOptions, kBarrierScaling);
      break;
    default:
      // Clp's idiot crash, which the clp program runs before its primal simplex on some models
      // (transportation and assignment LPs with whole right-hand sides of one size), reads
      // neither the time, the iteration count nor the event handler for tens of passes over
      // every column, and ClpSolve keeps it out of the caller's reach: it is left out, so that
      // Clp chooses among its other starts (the dual simplex, sprint) as it does where the crash
      // would not run.
      options.setSolveType(ClpSolve::automatic);
      options.setSpecialOption(kPrimalStart, kInitiativeWithoutIdiot);
      options.setSpecialOption(kPlusMinusOne, 0);
      break;
  }
  return options;
}

namespace {

// The clp program's test of a model whose dual is worth solving, and the share of ranged rows
// and of columns with two finite bounds it allows (each such row or column becomes two).
constexpr int kDualisedRows = 50000;
constexpr int kColumnsPerRow = 5;
constexpr double kRangedRowShare = 0.3;
constexpr double kBoxedColumnShare = 0.1;

// A run that reached a limit or was interrupted.
bool stopped(const ClpSimplex& simplex) {
  return simplex.status() == kClpLimitReached || simplex.status() == kClpInterrupted;
}

}  // namespace

bool solveDualised(ClpSimplex& simplex, ClpSolve options) {
  if (simplex.numberRows() < kDualisedRows ||
      kColumnsPerRow * simplex.numberColumns() > simplex.numberRows()) {
    return false;
  }
  // The dual model takes the primal's tolerances, perturbation, options, iteration limit and
  // event handler; the messages and the time limit are handed on here.
  std::unique_ptr<ClpSimplex> dual(
      static_cast<ClpSimplexOther&>(simplex).dualOfModel(kRangedRowShare, kBoxedColumnShare));
  if (!dual) {
    return false;
  }
  dual->setOptimizationDirection(1.0);
  dual->passInMessageHandler(simplex.messageHandler());
  handOnTimeLimit(simplex, *dual);
  dual->initialSolve(options);
  // An optimum, or the point a stopped run left, translates back; otherwise the primal model
  // solves as if it had not been dualised.
  if (dual->status() != 0 && !stopped(*dual)) {
    return false;
  }
  const bool cleanUp = static_cast<ClpSimplexOther&>(simplex).restoreFromDual(dual.get()) != 0;
  simplex.setProblemStatus(dual->status());
  simplex.setSecondaryStatus(dual->secondaryStatus());
  simplex.setNumberIterations(0);
  if (cleanUp && dual->status() == 0) {
    simplex.primal(1);
  }
  simplex.setNumberIterations(dual->numberIterations() + simplex.numberIterations());
  return true;
}

}  // namespace xprs_engine
