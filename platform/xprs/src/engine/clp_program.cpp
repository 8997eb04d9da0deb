// The clp program's settings: iteration counts, and the paths Clp takes, equal that program's on
// the same model only with the same settings.

#include "lp_run.h"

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
      options.setSolveType(ClpSolve::automatic);
      options.setSpecialOption(kPlusMinusOne, 0);
      break;
  }
  return options;
}

}  // namespace xprs_engine
