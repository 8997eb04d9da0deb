// Optimisation, tuning, interruption and the problem callbacks. An optimisation plays the next
// script queued for its problem: it fires the scripted events through the installed callbacks and
// leaves the scripted results behind. With nothing queued the engine solves the model, firing the
// same events from inside its run, and its outcome is stored like a script's.

#include <algorithm>
#include <climits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>

#include "engine/engine.h"
#include "journal.h"
#include "run.h"

using namespace xprs_impl;

namespace xprs_impl {
namespace {

// An enumeration whose pool is full and whose handler neither made room nor rejected the new
// solution stops with this stop status.
constexpr int kSolutionLimitStop = 6;

std::vector<xprs_test::RunRecord>& runRecordList() {
  static std::vector<xprs_test::RunRecord> records;
  return records;
}

std::atomic<int>& activeRuns() {
  static std::atomic<int> count{0};
  return count;
}

// COIN-OR keeps process-wide state that its runs change: every branch and bound draws from
// CoinDrand48, whose seed is one static shared by Cbc, Clp and Cgl. Two engine runs on different
// threads would race on it, so engine runs take turns. Recursive, so that a callback may still
// optimise another problem from inside a run.
std::recursive_mutex& engineMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

bool hasFormulas(const xo_prob_struct& prob) {
  return !prob.model.rows.formulas.empty();
}

bool isMip(const xo_prob_struct& prob) {
  return intAttribOf(prob, XPRS_ATTR_MIPENTITIES) != 0 || intAttribOf(prob, XPRS_ATTR_SETS) != 0 ||
         intAttribOf(prob, XPRS_ATTR_INDICATORS) != 0;
}

// Nothing scripted: the optimisation of the model's kind ran and found no solution.
xprs_impl::Run defaultRun(const xo_prob_struct& prob) {
  xprs_impl::Run run;
  run.optimizeType = (isMip(prob) ? 1 : 0) + (hasFormulas(prob) ? 2 : 0);
  return run;
}

// The next script, or none when the engine is to solve the model.
std::optional<xprs_impl::Run> nextScript(xo_prob_struct& prob) {
  std::lock_guard lock(stateMutex());
  if (prob.scripts.empty()) {
    if (prob.scriptedOnly) {
      return defaultRun(prob);
    }
    return std::nullopt;
  }
  xprs_impl::Run run = std::move(prob.scripts.front());
  prob.scripts.pop_front();
  return run;
}

template <typename Callbacks>
auto snapshot(const Callbacks& callbacks) {
  return callbacks;  // callbacks may register further callbacks while they run
}

class Runner : public xprs_engine::RunEvents {
 public:
  Runner(const char* function, XPRSprob prob, const Enumeration* enumeration, xprs_impl::Run script)
      : prob_(prob), enumeration_(enumeration), script_(std::move(script)) {
    record_.function = function;
    record_.prob = prob;
  }

  RunOutcome run() {
    const RunState state(*this);
    for (const auto& event : script_.events) {
      if (prob_->interruptReason != 0) {
        break;
      }
      std::visit([this](const auto& e) { handle(e); }, event);
      if (stopped_) {
        break;
      }
    }
    return end();
  }

  // The engine's run; the script describes the model's kind until the outcome replaces it.
  RunOutcome runEngine() {
    const RunState state(*this);
    // The room the stored model grew into would stay unused beside the solver's copy all the run
    // long; it is given back first.
    prob_->model.compact();
    xprs_engine::Outcome outcome = [this] {
      const std::lock_guard engineTurn(engineMutex());
      return xprs_engine::solve(*prob_, *this);
    }();
    script_ = std::move(outcome.run);
    failure_ = std::move(outcome.failure);
    return end();
  }

  void fire(const xprs_impl::Event& event) override {
    std::visit([this](const auto& e) { handle(e); }, event);
  }
  void fire(const xprs_impl::Event& event, const std::vector<double>& x) override {
    currentSolution_ = &x;
    fire(event);
    currentSolution_ = nullptr;
  }
  bool stopRequested() const override { return stopped_ || prob_->interruptReason != 0; }
  bool enumerates() const override { return enumeration_ != nullptr; }
  bool keptLastSolution() const override { return keptLast_; }

