// MIP with Cbc: integer columns, semi-continuous columns as lot sizes, special ordered sets,
// priorities, MIP starts, gaps, limits and cutoff. The MIP module's entry.

#include <CbcBranchLotsize.hpp>
#include <CbcHeuristic.hpp>
#include <CbcModel.hpp>
#include <CbcSOS.hpp>
#include <CbcSimpleInteger.hpp>
#include <CglClique.hpp>
#include <CglFlowCover.hpp>
#include <CglGomory.hpp>
#include <CglKnapsackCover.hpp>
#include <CglMixedIntegerRounding2.hpp>
#include <CglProbing.hpp>
#include <ClpSimplex.hpp>
#include <OsiClpSolverInterface.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/mip_module.h"
#include "mip_events.h"

namespace xprs_engine {
namespace {

// Root only at first; Cbc then decides how often each generator pays off.
constexpr int kCutFrequency = -1;

void loadSolver(OsiClpSolverInterface& solver, const ColumnModel& model) {
  solver.loadProblem(model.matrix, model.colLower.data(), model.colUpper.data(),
                     model.objective.data(), model.rowLower.data(), model.rowUpper.data());
  for (int j = 0; j < model.ncols; ++j) {
    if (model.integer[static_cast<std::size_t>(j)] != 0) {
      solver.setInteger(j);
    }
  }
}

void addObjects(CbcModel& cbc, const ColumnModel& model) {
  std::vector<std::unique_ptr<CbcObject>> objects;
  for (const auto& column : model.semiContinuous) {
    const double points[] = {0.0, 0.0, column.lower, column.upper};
    objects.push_back(std::make_unique<CbcLotsize>(&cbc, column.col, 2, points, true));
  }
  int identifier = 0;
  for (const auto& set : model.sets) {
    objects.push_back(std::make_unique<CbcSOS>(&cbc, static_cast<int>(set.cols.size()),
                                               set.cols.data(), set.weights.data(), identifier++,
                                               set.type));
  }
  std::vector<CbcObject*> pointers;
  for (auto& object : objects) {
    pointers.push_back(object.get());
  }
  if (!pointers.empty()) {
    cbc.addObjects(static_cast<int>(pointers.size()), pointers.data());  // Cbc keeps copies
  }
}

int columnOf(const OsiObject* object) {
  if (const auto* integer = dynamic_cast<const CbcSimpleInteger*>(object)) {
    return integer->columnNumber();
  }
  if (const auto* lotsize = dynamic_cast<const CbcLotsize*>(object)) {
    return lotsize->columnNumber();
  }
  return -1;
}

void setPriorities(CbcModel& cbc, const std::vector<int>& priorities) {
  if (priorities.empty()) {
    return;
  }
  OsiObject** objects = cbc.objects();
  for (int k = 0; k < cbc.numberObjects(); ++k) {
    const int col = columnOf(objects[k]);
    if (col < 0) {
      continue;
    }
    objects[k]->setPriority(priorities[static_cast<std::size_t>(col)]);
  }
}

void addCutsAndHeuristics(CbcModel& cbc, const Settings& settings) {
  CglProbing probing;
  probing.setUsingObjective(true);
  probing.setMaxPass(1);
  probing.setMaxProbe(10);
  probing.setMaxLook(10);
  CglGomory gomory;
  CglKnapsackCover knapsack;
  CglMixedIntegerRounding2 rounding;
  CglClique clique;
  // Its reports go straight to standard output, past the message handler.
  clique.setStarCliqueReport(false);
  clique.setRowCliqueReport(false);
  CglFlowCover flow;
  cbc.addCutGenerator(&probing, kCutFrequency, "Probing");
  cbc.addCutGenerator(&gomory, kCutFrequency, "Gomory");
  cbc.addCutGenerator(&knapsack, kCutFrequency, "Knapsack");
  cbc.addCutGenerator(&rounding, kCutFrequency, "MixedIntegerRounding2");
  cbc.addCutGenerator(&clique, kCutFrequency, "Clique");
  cbc.addCutGenerator(&flow, kCutFrequency, "FlowCover");
  if (settings.heuristics) {
    CbcRounding heuristic(cbc);
    cbc.addHeuristic(&heuristic);
  }
}

// The root LP alone first, as the cbc program solves it: branch and bound takes a MIP whose
// relaxation is unbounded for an infeasible one. Its log stays quiet; interrupts and limits reach
// it. A root that settles the outcome (no relaxed solution, a stop) gives it; otherwise the search
// starts from its basis.
std::optional<Solved> solveRoot(OsiClpSolverInterface& solver, const Settings& settings,
                                Progress& progress) {
  ClpSimplex& clp = *solver.getModelPtr();
  solver.setSolveOptions(withoutSignalHandler(ClpSolve()));
  const LpEvents events(progress);
  clp.passInEventHandler(&events);
  applyLimits(clp, settings);
  solver.initialSolve();
  const ClpEventHandler none;
  clp.passInEventHandler(&none);
  clp.setMaximumIterations(INT_MAX);
  clp.setMaximumSeconds(-1.0);
  Solved root;
  root.iterations = clp.numberIterations();
  switch (clp.status()) {
    case 1:
      root.found = Found::Infeasible;
      break;
    case 2:
      root.found = Found::Unbounded;
      break;
    case 3:  // a limit
    case 5:  // a stop asked for
      root.stop = stopOf(clp);
      break;
    default:  // an optimum, or numerical trouble that the search may yet get past
      return std::nullopt;
  }
  return root;
}

// The improvement a new solution must bring: the absolute one, or the relative one of the root
// LP's objective where that is more.
double cutoffIncrement(const OsiClpSolverInterface& solver, const Settings& settings) {
  if (settings.relativeCutoff <= 0.0 || !solver.isProvenOptimal()) {
    return settings.cutoffIncrement;
  }
  return std::max(settings.cutoffIncrement,
                  settings.relativeCutoff * std::abs(solver.getObjValue()));
}

// What the root LP used of the limits.
struct RootUse {
  int iterations = 0;
  double seconds = 0.0;
};

// The search has what the root LP left of the time and iteration limits.
void setLimits(CbcModel& cbc, const Settings& settings, double increment, RootUse root) {
  constexpr double kLeastSeconds = 1e-3;
  if (settings.timeLimit > 0) {
    cbc.setMaximumSeconds(std::max(kLeastSeconds, settings.timeLimit - root.seconds));
  }
  if (settings.nodeLimit > 0) {
    cbc.setMaximumNodes(settings.nodeLimit);
  }
  if (settings.iterationLimit > 0) {
    cbc.setMaximumNumberIterations(std::max(1, settings.iterationLimit - root.iterations));
  }
  cbc.setAllowableFractionGap(settings.relativeGap);
  cbc.setAllowableGap(settings.absoluteGap);
  if (settings.cutoff) {
    cbc.setCutoff(*settings.cutoff);
  }
  cbc.setCutoffIncrement(increment);
}

// A start that names every integer column is completed by the LP over the other columns; Cbc
// keeps it only when it is feasible.
void offerStarts(CbcModel& cbc, const ColumnModel& model, const Settings& settings) {
  for (const auto& start : settings.mipStarts) {
    std::unique_ptr<OsiSolverInterface> lp(cbc.solver()->clone());
    bool complete = true;
    for (int j = 0; j < model.ncols; ++j) {
      const double value = start[static_cast<std::size_t>(j)];
      if (std::isnan(value)) {
        complete = complete && model.integer[static_cast<std::size_t>(j)] == 0;
      } else if (model.integer[static_cast<std::size_t>(j)] != 0) {
        lp->setColBounds(j, std::round(value), std::round(value));
      }
    }
    if (!complete) {
      continue;
    }
    lp->initialSolve();
    if (lp->isProvenOptimal()) {
      cbc.setBestSolution(lp->getColSolution(), model.ncols, COIN_DBL_MAX, true);
    }
  }
}

Stop stopOf(const CbcModel& cbc, const Progress& progress) {
  if (progress.solutionTimeUp()) {
    return Stop::TimeLimit;
  }
  switch (cbc.secondaryStatus()) {
    case 3:
      return Stop::NodeLimit;
    case 4:
      return Stop::TimeLimit;
    case 5:
      return Stop::Interrupted;
    case 8:
      return Stop::IterationLimit;
    default:
      return cbc.isAbandoned() ? Stop::Numerical : Stop::Normal;
  }
}

Found foundOf(const CbcModel& cbc) {
  const bool solution = cbc.bestSolution() != nullptr;
  if (cbc.isProvenOptimal() && solution) {
    return Found::Optimal;
  }
  if (cbc.isContinuousUnbounded() || cbc.secondaryStatus() == 7) {
    return Found::Unbounded;
  }
  if (cbc.isProvenInfeasible() || (cbc.isProvenOptimal() && !solution)) {
    return Found::Infeasible;
  }
  return solution ? Found::Feasible : Found::None;
}

Solved solveMip(const ColumnModel& model, const Settings& settings, Progress& progress) {
  // The handlers outlive the models, which keep pointers to them.
  MessageForwarder messages(progress);
  // The LP solves inside the search stay quiet, as in the cbc program: one per node would bury
  // the search's own log.
  CoinMessageHandler quietLp;
  quietLp.setLogLevel(0);
  MipEvents events(progress);
  OsiClpSolverInterface solver;
  solver.passInMessageHandler(&quietLp);
  loadSolver(solver, model);
  const auto start = std::chrono::steady_clock::now();
  if (std::optional<Solved> settled = solveRoot(solver, settings, progress)) {
    return *settled;
  }
  const std::chrono::duration<double> rootSeconds = std::chrono::steady_clock::now() - start;
  const RootUse root{solver.getIterationCount(), rootSeconds.count()};
  CbcModel cbc(solver);
  cbc.passInMessageHandler(&messages);
  cbc.setLogLevel(progress.listensToMessages() ? 1 : 0);
  cbc.solver()->passInMessageHandler(&quietLp);
  cbc.passInEventHandler(&events);
  progress.watch(&cbc);
  cbc.findIntegers(false);
  addObjects(cbc, model);
  setPriorities(cbc, settings.priorities);
  addCutsAndHeuristics(cbc, settings);
  setLimits(cbc, settings, cutoffIncrement(solver, settings), root);
  offerStarts(cbc, model, settings);
  cbc.branchAndBound();
  progress.lookForIncumbent(cbc);
  progress.watch(nullptr);

  Solved solved;
  solved.stop = stopOf(cbc, progress);
  solved.found = foundOf(cbc);
  if (const double* best = cbc.bestSolution(); best != nullptr) {
    solved.x.assign(best, best + model.ncols);
  }
  if (solved.found != Found::Infeasible && solved.found != Found::Unbounded) {
    solved.bestBound = cbc.getBestPossibleObjValue();
  }
  solved.nodes = cbc.getNodeCount();
  solved.iterations = root.iterations + cbc.getIterationCount();
  return solved;
}

}  // namespace
}  // namespace xprs_engine

void xprs_mip_solve(const xprs_engine::ColumnModel& model, const xprs_engine::Settings& settings,
                    xprs_engine::Progress& progress, xprs_engine::Solved& solved) {
  solved = xprs_engine::solveMip(model, settings, progress);
}
