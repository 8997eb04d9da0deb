// MIP with Cbc: integer columns, semi-continuous columns as lot sizes, special ordered sets,
// priorities, MIP starts, gaps, limits and cutoff. The MIP module's entry.

#include <CbcBranchLotsize.hpp>
#include <CbcModel.hpp>
#include <CbcSOS.hpp>
#include <CbcSimpleInteger.hpp>
#include <ClpSimplex.hpp>
#include <OsiClpSolverInterface.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>

#include "cbc_defaults.h"
#include "engine/mip_module.h"
#include "mip_events.h"
#include "preprocessing.h"

namespace xprs_engine {
namespace {

void loadSolver(OsiClpSolverInterface& solver, const ColumnModel& model) {
  solver.loadProblem(model.matrix, model.colLower.data(), model.colUpper.data(),
                     model.objective.data(), model.rowLower.data(), model.rowUpper.data());
  for (int j = 0; j < model.ncols; ++j) {
    if (model.integer[static_cast<std::size_t>(j)] != 0) {
      solver.setInteger(j);
    }
  }
}

// Cbc branches on a set by the sums of its members' values on either side of a weight, which
// cancel where members can be negative: CbcSOS then asserts. A member x that can be negative has a
// column a >= |x| (rows a - x >= 0 and a + x >= 0, a between 0 and the larger of -lower and upper)
// in its place in the set. The set of the a's allows exactly the points the set of the x's allows:
// x is 0 where a is, and a = |x| keeps a set that x keeps. The columns and rows follow the model's;
// the search's solutions are read over the model's columns only.
struct SetColumns {
  std::vector<std::vector<int>> members;  // of each set, as the search takes them
  std::vector<int> magnitudeOf;           // a's column of each of the model's, -1 where none
};

SetColumns setMembers(OsiClpSolverInterface& solver, const ColumnModel& model) {
  std::vector<int> magnitudeOf(static_cast<std::size_t>(model.ncols), -1);
  std::vector<std::vector<int>> members;
  for (const ColumnSet& set : model.sets) {
    std::vector<int> cols;
    for (const int col : set.cols) {
      const auto k = static_cast<std::size_t>(col);
      if (model.colLower[k] >= 0.0) {
        cols.push_back(col);
        continue;
      }
      if (magnitudeOf[k] < 0) {
        magnitudeOf[k] = solver.getNumCols();
        const double upper = std::max(-model.colLower[k], model.colUpper[k]);
        solver.addCol(0, nullptr, nullptr, 0.0, upper, 0.0);
        for (const double sign : {-1.0, 1.0}) {
          const int entries[] = {magnitudeOf[k], col};
          const double coefs[] = {1.0, sign};
          solver.addRow(2, entries, coefs, 0.0, COIN_DBL_MAX);
        }
      }
      cols.push_back(magnitudeOf[k]);
    }
    members.push_back(std::move(cols));
  }
  return {std::move(members), std::move(magnitudeOf)};
}

// Preprocessing is skipped for models that have them: they name the model's columns.
void addObjects(CbcModel& cbc, const ColumnModel& model,
                const std::vector<std::vector<int>>& members) {
  std::vector<std::unique_ptr<CbcObject>> objects;
  for (const auto& column : model.semiContinuous) {
    const double points[] = {0.0, 0.0, column.lower, column.upper};
    objects.push_back(std::make_unique<CbcLotsize>(&cbc, column.col, 2, points, true));
  }
  for (std::size_t s = 0; s < model.sets.size(); ++s) {
    const ColumnSet& set = model.sets[s];
    objects.push_back(std::make_unique<CbcSOS>(&cbc, static_cast<int>(set.cols.size()),
                                               members[s].data(), set.weights.data(),
                                               static_cast<int>(s), set.type));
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

// original: the model's column of each of the search's, or none where they are the same.
void setPriorities(CbcModel& cbc, const std::vector<int>& priorities, const int* original) {
  if (priorities.empty()) {
    return;
  }
  OsiObject** objects = cbc.objects();
  for (int k = 0; k < cbc.numberObjects(); ++k) {
    int col = columnOf(objects[k]);
    if (col < 0) {
      continue;
    }
    col = original != nullptr ? original[col] : col;
    objects[k]->setPriority(priorities[static_cast<std::size_t>(col)]);
  }
}

// The root LP alone first, as the cbc program solves it: branch and bound takes a MIP whose
// relaxation is unbounded for an infeasible one. Its log stays quiet; interrupts and limits reach
// it. A root that settles the outcome (no relaxed solution, a stop) gives it; otherwise the search
// starts from its basis. Without presolve, Clp's presolve stays off too, as in the cbc program.
std::optional<Solved> solveRoot(OsiClpSolverInterface& solver, const Settings& settings,
                                Progress& progress) {
  ClpSimplex& clp = *solver.getModelPtr();
  ClpSolve options;
  if (!settings.presolve) {
    options.setPresolveType(ClpSolve::presolveOff);
  }
  solver.setSolveOptions(withoutSignalHandler(options));
  // The cbc program's perturbation, which the search's LPs keep.
  constexpr int kCbcPerturbation = 50;
  clp.setPerturbation(kCbcPerturbation);
  const LpEvents events(progress);
  clp.passInEventHandler(&events);
  applyLimits(clp, settings);
  solver.initialSolve();
  const ClpEventHandler none;
  clp.passInEventHandler(&none);
  clp.setMaximumIterations(INT_MAX);
  clp.setMaximumWallSeconds(-1.0);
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

// What the root LP and preprocessing used of the limits.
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
void offerStarts(CbcModel& cbc, const OsiSolverInterface& given, const ColumnModel& model,
                 const Settings& settings, const Preprocessing& preprocessing,
                 const std::vector<int>& magnitudeOf) {
  for (const auto& start : settings.mipStarts) {
    std::unique_ptr<OsiSolverInterface> lp(given.clone());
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
    if (!lp->isProvenOptimal()) {
      continue;
    }
    const double* x = lp->getColSolution();
    std::vector<double> point(x, x + lp->getNumCols());
    // The LP leaves a set member's magnitude anywhere above it, which the set may not allow.
    for (std::size_t j = 0; j < magnitudeOf.size(); ++j) {
      if (magnitudeOf[j] >= 0) {
        point[static_cast<std::size_t>(magnitudeOf[j])] = std::abs(point[j]);
      }
    }
    if (preprocessing.active()) {
      point = preprocessing.toProcessed(point);
    }
    cbc.setBestSolution(point.data(), static_cast<int>(point.size()), COIN_DBL_MAX, true);
  }
}

// The size of a row's side: its larger finite bound, at least 1.
double rowSize(const ColumnModel& model, std::size_t row) {
  double size = 1.0;
  for (const double bound : {model.rowLower[row], model.rowUpper[row]}) {
    if (std::abs(bound) < COIN_DBL_MAX) {
      size = std::max(size, std::abs(bound));
    }
  }
  return size;
}

// Cbc takes a value within its integer tolerance of an integer as integral and rounds it in the
// solution it reports: a column with the coefficient a moves its rows by up to a times the
// tolerance, and a node whose LP leaned on that fraction may have cut off better solutions (a
// coefficient of 1e8 at 1e-8). Where a row could move by more than a thousandth of its size, the
// tolerance is made small enough that such a node branches instead, down to what the LP's own
// accuracy allows.
double integerTolerance(const ColumnModel& model) {
  constexpr double kCbcDefault = 1e-6;
  constexpr double kRowShare = 1e-3;
  constexpr double kLeast = 1e-10;
  double tolerance = kCbcDefault;
  const CoinPackedMatrix& matrix = model.matrix;
  for (int j = 0; j < matrix.getNumCols(); ++j) {
    if (model.integer[static_cast<std::size_t>(j)] == 0) {
      continue;
    }
    const CoinBigIndex start = matrix.getVectorStarts()[j];
    for (CoinBigIndex k = start; k < start + matrix.getVectorLengths()[j]; ++k) {
      const auto row = static_cast<std::size_t>(matrix.getIndices()[k]);
      const double share = kRowShare * rowSize(model, row) / std::abs(matrix.getElements()[k]);
      tolerance = std::min(tolerance, share);
    }
  }
  return std::max(kLeast, tolerance);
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

// The search's outcome, its best solution checked against the model: a solution that fails the
// check is not reported; the last one that held is, as a solution found, or where there is none
// the run ends not solved, with the reason.
Solved outcomeOf(CbcModel& cbc, SearchSolutions& solutions, const Progress& progress,
                 RootUse root) {
  Solved solved;
  solved.stop = stopOf(cbc, progress);
  solved.found = foundOf(cbc);
  SearchSolutions::Answer answer = solutions.answer(cbc);
  solved.x = std::move(answer.x);
  if (answer.failure) {
    solved.failure =
        "The best solution the search found fails the model's conditions: " + *answer.failure + ".";
  }
  if (!answer.provenBest && solved.found == Found::Optimal) {
    solved.found = Found::Feasible;
  }
  if (solved.found != Found::Infeasible && solved.found != Found::Unbounded) {
    solved.bestBound = cbc.getBestPossibleObjValue();
  }
  solved.nodes = cbc.getNodeCount();
  solved.iterations = root.iterations + cbc.getIterationCount();
  return solved;
}

// Cbc warns that there are no integer columns where preprocessing fixed them all, once as it
// looks for them and once as the search starts: the caller's model has discrete columns.
void quietenNoIntegers(CbcModel& cbc) {
  constexpr int kNoIntegers = 3007;
  constexpr int kNeverPrinted = 4;
  cbc.messagesPointer()->setDetailMessages(kNeverPrinted, kNoIntegers, kNoIntegers + 1);
}

Solved infeasibleByPreprocessing(RootUse root) {
  Solved solved;
  solved.found = Found::Infeasible;
  solved.iterations = root.iterations;
  return solved;
}

Solved solveMip(const ColumnModel& model, const Settings& settings, Progress& progress) {
  // The handlers outlive the models, which keep pointers to them.
  MessageForwarder messages(progress);
  // The LP solves inside the search stay quiet, as in the cbc program: one per node would bury
  // the search's own log.
  CoinMessageHandler quietLp;
  quietLp.setLogLevel(0);
  OsiClpSolverInterface solver;
  solver.passInMessageHandler(&quietLp);
  loadSolver(solver, model);
  const SetColumns sets = setMembers(solver, model);
  const auto start = std::chrono::steady_clock::now();
  if (std::optional<Solved> settled = solveRoot(solver, settings, progress)) {
    return *settled;
  }
  const auto secondsSinceStart = [start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // Preprocessing renames the columns the caller hears each node's LP point in; it has what is
  // left of the time limit, and is skipped where none is, as in the cbc program.
  Preprocessing preprocessing;
  const double secondsLeft = settings.timeLimit - secondsSinceStart();
  if (settings.presolve && !progress.listensToNodes() &&
      (settings.timeLimit <= 0 || secondsLeft > 0)) {
    if (preprocessing.run(solver, model, !settings.mipStarts.empty(),
                          settings.timeLimit > 0 ? secondsLeft : 0.0,
                          &quietLp) == Preprocessing::Outcome::Infeasible) {
      return infeasibleByPreprocessing(RootUse{solver.getIterationCount(), 0.0});
    }
  }
  const RootUse root{solver.getIterationCount(), secondsSinceStart()};
  CbcModel cbc(preprocessing.active() ? preprocessing.processed() : solver);
  const double increment = cutoffIncrement(solver, settings);
  SearchSolutions solutions(progress, model, preprocessing, increment);
  MipEvents events(progress, solutions);
  cbc.passInMessageHandler(&messages);
  cbc.setLogLevel(progress.listensToMessages() ? 1 : 0);
  quietenNoIntegers(cbc);
  cbc.solver()->passInMessageHandler(&quietLp);
  cbc.passInEventHandler(&events);
  // Processor time costs a system call, which Cbc makes several times a node.
  cbc.setUseElapsedTime(true);
  cbc.setIntegerTolerance(integerTolerance(model));
  progress.watch(&cbc);
  cbc.findIntegers(false);
  const int* original = nullptr;
  if (preprocessing.active()) {
    original = preprocessing.process()->originalColumns();
  }
  addObjects(cbc, model, sets.members);
  setPriorities(cbc, settings.priorities, original);
  if (settings.cuts) {
    addCbcCutGenerators(cbc);
  }
  if (settings.heuristics) {
    addCbcHeuristics(cbc);
  }
  setCbcSearchDefaults(cbc);
  setLimits(cbc, settings, increment, root);
  offerStarts(cbc, solver, model, settings, preprocessing, sets.magnitudeOf);
  cbc.branchAndBound();
  Solved solved = outcomeOf(cbc, solutions, progress, root);
  progress.watch(nullptr);
  return solved;
}

}  // namespace
}  // namespace xprs_engine

void xprs_mip_solve(const xprs_engine::ColumnModel& model, const xprs_engine::Settings& settings,
                    xprs_engine::Progress& progress, xprs_engine::Solved& solved) {
  solved = xprs_engine::solveMip(model, settings, progress);
}