  void handle(const xprs_impl::Message& message);
  void handle(const xprs_impl::IntSol& event);
  void handle(const xprs_impl::OptNode& event);
  void handle(const xprs_impl::CheckTime& event);
  void handle(const xprs_impl::Candidate& candidate);
  void handle(const xprs_impl::Interrupt& interrupt) { prob_->interruptReason = interrupt.reason; }
  void handle(const xprs_impl::WaitForInterrupt& wait);

 private:
  // The problem counts as being optimised from the start of a run to every way out of it, an
  // exception's included (the store out of memory while packing, a callback's failure).
  class RunState {
   public:
    explicit RunState(Runner& runner) : runner_(runner) {
      try {
        runner_.begin();
      } catch (...) {
        runner_.leave();
        throw;
      }
    }
    ~RunState() { runner_.leave(); }
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

   private:
    Runner& runner_;
  };

  void begin();
  RunOutcome end();
  void leave() noexcept;
  Results results(int stop, int interrupt) const;
  template <typename Body>
  void withCallbackProblem(const xprs_impl::CallbackState& state, Body body);
  std::vector<XPRSsolpool> attachedPools() const;
  bool poolFull() const;

  XPRSprob prob_;
  const Enumeration* enumeration_;
  xprs_impl::Run script_;
  xprs_test::RunRecord record_;
  XPRSprob child_ = nullptr;
  bool stopped_ = false;
  bool limitReached_ = false;
  bool keptLast_ = true;  // whether the enumeration stored the last solution it was offered
  std::string failure_;
  const std::vector<double>* currentSolution_ = nullptr;
  bool active_ = false;  // from begin() marking the problem as being optimised until leave()
};

void Runner::begin() {
  prob_->interruptReason = 0;
  prob_->results = noResults();
  prob_->results.intAttribs[XPRS_ATTR_OPTIMIZATIONTYPE] = script_.optimizeType;
  prob_->results.pristine = false;
  prob_->running = true;
  ++activeRuns();
  active_ = true;
  if (enumeration_ != nullptr) {
    std::lock_guard lock(stateMutex());
    enumeration_->mse->prob = prob_;
    enumeration_->mse->pool = enumeration_->msp;
    enumeration_->mse->cullAnswers = script_.cullAnswers;
    enumeration_->mse->nextCullAnswer = 0;
  }
}

// Once: another run of the problem may start as soon as it is no longer being optimised.
void Runner::leave() noexcept {
  if (!std::exchange(active_, false)) {
    return;
  }
  if (enumeration_ != nullptr) {
    std::lock_guard lock(stateMutex());
    enumeration_->mse->prob = nullptr;
    enumeration_->mse->pool = nullptr;
  }
  if (child_ != nullptr) {
    try {
      destroyProblem(std::exchange(child_, nullptr));
    } catch (const std::bad_alloc&) {
      // Out of memory retiring it: the callback problem stays until the library's reset.
    }
  }
  prob_->running = false;
  --activeRuns();
}

// The scripted values, with the objective value and the best bound of the solution unless the
// script gives them.
Results Runner::results(int stop, int interrupt) const {
  Results results;
  static_cast<xprs_impl::SolutionValues&>(results) = script_;
  results.available = true;
  results.intAttribs[XPRS_ATTR_SOLSTATUS] = script_.solStatus;
  results.intAttribs[XPRS_ATTR_STOPSTATUS] = stop;
  results.intAttribs[XPRS_ATTR_OPTIMIZATIONTYPE] = script_.optimizeType;
  results.intAttribs[XPRS_ATTR_NLPSTOPSTATUS] = interrupt != 0 ? interrupt : script_.nlpStopStatus;
  if (script_.x) {
    double objective = objectiveAt(*prob_, 0, script_.x->data());
    results.dblAttribs.try_emplace(XPRS_ATTR_OBJECTIVE, objective);
    results.dblAttribs.try_emplace(XPRS_ATTR_BESTBOUND, objective);
  }
  return results;
}

RunOutcome Runner::end() {
  int interrupt = prob_->interruptReason.exchange(0);
  record_.interrupted = interrupt != 0;
  int stop = interrupt != 0 ? interrupt : (limitReached_ ? kSolutionLimitStop : script_.stopStatus);
  for (XPRSsolpool msp : attachedPools()) {
    for (const auto& solution : script_.poolSolutions) {
      storeSolution(msp, solution.x, solution.objective);
    }
  }
  prob_->results = results(stop, interrupt);
  leave();
  record_.stopStatus = stop;
  if (journallingOn()) {
    std::lock_guard lock(stateMutex());
    runRecordList().push_back(record_);
  }
  return {script_.returnCode, stop, script_.solStatus, failure_};
}

std::vector<XPRSsolpool> Runner::attachedPools() const {
  if (enumeration_ != nullptr) {
    return {enumeration_->msp};
  }
  std::vector<XPRSsolpool> pools;
  std::lock_guard lock(stateMutex());
  for (const void* handle : liveObjects(Kind::Pool)) {
    auto msp = static_cast<XPRSsolpool>(const_cast<void*>(handle));
    if (std::find(msp->attached.begin(), msp->attached.end(), prob_) != msp->attached.end()) {
      pools.push_back(msp);
    }
  }
  return pools;
}

// The problem a callback gets: by default a separate handle, as the optimiser's worker threads
// pass. While the callbacks of one event run it reports the attributes the event names.
template <typename Body>
void Runner::withCallbackProblem(const xprs_impl::CallbackState& state, Body body) {
  XPRSprob target = prob_;
  if (!state.ownHandle) {
    if (child_ == nullptr) {
      child_ = newProblem();
      child_->parent = prob_;
      child_->model = prob_->model;
      child_->name = prob_->name;
      child_->intControls = prob_->intControls;
      child_->dblControls = prob_->dblControls;
      child_->strControls = prob_->strControls;
      record_.callbackProb = child_;
    }
    target = child_;
  }
  Results saved = target->results;
  target->results.pristine = false;
  target->results.intAttribs[XPRS_ATTR_OPTIMIZATIONTYPE] = script_.optimizeType;
  for (const auto& [attrib, value] : state.intAttribs) {
    target->results.intAttribs[attrib] = value;
  }
  for (const auto& [attrib, value] : state.dblAttribs) {
    target->results.dblAttribs[attrib] = value;
  }
  if (currentSolution_ != nullptr) {
    target->results.x = *currentSolution_;
  }
  body(target);
  target->results = std::move(saved);
}

void Runner::handle(const xprs_impl::Message& message) {
  switch (message.source) {
    case xprs_impl::Source::Problem:
      deliver(prob_, message);
      break;
    case xprs_impl::Source::Pool:
      for (XPRSsolpool msp : attachedPools()) {
        deliver(msp, message);
      }
      break;
    case xprs_impl::Source::Enumerator:
      if (enumeration_ != nullptr) {
        deliver(enumeration_->mse, message);
      }
      break;
  }
}

void Runner::handle(const xprs_impl::IntSol& event) {
  withCallbackProblem(event.state, [this](XPRSprob target) {
    for (const auto& callback : snapshot(prob_->intSolCallbacks)) {
      callback.function(target, callback.data);
    }
  });
}

void Runner::handle(const xprs_impl::OptNode& event) {
  int feasible = event.feasible;
  withCallbackProblem(event.state, [this, &feasible](XPRSprob target) {
    for (const auto& callback : snapshot(prob_->optNodeCallbacks)) {
      callback.function(target, callback.data, &feasible);
    }
  });
  record_.nodeFeasible.push_back(feasible);
}

void Runner::handle(const xprs_impl::CheckTime& event) {
  withCallbackProblem(event.state, [this](XPRSprob target) {
    for (const auto& callback : snapshot(prob_->checkTimeCallbacks)) {
      int answer = callback.function(target, callback.data);
      record_.checkTimeResults.push_back(answer);
      // A non-zero answer asks the optimiser to stop.
      if (answer != 0) {
        prob_->interruptReason = XPRS_INTERRUPT_USER;
      }
    }
  });
}

bool Runner::poolFull() const {
  int limit = enumeration_->maxsols != nullptr ? *enumeration_->maxsols : INT_MAX;
  std::lock_guard lock(stateMutex());
  return static_cast<long long>(enumeration_->msp->solutions.size()) >= limit;
}

// The enumeration keeps a new solution only where the pool has room after the handler ran; when
// it has none and the handler did not reject the solution, the enumeration stops.
void Runner::handle(const xprs_impl::Candidate& candidate) {
  if (enumeration_ == nullptr) {
    for (XPRSsolpool msp : attachedPools()) {
      storeSolution(msp, candidate.x, candidate.objective);
    }
    return;
  }
  // Once stopped, the enumeration offers nothing more.
  if (stopped_) {
    return;
  }
  keptLast_ = false;
  int maxsols = INT_MAX;
  int* limit = enumeration_->maxsols != nullptr ? enumeration_->maxsols : &maxsols;
  double modified = candidate.objective;
  int reject = 0;
  int cutoff = 0;
  int answer = enumeration_->handler(
      enumeration_->mse, prob_, enumeration_->msp, enumeration_->context, limit, candidate.x.data(),
      static_cast<int>(candidate.x.size()), candidate.objective, &modified, &reject, &cutoff);
  record_.handlerResults.push_back(answer);
  record_.rejectFlags.push_back(reject);
  record_.cutoffFlags.push_back(cutoff);
  if (answer != 0) {
    stopped_ = true;
    return;
  }
  if (reject != 0) {
    return;
  }
  if (poolFull()) {
    stopped_ = limitReached_ = true;
    return;
  }
  storeSolution(enumeration_->msp, candidate.x, candidate.objective);
  keptLast_ = true;
}

void Runner::handle(const xprs_impl::WaitForInterrupt& wait) {
  auto deadline = std::chrono::steady_clock::now() + wait.timeout;
  while (prob_->interruptReason == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

template <typename Function>
int addCallback(const char* name, XPRSprob prob, Function callback, void* data, int priority,
                std::vector<Registered<Function>> xo_prob_struct::*list) {
  CallRecord call(name, prob, Kind::Problem);
  call.integer("callback", reinterpret_cast<long long>(callback));
  call.integer("data", reinterpret_cast<long long>(data)).integer("priority", priority);
  return call.run([&] {
    liveProblem(prob);
    require(callback != nullptr, "No callback given.");
    auto& callbacks = prob->*list;
    // Higher priorities are called first; equal ones in the order they were added.
    auto at = std::find_if(callbacks.begin(), callbacks.end(),
                           [priority](const auto& entry) { return entry.priority < priority; });
    callbacks.insert(at, {callback, data, priority});
  });
}

}  // namespace

RunOutcome runOptimisation(const char* function, XPRSprob prob, const Enumeration* enumeration) {
  require(prob->parent == nullptr, "A callback's problem cannot be optimised.");
  require(!prob->running, "Problem is being optimised.");
  std::optional<xprs_impl::Run> script = nextScript(*prob);
  if (!script) {
    return Runner(function, prob, enumeration, defaultRun(*prob)).runEngine();
  }
  // The model changed since the script was queued.
  if (auto mismatch = scriptMismatch(*prob, *script)) {
    fail("Scripted run does not fit the model. " + *mismatch);
  }
  return Runner(function, prob, enumeration, std::move(*script)).run();
}

void queueRun(XPRSprob prob, xprs_impl::Run run) {
  if (auto mismatch = scriptMismatch(*prob, run)) {
    throw std::invalid_argument(*mismatch);
  }
  prob->scripts.push_back(std::move(run));
}

std::size_t queuedRuns(XPRSprob prob) {
  return prob->scripts.size();
}

std::vector<xprs_test::RunRecord> runRecords() {
  return runRecordList();
}

void clearRuns() {
  runRecordList().clear();
}

bool waitForRun(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (activeRuns() == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void sendProblemMessage(XPRSprob prob, const char* text, int length, int type) {
  for (const auto& callback : snapshot(prob->messageCallbacks)) {
    callback.function(prob, callback.data, text, length, type);
  }
}

void sendHandlerMessage(xprs_msg_handler handler, void* data, void* object, const char* text,
                        int type, int code) {
  if (handler != nullptr) {
    handler(object, data, nullptr, text, type, code);
  }
}

void deliver(XPRSprob prob, const xprs_impl::Message& message) {
  if (message.nullText) {
    sendProblemMessage(prob, nullptr, 0, message.type);
    return;
  }
  int size = static_cast<int>(message.text.size());
  int length = message.length >= 0 ? std::min(message.length, size) : size;
  sendProblemMessage(prob, message.text.c_str(), length, message.type);
}

void deliver(XPRSsolpool msp, const xprs_impl::Message& message) {
  const char* text = message.nullText ? nullptr : message.text.c_str();
  sendHandlerMessage(msp->handler, msp->handlerData, msp, text, message.type, message.code);
}

void deliver(XPRSsolenum mse, const xprs_impl::Message& message) {
  const char* text = message.nullText ? nullptr : message.text.c_str();
  sendHandlerMessage(mse->handler, mse->handlerData, mse, text, message.type, message.code);
}

}  // namespace xprs_impl

extern "C" {

int XPRSoptimize(XPRSprob prob, const char* flags, int* solvestatus, int* solstatus) {
  return CallRecord("XPRSoptimize", prob, Kind::Problem).text("flags", flags).run([&] {
    liveProblem(prob);
    RunOutcome outcome = runOptimisation("XPRSoptimize", prob, nullptr);
    if (solvestatus != nullptr) {
      *solvestatus = outcome.stopStatus;
    }
    if (solstatus != nullptr) {
      *solstatus = outcome.solStatus;
    }
    if (outcome.returnCode != 0) {
      throw Failure{outcome.returnCode,
                    outcome.failure.empty() ? "Optimisation failed." : outcome.failure};
    }
  });
}

int XPRStune(XPRSprob prob, const char* flags) {
  return CallRecord("XPRStune", prob, Kind::Problem).text("flags", flags).run([&] {
    liveProblem(prob);
    RunOutcome outcome = runOptimisation("XPRStune", prob, nullptr);
    if (outcome.returnCode != 0) {
      throw Failure{outcome.returnCode, "Tuning failed."};
    }
  });
}

int XPRSinterrupt(XPRSprob prob, int reason) {
  return CallRecord("XPRSinterrupt", prob, Kind::Problem).integer("reason", reason).run([&] {
    liveProblem(prob);
    require(reason != 0, "Invalid interrupt reason.");
    XPRSprob target = prob->parent != nullptr ? prob->parent : prob;
    // Outside an optimisation there is nothing to stop.
    if (target->running) {
      target->interruptReason = reason;
    }
  });
}

int XPRSaddcbmessage(XPRSprob prob, xprs_message_cb callback, void* data, int priority) {
  return addCallback("XPRSaddcbmessage", prob, callback, data, priority,
                     &xo_prob_struct::messageCallbacks);
}

int XPRSaddcbintsol(XPRSprob prob, xprs_intsol_cb callback, void* data, int priority) {
  return addCallback("XPRSaddcbintsol", prob, callback, data, priority,
                     &xo_prob_struct::intSolCallbacks);
}

int XPRSaddcboptnode(XPRSprob prob, xprs_optnode_cb callback, void* data, int priority) {
  return addCallback("XPRSaddcboptnode", prob, callback, data, priority,
                     &xo_prob_struct::optNodeCallbacks);
}

int XPRSaddcbchecktime(XPRSprob prob, xprs_checktime_cb callback, void* data, int priority) {
  return addCallback("XPRSaddcbchecktime", prob, callback, data, priority,
                     &xo_prob_struct::checkTimeCallbacks);
}

}  // extern "C"
