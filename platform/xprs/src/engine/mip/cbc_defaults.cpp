// The cbc program's defaults (CbcSolver's), as it sets them for branch and bound.

#include "cbc_defaults.h"

#include <CbcModel.hpp>
// After CbcModel.hpp, which declares what it needs.
#include <CbcCutGenerator.hpp>
#include <CbcHeuristic.hpp>
#include <CbcHeuristicDiveCoefficient.hpp>
#include <CbcHeuristicFPump.hpp>
#include <CbcHeuristicGreedy.hpp>
#include <CbcHeuristicRINS.hpp>
#include <CglClique.hpp>
#include <CglFlowCover.hpp>
#include <CglGomory.hpp>
#include <CglKnapsackCover.hpp>
#include <CglMixedIntegerRounding2.hpp>
#include <CglProbing.hpp>
#include <CglTwomir.hpp>
#include <CglZeroHalf.hpp>
#include <ClpFactorization.hpp>
#include <ClpSimplex.hpp>
#include <OsiClpSolverInterface.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <vector>

// The cbc program's parameter table and the function that adds its heuristics from it, built into
// libCbcSolver with Cbc's parameters in the table.
#define COIN_HAS_CBC 1
#include <CbcOrClpParam.hpp>
int doHeuristics(CbcModel* model, int type, std::vector<CbcOrClpParam> parameters, int noPrinting,
                 int initialPumpTune);

