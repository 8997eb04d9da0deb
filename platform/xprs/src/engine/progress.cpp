// Events of a COIN-OR run as the stand-in's events.

#include "progress.h"

#include <CbcModel.hpp>
#include <OsiSolverInterface.hpp>

#include <algorithm>
#include <cmath>

namespace xprs_engine {
namespace {

int messageType(char severity) {
  switch (severity) {
    case 'W':
      return kWarningMessage;
    case 'E':
    case 'S':
      return kErrorMessage;
    default:
      return kInfoMessage;
  }
}

}  // namespace

Listeners listenersOf(const xo_prob_struct& prob) {
  return {!prob.messageCallbacks.empty(), !prob.intSolCallbacks.empty(),
          !prob.optNodeCallbacks.empty(), !prob.checkTimeCallbacks.empty(),
          xprs_impl::intControlOf(prob, xprs_impl::kOutputLogControl)};
}

bool Listeners::hears(int messageType) const {
  constexpr int kWarningsAndErrors = 3;
  constexpr int kErrorsOnly = 4;
  if (!messages || outputLog <= 0)
    return false;
  if (outputLog == kErrorsOnly)
    return messageType == kErrorMessage;
  return outputLog < kWarningsAndErrors || messageType >= kWarningMessage;
}

Progress::Progress(RunEvents& events, Listeners listeners, const Settings& settings,
                   const ColumnModel& model)
    : events_(events),
      listeners_(listeners),
      start_(std::chrono::steady_clock::now()),
      solutionTimeLimit_(settings.solutionTimeLimit),
      checkTimeInterval_(settings.checkTimeIntervalMs),
      lastCheckTime_(start_),
      model_(model) {}

bool Progress::solutionTimeUp(const CbcModel& model) {
  if (!solutionTimeUp_ && solutionTimeLimit_.count() > 0 && model.bestSolution() != nullptr)
    solutionTimeUp_ = std::chrono::steady_clock::now() - start_ >= solutionTimeLimit_;
  return solutionTimeUp_;
}

void tell(RunEvents& events, const Listeners& listeners, std::string text, int type) {
  if (listeners.hears(type))
    events.fire(xprs_test::Message{std::move(text), type});
}

void Progress::message(const char* text, char severity) {
  tell(events_, listeners_, text, messageType(severity));
}

void Progress::checkTime() {
  if (!listeners_.checkTime)
    return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastCheckTime_ < checkTimeInterval_)
    return;
  lastCheckTime_ = now;
  events_.fire(xprs_test::CheckTime{});
}

xprs_test::CallbackState Progress::callbackState(const CbcModel& model, double objective) const {
  xprs_test::CallbackState state;
  state.intAttribs[XPRS_ATTR_NODES] = model.getNodeCount();
  state.dblAttribs[XPRS_ATTR_CALLBACKOBJECTIVE] = model_.callerObjective(objective);
  if (incumbent_ < std::numeric_limits<double>::max())
    state.dblAttribs[XPRS_ATTR_OBJECTIVE] = model_.callerObjective(incumbent_);
  state.dblAttribs[XPRS_ATTR_BESTBOUND] = model_.callerObjective(model.getBestPossibleObjValue());
  return state;
}

namespace {

bool samePoint(const std::vector<double>& a, const std::vector<double>& b) {
  constexpr double kTolerance = 1e-6;  // Cbc's integer tolerance
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](double u, double v) {
           return std::abs(u - v) <= kTolerance;
         });
}

}  // namespace

void Progress::lookForIncumbent(const CbcModel& model) {
  const double* best = model.bestSolution();
  const double value = model.getMinimizationObjValue();
  if (best == nullptr || value >= incumbent_)
    return;
  std::vector<double> x(best, best + model_.ncols);
  // Cbc reports an incumbent again once it has cleaned its values: a rounding error apart.
  if (samePoint(x, lastIncumbent_))
    return;
  incumbent_ = value;
  lastIncumbent_ = x;
  incumbents_.push_back(x);
  if (listeners_.intSol)
    events_.fire(xprs_test::IntSol{callbackState(model, value)}, x);
  events_.fire(xprs_test::Candidate{std::move(x), model_.callerObjective(value)});
}

void Progress::node(const CbcModel& model) {
  if (!listeners_.optNode)
    return;
  const OsiSolverInterface& solver = *model.solver();
  xprs_test::OptNode event;
  event.state = callbackState(model, solver.getObjValue());
  const double* x = solver.getColSolution();
  events_.fire(event, std::vector<double>(x, x + model_.ncols));
}

int MessageForwarder::print() {
  progress_->message(messageBuffer(), currentMessage().severity());
  return 0;
}

int LpEvents::event(Event whichEvent) {
  if (whichEvent == endOfIteration)
    progress_->checkTime();
  // 0 stops the simplex with status 5.
  return progress_->stopRequested() ? 0 : -1;
}

CbcEventHandler::CbcAction MipEvents::event(CbcEvent whichEvent) {
  if (model_ == progress_->watched()) {
    progress_->lookForIncumbent(*model_);
    if (whichEvent == node)
      progress_->node(*model_);
    progress_->checkTime();
    if (progress_->solutionTimeUp(*model_))
      return stop;
  }
  return progress_->stopRequested() ? stop : noAction;
}

}  // namespace xprs_engine
