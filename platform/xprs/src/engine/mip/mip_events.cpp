// The members of Progress that read a CbcModel, and the event handler that calls them; they live
// in the MIP module with the rest of what links Cbc.

#include "mip_events.h"

#include "incumbent_check.h"

#include <CbcModel.hpp>
#include <OsiSolverInterface.hpp>

#include <algorithm>
#include <cmath>

namespace xprs_engine {
namespace {

bool samePoint(const std::vector<double>& a, const std::vector<double>& b) {
  constexpr double kTolerance = 1e-6;  // Cbc's integer tolerance
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](double u, double v) {
           return std::abs(u - v) <= kTolerance;
         });
}

}  // namespace

bool Progress::solutionTimeUp(const CbcModel& model) {
  if (!solutionTimeUp_ && solutionTimeLimit_.count() > 0 && model.bestSolution() != nullptr) {
    solutionTimeUp_ = std::chrono::steady_clock::now() - start_ >= solutionTimeLimit_;
  }
  return solutionTimeUp_;
}

xprs_impl::CallbackState Progress::callbackState(const CbcModel& model, double objective) const {
  xprs_impl::CallbackState state;
  state.intAttribs[XPRS_ATTR_NODES] = model.getNodeCount();
  state.dblAttribs[XPRS_ATTR_CALLBACKOBJECTIVE] = model_.callerObjective(objective);
  if (incumbent_ < std::numeric_limits<double>::max()) {
    state.dblAttribs[XPRS_ATTR_OBJECTIVE] = model_.callerObjective(incumbent_);
  }
  state.dblAttribs[XPRS_ATTR_BESTBOUND] = model_.callerObjective(model.getBestPossibleObjValue());
  return state;
}

void Progress::offerIncumbent(const CbcModel& model, std::vector<double> x, double value) {
  if (value >= incumbent_) {
    return;
  }
  // Cbc reports an incumbent again once it has cleaned its values: a rounding error apart.
  if (samePoint(x, lastIncumbent_)) {
    return;
  }
  incumbent_ = value;
  lastIncumbent_ = x;
  incumbents_.push_back(x);
  if (listeners_.intSol) {
    events_.fire(xprs_impl::IntSol{callbackState(model, value)}, x);
  }
  events_.fire(xprs_impl::Candidate{std::move(x), model_.callerObjective(value)});
}

void Progress::node(const CbcModel& model) {
  if (!listeners_.optNode) {
    return;
  }
  const OsiSolverInterface& solver = *model.solver();
  xprs_impl::OptNode event;
  event.state = callbackState(model, solver.getObjValue());
  const double* x = solver.getColSolution();
  events_.fire(event, std::vector<double>(x, x + model_.ncols));
}

namespace {

// The objective's value at x, without its constant.
double objectiveAt(const ColumnModel& model, const std::vector<double>& x) {
  double value = 0.0;
  for (std::size_t j = 0; j < x.size(); ++j) {
    value += model.objective[j] * x[j];
  }
  return value;
}

}  // namespace

void SearchSolutions::offer(const CbcModel& search, std::vector<double> x, double value) {
  offered_ = true;
  offeredValue_ = value;
  offeredX_ = x;
  progress_->offerIncumbent(search, std::move(x), value);
}

// Cbc's value decides whether to look: mapping a solution back costs LP solves.
void SearchSolutions::look(CbcModel& search) {
  const double* best = search.bestSolution();
  const double value = search.getMinimizationObjValue();
  if (best == nullptr || value >= lastSeen_) {
    return;
  }
  lastSeen_ = value;
  std::vector<double> x = preprocessing_->active()
                              ? preprocessing_->bestInModel(search)
                              : std::vector<double>(best, best + model_->ncols);
  const double objective = objectiveAt(*model_, x);
  if (!improves(objective) || incumbentFailure(*model_, x.data())) {
    return;  // a failure: the search's end says why
  }
  offer(search, std::move(x), objective);
}

SearchSolutions::Answer SearchSolutions::answer(CbcModel& search) {
  if (search.bestSolution() == nullptr) {
    return {offeredX_, true, std::nullopt};
  }
  std::vector<double> x =
      preprocessing_->active()
          ? preprocessing_->bestInModel(search)
          : std::vector<double>(search.bestSolution(), search.bestSolution() + model_->ncols);
  const double objective = objectiveAt(*model_, x);
  if (!improves(objective)) {
    return {offeredX_, true, std::nullopt};
  }
  if (auto why = incumbentFailure(*model_, x.data())) {
    if (!offered_) {
      return {{}, false, std::move(why)};
    }
    // The caller has heard of a solution that holds: it stays the answer, as a solution found.
    progress_->message(("The best solution the search found fails the model's conditions: " + *why +
                        ". The best solution that holds them is reported instead.")
                           .c_str(),
                       'W');
    return {offeredX_, false, std::nullopt};
  }
  offer(search, x, objective);
  return {std::move(x), true, std::nullopt};
}

CbcEventHandler::CbcAction MipEvents::event(CbcEvent whichEvent) {
  CbcModel* search = model_;
  if (search == progress_->watched()) {
    solutions_->look(*search);
    if (whichEvent == node) {
      progress_->node(*search);
    }
    progress_->checkTime();
    if (progress_->solutionTimeUp(*search)) {
      return stop;
    }
  }
  return progress_->stopRequested() ? stop : noAction;
}

}  // namespace xprs_engine
