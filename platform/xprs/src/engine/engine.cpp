// The engine's run: what it cannot solve, objectives by priority, and the outcome in the form the
// stand-in stores.

#include "engine.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <string>

#include <CoinFinite.hpp>

#include "coefficient_limits.h"
#include "convexity.h"
#include "data_limits.h"
#include "empty_domains.h"
#include "ignored_controls.h"
#include "mip_module.h"
#include "mip_search.h"
#include "mip_verdict.h"
#include "objectives.h"
#include "solvers.h"

namespace xprs_engine {
namespace {

Listeners listenersOf(const xo_prob_struct& prob) {
  return {!prob.messageCallbacks.empty(), !prob.intSolCallbacks.empty(),
          !prob.optNodeCallbacks.empty(), !prob.checkTimeCallbacks.empty(),
          xprs_impl::intControlOf(prob, xprs_impl::kOutputLogControl)};
}

Solved solveMip(MipSolve mip, const ColumnModel& model, const Settings& settings,
                Progress& progress) {
  Solved solved;
  mip(model, settings, progress, solved);
  return solved;
}

constexpr double kFeasibilityTolerance = 1e-6;
// Type of the optimisation that ran: linear or MIP, plus 2 for formulas.
constexpr int kLinear = 0;
constexpr int kMip = 1;
constexpr int kNonlinear = 2;

int optimisationType(const xprs_impl::StoredModel& model) {
  const bool mip = hasDiscreteEntities(model);
  const bool formulas = !model.rows.formulas.empty();
  return (mip ? kMip : kLinear) + (formulas ? kNonlinear : 0);
}

// The stop status of a run that ended in an error: the engine could not solve the model.
constexpr int kErrorStop = 7;
// The stop status of a run that memory ran out for.
constexpr int kMemoryStop = 8;

int stopStatus(Stop stop) {
  switch (stop) {
    case Stop::TimeLimit:
      return 1;
    case Stop::NodeLimit:
      return 3;
    case Stop::IterationLimit:
      return 4;
    case Stop::Interrupted:
      return XPRS_INTERRUPT_USER;
    case Stop::Numerical:
      return 13;
    default:
      return 0;
  }
}

int solutionStatus(Found found) {
  switch (found) {
    case Found::Optimal:
      return 1;
    case Found::Feasible:
      return 2;
    case Found::Infeasible:
      return 3;
    case Found::Unbounded:
      return 4;
    default:
      return 0;
  }
}

// Columns outside their bounds and rows outside theirs at the last point of an LP run. The rows'
// activities and bounds come from the stored rows, which an LP's translation copies unchanged
// but for range pairs: the translated matrix is gone after the last solve.
void markInfeasible(const xo_prob_struct& prob, const ColumnModel& model, const Solved& solved,
                    xprs_impl::Run& run) {
  if (solved.iterate.empty()) {
    return;
  }
  for (int j = 0; j < model.ncols; ++j) {
    const double value = solved.iterate[static_cast<std::size_t>(j)];
    if (value < model.colLower[static_cast<std::size_t>(j)] - kFeasibilityTolerance ||
        value > model.colUpper[static_cast<std::size_t>(j)] + kFeasibilityTolerance) {
      run.infeasibleCols.push_back(j);
    }
  }
  for (int i = 0; i < model.nrows; ++i) {
    const double value = xprs_impl::rowActivityAt(prob, i, solved.iterate.data());
    const Bounds bounds = rowBounds(prob.model.rows.view(static_cast<std::size_t>(i)));
    if (value < bounds.lower - kFeasibilityTolerance ||
        value > bounds.upper + kFeasibilityTolerance) {
      run.infeasibleRows.push_back(i);
    }
  }
}

// Duals and reduced costs as the caller's objective sees them.
std::vector<double> callerSense(std::vector<double> values, int sense) {
  for (double& value : values) {
    value *= sense;
  }
  return values;
}

void storeSolution(const xo_prob_struct& prob, const Solved& solved, xprs_impl::Run& run) {
  if (!solved.hasSolution()) {
    return;
  }
  run.x = solved.x;
  std::vector<double> slacks;
  const auto& rhs = prob.model.rows.rhs;
  slacks.reserve(rhs.size());
  for (int i = 0; i < static_cast<int>(rhs.size()); ++i) {
    slacks.push_back(rhs[static_cast<std::size_t>(i)] -
                     xprs_impl::rowActivityAt(prob, i, solved.x.data()));
  }
  run.slacks = std::move(slacks);
  run.dblAttribs[XPRS_ATTR_OBJECTIVE] = xprs_impl::objectiveAt(prob, 0, solved.x.data());
}

xprs_impl::Run describe(const xo_prob_struct& prob, const ColumnModel& model, const Solved& solved,
                        bool lastOfOne, double seconds) {
  xprs_impl::Run run;
  run.stopStatus = stopStatus(solved.stop);
  run.solStatus = solutionStatus(solved.found);
  storeSolution(prob, solved, run);
  if (!solved.duals.empty()) {
    run.duals = callerSense(solved.duals, model.sense);
    run.redCosts = callerSense(solved.redCosts, model.sense);
  }
  if (!solved.colBasis.empty()) {
    run.colBasis = solved.colBasis;
    run.rowBasis = solved.rowBasis;
  }
  if (solved.bestBound && lastOfOne) {
    run.dblAttribs[XPRS_ATTR_BESTBOUND] = model.callerObjective(*solved.bestBound);
  } else if (run.dblAttribs.count(XPRS_ATTR_OBJECTIVE) != 0) {
    run.dblAttribs[XPRS_ATTR_BESTBOUND] = run.dblAttribs[XPRS_ATTR_OBJECTIVE];
  }
  if (!model.isMip()) {
    markInfeasible(prob, model, solved, run);
  }
  run.intAttribs[XPRS_ATTR_NODES] = solved.nodes;
  run.intAttribs[XPRS_ATTR_ITERATIONS] = solved.iterations;
  run.dblAttribs[XPRS_ATTR_SOLVETIME] = seconds;
  return run;
}

bool solvedToTheEnd(const Solved& solved) {
  return solved.stop == Stop::Normal && solved.hasSolution() &&
         (solved.found == Found::Optimal || solved.found == Found::Feasible);
}

// The next best solutions can be told apart by their binaries alone: a model whose discrete
// columns are all binary, without sets, semi-continuous columns or a quadratic objective.
bool enumerable(const ColumnModel& model) {
  if (!model.isMip() || !model.sets.empty() || !model.semiContinuous.empty() ||
      model.hasQuadratic()) {
    return false;
  }
  for (int j = 0; j < model.ncols; ++j) {
    const auto k = static_cast<std::size_t>(j);
    if (model.integer[k] != 0 && (model.colLower[k] < 0.0 || model.colUpper[k] > 1.0)) {
      return false;
    }
  }
  return true;
}

// A row that x alone of all binary points violates: at least one binary must differ from x.
void excludeBinaries(ColumnModel& model, const std::vector<double>& x) {
  std::vector<int> cols;
  std::vector<double> coefs;
  double ones = 0.0;
  for (int j = 0; j < model.ncols; ++j) {
    const auto k = static_cast<std::size_t>(j);
    if (model.integer[k] == 0) {
      continue;
    }
    const bool one = x[k] > 0.5;
    cols.push_back(j);
    coefs.push_back(one ? -1.0 : 1.0);
    ones += one ? 1.0 : 0.0;
  }
  model.addRow(cols, coefs, 1.0 - ones, COIN_DBL_MAX);
}

// An enumeration goes on after the best solution: every solution found so far is excluded and the
// search runs again, so that the next best one is found and offered to the enumeration's handler,
// until there is none, the handler or a full pool ends the run, a search stops early, or the
// enumeration did not keep a search's best solution (no later search finds a better one). No
// solution is offered twice. The outcome is that of the best solution, with the nodes of every
// search.
void enumerateNextBest(MipSolve mip, ColumnModel& model, const Settings& settings,
                       Progress& progress, Solved& best) {
  Solved last = best;
  while (last.found == Found::Optimal && last.stop == Stop::Normal && !progress.stopRequested() &&
         progress.keptLastSolution()) {
    for (const std::vector<double>& x : progress.takeIncumbents()) {
      excludeBinaries(model, x);
    }
    last = solveMip(mip, model, settings, progress);
    best.nodes += last.nodes;
    best.iterations += last.iterations;
  }
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::optional<std::string> whyNotSolvable(const xprs_impl::StoredModel& model,
                                          const std::vector<ObjectiveGroup>& groups) {
  if (auto reason = unsolvable(model)) {
    return reason;
  }
  if (groups.size() > 1 && !model.quadObjective.empty()) {
    return "The engine does not solve several priorities of objectives with a quadratic one.";
  }
  return std::nullopt;
}

// The library refuses a quadratic objective that is not convex for its sense before it solves,
// unless told not to check; the engine cannot solve one either way.
std::string whyNotConvex(const xo_prob_struct& prob, int sense) {
  const std::string need = sense > 0 ? "minimising needs a positive semidefinite Q."
                                     : "maximising needs a negative semidefinite Q.";
  if (xprs_impl::intControlOf(prob, xprs_impl::kCheckConvexityControl) != 0) {
    return "The quadratic objective is not convex for its sense: " + need;
  }
  return "The engine cannot solve a quadratic objective that is not convex for its sense: " + need;
}

// The call fails with the reason, and the run ends as one that met an error.
Outcome notSolved(std::string reason, int type) {
  Outcome outcome;
  outcome.failure = std::move(reason);
  outcome.run.returnCode = xprs_impl::kErrorCode;
  outcome.run.stopStatus = kErrorStop;
  outcome.run.optimizeType = type;
  return outcome;
}

// Names the first empty column, else the first empty row.
std::string emptyDomainText(const xprs_impl::StoredModel& stored, const EmptyDomains& empty) {
  if (!empty.cols.empty()) {
    const int j = empty.cols.front();
    return "The bounds of column " + xprs_impl::columnName(stored, static_cast<std::size_t>(j)) +
           " leave it no value; the model is infeasible.";
  }
  const int i = empty.rows.front();
  return "The bounds of row " + xprs_impl::rowName(stored, static_cast<std::size_t>(i)) +
         " leave it no activity; the model is infeasible.";
}

// Nothing was solved: the empty columns and rows are what makes an LP infeasible.
Outcome infeasible(const xo_prob_struct& prob, const ColumnModel& model, const EmptyDomains& empty,
                   int type, double seconds) {
  Solved solved;
  solved.found = Found::Infeasible;
  Outcome outcome;
  outcome.run = describe(prob, model, solved, true, seconds);
  outcome.run.optimizeType = type;
  if (!model.isMip()) {
    outcome.run.infeasibleCols = empty.cols;
    outcome.run.infeasibleRows = empty.rows;
  }
  return outcome;
}

// The time limit ran out or an interrupt came before the solver started: no solution, no
// iterations.
Outcome stoppedBeforeSolving(const xo_prob_struct& prob, int type, double seconds,
                             Stop stop = Stop::TimeLimit) {
  Solved solved;
  solved.stop = stop;
  Outcome outcome;
  outcome.run = describe(prob, ColumnModel{}, solved, true, seconds);
  outcome.run.optimizeType = type;
  return outcome;
}

const char* const kConvexityUnsettled =
    "The convexity of the quadratic objective was not established: its test would take more "
    "memory or work than it is allowed. Any solution found is locally optimal; it is not known to "
    "be the global optimum.";

// The convexity test of the objective that carries the quadratic terms, within the run's time
// limit and stopped by an interrupt. It ends the run where Q is not convex or the test was
// stopped; an unsettled test is told, and the run goes on to an optimum that is only local.
std::optional<Outcome> testConvexity(const xo_prob_struct& prob,
                                     const std::vector<ObjectiveGroup>& groups,
                                     Deadline::Clock::time_point start, const Deadline& deadline,
                                     RunEvents& events, const Listeners& listeners,
                                     bool& localOptimum) {
  const auto carrier = std::find_if(groups.begin(), groups.end(),
                                    [](const auto& group) { return group.quadraticWeight != 0.0; });
  if (prob.model.quadObjective.empty() || carrier == groups.end()) {
    return std::nullopt;
  }
  const int sense = carrier->quadraticWeight > 0 ? 1 : -1;
  ConvexityBudget budget = runBudget();
  budget.stop = [&] { return deadline.passed() || events.stopRequested(); };
  const int type = optimisationType(prob.model);
  switch (convexityOf(prob.model.quadObjective, sense, budget)) {
    case Convexity::NotConvex: {
      std::string reason = whyNotConvex(prob, sense);
      tell(events, listeners, reason, kWarningMessage);
      return notSolved(std::move(reason), type);
    }
    case Convexity::Stopped:
      return stoppedBeforeSolving(prob, type, secondsSince(start),
                                  events.stopRequested() ? Stop::Interrupted : Stop::TimeLimit);
    case Convexity::Unsettled:
      tell(events, listeners, kConvexityUnsettled, kWarningMessage);
      localOptimum = true;
      return std::nullopt;
    case Convexity::Convex:
      return std::nullopt;
  }
  return std::nullopt;
}

// An optimum the engine cannot certify global is told as a nonlinear optimisation's, whose optimal
// solution status stands for a local optimum. Rows that leave no point are infeasible whatever the
// objective, so other statuses keep the type.
void markLocalOptimum(xprs_impl::Run& run) {
  if (run.solStatus == solutionStatus(Found::Optimal)) {
    run.optimizeType += kNonlinear;
  }
}

// A solution whose objective value reads as infinite is no optimum the caller could use.
std::optional<std::string> objectiveBeyondInfinity(const xprs_impl::Run& run) {
  const auto objective = run.dblAttribs.find(XPRS_ATTR_OBJECTIVE);
  if (objective == run.dblAttribs.end() || withinInfinity(objective->second)) {
    return std::nullopt;
  }
  return objectiveBeyondInfinityText(objective->second);
}

// The engine's run, which may run out of memory.
Outcome solveModel(const xo_prob_struct& prob, RunEvents& events) {
  const auto start = std::chrono::steady_clock::now();
  const Listeners listeners = listenersOf(prob);
  const int type = optimisationType(prob.model);
  std::vector<ObjectiveGroup> groups = objectiveGroups(prob.model);
  // Coefficients first: the convexity test reads the quadratic ones.
  std::optional<std::string> reason = refusedCoefficient(prob.model, groups);
  if (!reason) {
    reason = whyNotSolvable(prob.model, groups);
  }
  if (reason) {
    tell(events, listeners, *reason, kWarningMessage);
    return notSolved(std::move(*reason), type);
  }
  ColumnModel model = translateColumns(prob.model);
  roundIntegerBounds(model, xprs_impl::dblControlOf(prob, xprs_impl::kMipTolControl));
  for (std::string& warning : ignoredControlWarnings(prob, model.isMip())) {
    tell(events, listeners, std::move(warning), kWarningMessage);
  }
  useObjective(model, prob.model, groups.front());
  Settings settings = readSettings(prob, model);
  // The time limit holds from the start of the run, while the rows are translated too; the solver
  // has what is left of it.
  const Deadline deadline(start, settings.timeLimit);
  bool localOptimum = false;
  if (auto ended = testConvexity(prob, groups, start, deadline, events, listeners, localOptimum)) {
    return std::move(*ended);
  }
  if (!translateRows(model, prob.model, deadline)) {
    return stoppedBeforeSolving(prob, type, secondsSince(start));
  }
  if (auto bigM = refusedBigM(model, prob.model)) {
    tell(events, listeners, *bigM, kWarningMessage);
    return notSolved(std::move(*bigM), type);
  }
  if (const EmptyDomains empty = settleEmptyDomains(model, prob.model); empty.any()) {
    tell(events, listeners, emptyDomainText(prob.model, empty), kInfoMessage);
    return infeasible(prob, model, empty, type, secondsSince(start));
  }
  // Cbc's search runs in the method worker, where it can end only its own process.
  const MipSolve mip = model.isMip() ? &searchInWorker : nullptr;
  settings.timeLimit = deadline.secondsLeftOf(settings.timeLimit);
  Progress progress(events, listeners, settings, model);
  const MipRun mipRun{[mip](const ColumnModel& searched, const Settings& given, Progress& told) {
                        return solveMip(mip, searched, given, told);
                      },
                      [&prob](ColumnModel& relaxed, const Settings& given, Progress& told) {
                        return solveLp(relaxed, prob.model, given, told, false);
                      },
                      events, listeners};
  Solved solved;
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const bool lastUse = k + 1 == groups.size();
    if (lastUse) {
      useObjective(model, prob.model, std::move(groups[k]));
    } else {
      useObjective(model, prob.model, groups[k]);
    }
    solved = mip != nullptr ? solveMipConfirmed(mipRun, model, settings, progress)
                            : solveLp(model, prob.model, settings, progress, lastUse);
    progress.endOfLog();
    if (k + 1 == groups.size() || !solvedToTheEnd(solved)) {
      break;
    }
    holdObjective(model, groups[k], solved.x);
    // Neither the starting basis nor the cutoff fits the objective and rows that follow.
    settings.basisRows.reset();
    settings.basisCols.reset();
    settings.cutoff.reset();
  }
  if (solved.failure) {
    tell(events, listeners, *solved.failure, kWarningMessage);
    return notSolved(std::move(*solved.failure), type);
  }
  if (events.enumerates() && groups.size() == 1 && solved.found == Found::Optimal &&
      enumerable(model)) {
    enumerateNextBest(mip, model, settings, progress, solved);
  }
  Outcome outcome;
  outcome.run = describe(prob, model, solved, groups.size() == 1, secondsSince(start));
  outcome.run.optimizeType = type;
  if (localOptimum) {
    markLocalOptimum(outcome.run);
  }
  if (auto reason = objectiveBeyondInfinity(outcome.run)) {
    tell(events, listeners, *reason, kWarningMessage);
    return notSolved(std::move(*reason), type);
  }
  return outcome;
}

}  // namespace

// Memory that runs out stops the run as the library stops for it, with the reason as a warning;
// what the engine held is gone by then, so the warning finds room.
Outcome solve(const xo_prob_struct& prob, RunEvents& events) {
  try {
    return solveModel(prob, events);
  } catch (const std::bad_alloc&) {
    std::string reason = "Out of memory while solving the model.";
    try {
      tell(events, listenersOf(prob), reason, kWarningMessage);
    } catch (const std::bad_alloc&) {
      // The stop status still tells.
    }
    Outcome outcome = notSolved(std::move(reason), optimisationType(prob.model));
    outcome.run.stopStatus = kMemoryStop;
    return outcome;
  }
}

}  // namespace xprs_engine