namespace xprs_engine {
namespace {

// How often a generator runs: at the root, then where it paid off (-98), or at the root alone
// (-99).
constexpr int kRootThenIfItPays = -98;

// A generator as the cbc program adds it: below switchOff cuts a call it is switched off, and its
// cuts are checked with the given inaccuracy.
struct Generator {
  CglCutGenerator* generator;
  const char* name;
  int switchOff;
  int inaccuracy;
};

void addGenerator(CbcModel& cbc, const Generator& added) {
  cbc.addCutGenerator(added.generator, kRootThenIfItPays, added.name);
  CbcCutGenerator* generator = cbc.cutGenerator(cbc.numberCutGenerators() - 1);
  generator->setSwitchOffIfLessThan(added.switchOff);
  generator->setInaccuracy(added.inaccuracy);
  generator->setTiming(true);
}

}  // namespace

void addCbcCutGenerators(CbcModel& cbc) {
  constexpr int kManyColumns = 5000;
  CglProbing probing;
  probing.setUsingObjective(1);
  probing.setMaxPass(1);
  probing.setMaxPassRoot(1);
  probing.setMaxProbe(123);
  probing.setMaxProbeRoot(123);
  probing.setMaxLook(10);
  probing.setMaxLookRoot(20);
  probing.setMaxElements(200);
  probing.setMaxElementsRoot(300);
  probing.setRowCuts(3);
  CglGomory gomory;
  gomory.setLimitAtRoot(cbc.getNumCols() > kManyColumns ? 2000 : 1000);
  gomory.setLimit(50);
  gomory.setAwayAtRoot(0.005);
  CglKnapsackCover knapsack;
  CglFakeClique clique(nullptr, false);
  // Its reports go straight to standard output, past the message handler.
  clique.setStarCliqueReport(false);
  clique.setRowCliqueReport(false);
  clique.setMinViolation(0.1);
  CglMixedIntegerRounding2 rounding(1, true, 1);
  rounding.setDoPreproc(1);
  CglFlowCover flow;
  CglTwomir twomir;
  twomir.setMaxElements(250);
  twomir.setAwayAtRoot(0.005);
  twomir.setAway(0.01);
  CglZeroHalf zeroHalf;
  // Cbc keeps copies of the generators.
  for (const Generator& generator :
       {Generator{&probing, "Probing", 0, 5}, Generator{&gomory, "Gomory", 0, 3},
        Generator{&knapsack, "Knapsack", -2, 1}, Generator{&clique, "Clique", 0, 0},
        Generator{&rounding, "MixedIntegerRounding2", 0, 2}, Generator{&flow, "FlowCover", 0, 2},
        Generator{&twomir, "TwoMirCuts", 1, 4}, Generator{&zeroHalf, "ZeroHalf", 2, 5}}) {
    addGenerator(cbc, generator);
  }
  cbc.cutGenerator(cbc.numberCutGenerators() - 1)->setNeedsRefresh(true);
}

namespace {

constexpr CbcOrClpParameterType kHeuristicsOn[] = {CBC_PARAM_STR_ROUNDING, CBC_PARAM_STR_FPUMP,
                                                   CBC_PARAM_STR_GREEDY, CBC_PARAM_STR_DIVINGC,
                                                   CBC_PARAM_STR_RINS};
constexpr CbcOrClpParameterType kHeuristicsOff[] = {
    CBC_PARAM_STR_COMBINE,     CBC_PARAM_STR_CROSSOVER2, CBC_PARAM_STR_PIVOTANDCOMPLEMENT,
    CBC_PARAM_STR_PIVOTANDFIX, CBC_PARAM_STR_RANDROUND,  CBC_PARAM_STR_NAIVE,
    CBC_PARAM_STR_DINS,        CBC_PARAM_STR_RENS,       CBC_PARAM_STR_LOCALTREE};
constexpr CbcOrClpParameterType kNumbersSet[] = {CBC_PARAM_INT_DIVEOPT, CBC_PARAM_INT_FPUMPITS,
                                                 CBC_PARAM_INT_FPUMPTUNE, CLP_PARAM_INT_PROCESSTUNE,
                                                 CLP_PARAM_INT_LOGLEVEL};

// Whether the table holds every parameter the heuristics are set by. libClpSolver exports a table
// of the same name without Cbc's parameters; in a process that loaded it first, its copy answers
// for libCbcSolver's, whose doHeuristics would then read past the table's end.
bool holdsCbcParameters(std::vector<CbcOrClpParam>& parameters) {
  const auto holds = [&parameters](CbcOrClpParameterType type) {
    const int index = whichParam(type, parameters);
    return index >= 0 && static_cast<std::size_t>(index) < parameters.size();
  };
  return std::all_of(std::begin(kHeuristicsOn), std::end(kHeuristicsOn), holds) &&
         std::all_of(std::begin(kHeuristicsOff), std::end(kHeuristicsOff), holds) &&
         std::all_of(std::begin(kNumbersSet), std::end(kNumbersSet), holds);
}

// The heuristics the table switches on, with their own defaults, where the table cannot be used.
void addHeuristicsDirectly(CbcModel& cbc) {
  CbcRounding rounding(cbc);
  rounding.setHeuristicName("rounding");
  CbcHeuristicFPump pump(cbc);
  pump.setMaximumPasses(30);
  CbcHeuristicGreedyCover cover(cbc);
  CbcHeuristicGreedyEquality equality(cbc);
  CbcHeuristicDiveCoefficient diving(cbc);
  CbcHeuristicRINS rins(cbc);
  // Cbc keeps copies of the heuristics.
  for (CbcHeuristic* heuristic :
       std::initializer_list<CbcHeuristic*>{&rounding, &pump, &cover, &equality, &diving, &rins}) {
    cbc.addHeuristic(heuristic);
  }
}

}  // namespace

void addCbcHeuristics(CbcModel& cbc) {
  std::vector<CbcOrClpParam> parameters;
  establishParams(parameters);
  if (!holdsCbcParameters(parameters)) {
    addHeuristicsDirectly(cbc);
    return;
  }
  const auto option = [&parameters](CbcOrClpParameterType type, const char* value) {
    parameters[static_cast<std::size_t>(whichParam(type, parameters))].setCurrentOption(value);
  };
  const auto number = [&parameters](CbcOrClpParameterType type, int value) {
    parameters[static_cast<std::size_t>(whichParam(type, parameters))].setIntValue(value);
  };
  // What the cbc program sets in its table before it reads its arguments (CbcMain0, then the
  // start of CbcMain1).
  for (CbcOrClpParameterType on : kHeuristicsOn) {
    option(on, "on");
  }
  for (CbcOrClpParameterType off : kHeuristicsOff) {
    option(off, "off");
  }
  constexpr int kPumpTune = 1005043;
  number(CBC_PARAM_INT_DIVEOPT, 2);
  number(CBC_PARAM_INT_FPUMPITS, 30);
  number(CBC_PARAM_INT_FPUMPTUNE, kPumpTune);
  number(CLP_PARAM_INT_PROCESSTUNE, 6);
  number(CLP_PARAM_INT_LOGLEVEL, 0);
  constexpr int kBranchAndBound = 1;
  constexpr int kNoPrinting = 1;
  doHeuristics(&cbc, kBranchAndBound, std::move(parameters), kNoPrinting, kPumpTune);
}

namespace {

// Pseudo-costs are trusted after this many strong branchings on a column: more on small models.
void setTrust(CbcModel& cbc) {
  const int ncols = cbc.getNumCols();
  if (ncols <= 50) {
    cbc.setNumberBeforeTrust(1000);
  } else if (ncols <= 100) {
    cbc.setNumberBeforeTrust(100);
  } else if (ncols <= 300) {
    cbc.setNumberBeforeTrust(50);
  }
}

// Its default strategy (1): dense or small factorisations of bases of up to 40 rows, and for small
// models the LP's faster repeated solves.
void setLpDefaults(OsiClpSolverInterface& clp, bool small) {
  constexpr int kDenseRows = 40;
  // The options the cbc program sets for the search (its mipOptions), and dense factorisations.
  constexpr int kMipOptions = 1057;
  constexpr int kAllowDense = 1024;
  clp.setSpecialOptions(kMipOptions | kAllowDense);
  ClpSimplex& simplex = *clp.getModelPtr();
  simplex.factorization()->setGoDenseThreshold(kDenseRows);
  constexpr int kFastSmall = 2048 | 4096;
  if (small) {
    simplex.setSpecialOptions(simplex.specialOptions() | kFastSmall);
  }
}

}  // namespace

void setCbcSearchDefaults(CbcModel& cbc) {
  constexpr int kFewColumns = 500;
  constexpr int kManyColumns = 5000;
  const int ncols = cbc.getNumCols();
  const double drop = std::abs(cbc.solver()->getObjValue()) * 1e-5 + 1e-5;
  cbc.setMinimumDrop(std::min(5e-2, drop));
  // Negative: all 100 passes where they pay off at all.
  cbc.setMaximumCutPassesAtRoot(ncols < kFewColumns ? -100 : (ncols < kManyColumns ? 100 : 50));
  cbc.setMaximumCutPasses(4);
  constexpr int kHotStartIterations = 100;
  cbc.solver()->setIntParam(OsiMaxNumIterationHotStart, kHotStartIterations);
  auto* clp = dynamic_cast<OsiClpSolverInterface*>(cbc.solver());
  constexpr int kFewRows = 300;
  const bool small = clp->getNumRows() < kFewRows && clp->getNumCols() < kFewColumns;
  clp->setupForRepeatedUse(small ? 2 : 0, 0);
  setLpDefaults(*clp, small);
  setTrust(cbc);
  // Its default strategy lets Clp search the deep nodes of small models itself, a cheaper node.
  constexpr int kSmallModel = 500;
  constexpr int kClpNodesBelowDepth = -12;
  if (clp->getNumRows() + clp->getNumCols() < kSmallModel) {
    cbc.setFastNodeDepth(kClpNodesBelowDepth);
  }
  // Quiet LPs, which Clp's own search of those nodes asks before it prints.
  clp->setHintParam(OsiDoReducePrint, true, OsiHintTry);
  // Solutions by a basis (2), and the search of a reduced model where it pays (512).
  constexpr int kCbcProgramOptions = 2 | 512;
  cbc.setSpecialOptions(cbc.specialOptions() | kCbcProgramOptions);
}

}  // namespace xprs_engine
