// The test interface: reads of the library's state, failure injection, scripts and evaluation.

#include <cstring>
#include <stdexcept>
#include <thread>

#include "engine/convexity.h"
#include "engine/lp_barrier.h"
#include "engine/method_child.h"
#include "engine/mip_search.h"
#include "engine/qp_solver.h"
#include "journal.h"
#include "run.h"

using namespace xprs_impl;

namespace {

// Takes the state mutex only for the liveness test and releases it on return, so the caller's
// member access afterwards runs outside that lock. It throws std::invalid_argument for a handle
// that is not live as this kind, and otherwise returns the same handle so calls chain, as in
// checked(prob, Kind::Problem)->setup.
template <typename Handle>
Handle checked(Handle handle, Kind kind) {
  std::lock_guard lock(stateMutex());
  if (!isLive(handle, kind)) {
    throw std::invalid_argument("Not a live handle.");
  }
  return handle;
}

// Copies the live objects of one kind into a vector of typed handles while holding the state
// mutex. The order is the one liveObjects gives.
template <typename Handle>
std::vector<Handle> liveOf(Kind kind) {
  std::lock_guard lock(stateMutex());
  std::vector<Handle> handles;
  for (const void* handle : liveObjects(kind)) {
    handles.push_back(static_cast<Handle>(const_cast<void*>(handle)));
  }
  return handles;
}

// Finds the argument through Call::arg, which throws std::out_of_range when the name is absent. It
// throws std::invalid_argument when the variant holds another alternative; for example, a null
// pointer argument (std::monostate) read as a number throws. The reference points into the call's
// args.
template <typename T>
const T& argAs(const xprs_test::Call& call, std::string_view name) {
  const auto* value = std::get_if<T>(&call.arg(name));
  if (value == nullptr) {
    throw std::invalid_argument("Argument " + std::string(name) + " has another type.");
  }
  return *value;
}

// Keeps only each registration's function pointer, as void*, in the order the vector holds them.
template <typename Registered>
std::vector<void*> functionsOf(const std::vector<Registered>& callbacks) {
  std::vector<void*> functions;
  for (const auto& callback : callbacks) {
    functions.push_back(reinterpret_cast<void*>(callback.function));
  }
  return functions;
}

// Requires both a problem-owned control and the type asked for, so reading a double control
// through intControl throws instead of misreading it.
void requireProblemControl(int control, ControlType type) {
  if (controlOwner(control) != ControlOwner::Problem || controlType(control) != type) {
    throw std::invalid_argument("No problem control " + std::to_string(control) + " of that type.");
  }
}

template <typename Handle>
void queueMessages(Handle handle, Kind kind, std::string_view function,
                   std::vector<xprs_test::Message> messages) {
  // The function name is copied into a std::string because the queued script outlives the caller's
  // string_view.
  std::lock_guard lock(stateMutex());
  addCallMessages(handle, kind, std::string(function), std::move(messages));
}

void requireColumns(XPRSprob prob, const std::vector<double>& x) {
  // Only fewer values than columns are refused; a longer x passes.
  if (static_cast<int>(x.size()) < columnCount(*prob)) {
    throw std::invalid_argument("Fewer values than columns.");
  }
}

}  // namespace

namespace xprs_test {

// This is a linear search by name, and the first entry with that name wins.
const Value& Call::arg(std::string_view name) const {
  for (const auto& entry : args) {
    if (entry.name == name) {
      return entry.value;
    }
  }
  throw std::out_of_range("No argument " + std::string(name) + " in " + function + ".");
}

bool Call::isNull(std::string_view name) const {
  // An absent name throws std::out_of_range rather than answering false.
  return std::holds_alternative<std::monostate>(arg(name));
}

long long Call::integer(std::string_view name) const {
  return argAs<long long>(*this, name);
}

double Call::real(std::string_view name) const {
  return argAs<double>(*this, name);
}

const std::string& Call::text(std::string_view name) const {
  return argAs<std::string>(*this, name);
}

std::vector<long long> Call::integers(std::string_view name) const {
  return argAs<std::vector<long long>>(*this, name);
}

std::vector<int> Call::ints(std::string_view name) const {
  // Values are stored as long long, so this narrows each one into a new vector returned by value,
  // unlike reals and texts, which return references.
  const auto& values = argAs<std::vector<long long>>(*this, name);
  return std::vector<int>(values.begin(), values.end());
}

const std::vector<double>& Call::reals(std::string_view name) const {
  return argAs<std::vector<double>>(*this, name);
}

const std::vector<std::string>& Call::texts(std::string_view name) const {
  return argAs<std::vector<std::string>>(*this, name);
}

std::vector<XPRSprob> problems() {
  auto all = liveOf<XPRSprob>(Kind::Problem);
  // Drops every problem that has a parent, which leaves only top-level problems.
  std::erase_if(all, [](XPRSprob prob) { return prob->parent != nullptr; });
  return all;
}

Model model(XPRSprob prob) {
  return checked(prob, Kind::Problem)->model.snapshot();
}

SolveSetup setup(XPRSprob prob) {
  return checked(prob, Kind::Problem)->setup;
}

std::string problemName(XPRSprob prob) {
  return checked(prob, Kind::Problem)->name;
}

int intControl(XPRSprob prob, int control) {
  requireProblemControl(control, ControlType::Int);
  return intControlOf(*checked(prob, Kind::Problem), control);
}

double dblControl(XPRSprob prob, int control) {
  requireProblemControl(control, ControlType::Double);
  return dblControlOf(*checked(prob, Kind::Problem), control);
}

std::string strControl(XPRSprob prob, int control) {
  requireProblemControl(control, ControlType::String);
  return strControlOf(*checked(prob, Kind::Problem), control);
}

void setIntAttrib(XPRSprob prob, int attrib, int value) {
  // The value is keyed by attribute number; a second call for the same attribute overwrites the
  // first. The number itself is not checked.
  checked(prob, Kind::Problem)->forcedIntAttribs[attrib] = value;
}

void setDblAttrib(XPRSprob prob, int attrib, double value) {
  checked(prob, Kind::Problem)->forcedDblAttribs[attrib] = value;
}

bool isLive(const void* handle) {
  std::lock_guard lock(stateMutex());
  // True when the handle is live as any of the three kinds, all tested under one lock.
  return xprs_impl::isLive(handle, Kind::Problem) || xprs_impl::isLive(handle, Kind::Pool) ||
         xprs_impl::isLive(handle, Kind::Enumerator);
}

int initCount() {
  std::lock_guard lock(stateMutex());
  return initCounter();
}

Callbacks callbacks(XPRSprob prob) {
  checked(prob, Kind::Problem);
  // Returns four lists, each in the order of its registration vector.
  return {functionsOf(prob->messageCallbacks), functionsOf(prob->intSolCallbacks),
          functionsOf(prob->optNodeCallbacks), functionsOf(prob->checkTimeCallbacks)};
}

std::vector<XPRSsolpool> pools() {
  return liveOf<XPRSsolpool>(Kind::Pool);
}

std::vector<XPRSsolenum> enumerators() {
  return liveOf<XPRSsolenum>(Kind::Enumerator);
}

std::vector<PoolSolution> poolSolutions(XPRSsolpool msp) {
  return checked(msp, Kind::Pool)->solutions;
}

int addPoolSolution(XPRSsolpool msp, std::vector<double> x, double objective) {
  return storeSolution(checked(msp, Kind::Pool), std::move(x), objective);
}

std::vector<XPRSprob> attached(XPRSsolpool msp) {
  return checked(msp, Kind::Pool)->attached;
}

int poolIntControl(XPRSsolpool msp, int control) {
  const auto& controls = checked(msp, Kind::Pool)->intControls;
  auto it = controls.find(control);
  // Uses the value set on the pool if there is one, and otherwise defaultIntControl; a control
  // never set reads as its default.
  return it != controls.end() ? it->second : defaultIntControl(control);
}

int enumIntControl(XPRSsolenum mse, int control) {
  const auto& controls = checked(mse, Kind::Enumerator)->intControls;
  auto it = controls.find(control);
  return it != controls.end() ? it->second : defaultIntControl(control);
}

void setEnumIntAttrib(XPRSsolenum mse, int attrib, int value) {
  checked(mse, Kind::Enumerator)->forcedIntAttribs[attrib] = value;
}

bool hasMessageHandler(const void* poolOrEnumerator) {
  std::lock_guard lock(stateMutex());
  // Pools are tested first, then enumerators, all under one lock; a handle that is neither throws.
  if (xprs_impl::isLive(poolOrEnumerator, Kind::Pool)) {
    return static_cast<const xo_solpool_struct*>(poolOrEnumerator)->handler != nullptr;
  }
  if (xprs_impl::isLive(poolOrEnumerator, Kind::Enumerator)) {
    return static_cast<const xo_solenum_struct*>(poolOrEnumerator)->handler != nullptr;
  }
  throw std::invalid_argument("Not a live pool or enumerator.");
}

void emitMessage(XPRSprob prob, const char* text, int length, int type) {
  checked(prob, Kind::Problem);
  // A length of 0 or more is used as given. A negative length means the text's strlen, for example
  // "abc" with -1 gives 3. A null text with a negative length gives 0.
  int size = length >= 0 ? length : (text != nullptr ? static_cast<int>(std::strlen(text)) : 0);
  sendProblemMessage(prob, text, size, type);
}

void emitMessage(XPRSsolpool msp, const char* text, int type, int code) {
  checked(msp, Kind::Pool);
  // Pool and enumerator messages carry a type and a code but no length, and go to the installed
  // handler with its data.
  sendHandlerMessage(msp->handler, msp->handlerData, msp, text, type, code);
}

void emitMessage(XPRSsolenum mse, const char* text, int type, int code) {
  checked(mse, Kind::Enumerator);
  sendHandlerMessage(mse->handler, mse->handlerData, mse, text, type, code);
}

std::vector<Call> journal() {
  return journalCopy();
}

std::vector<Call> calls(std::string_view function) {
  // Copies the whole journal and then filters it, so callCount costs as much as a full copy.
  auto all = journalCopy();
  std::erase_if(all, [function](const Call& call) { return call.function != function; });
  return all;
}

std::size_t callCount(std::string_view function) {
  return calls(function).size();
}

void clearJournal() {
  std::lock_guard lock(stateMutex());
  clearJournalEntries();
}

void setJournalling(bool on) {
  xprs_impl::setJournalling(on);
}

void faultMipSearches(SearchFault fault, bool withoutPreprocessingToo) {
  // None clears the plan. Any other value is cast to the engine's enum by its underlying value, so
  // both enums must list the faults in the same order.
  if (fault == SearchFault::None) {
    xprs_engine::planSearchFaults(std::nullopt);
    return;
  }
  xprs_engine::planSearchFaults(xprs_engine::SearchFaults{
      static_cast<xprs_engine::SearchFault>(fault), withoutPreprocessingToo});
}

void faultLpBarriers(SearchFault fault) {
  // Passed as its integer value, so None is 0.
  xprs_engine::planLpBarrierFault(static_cast<int>(fault));
}

void limitMipSearch(std::size_t memoryBytes) {
  // Zero restores the engine's own budget (std::nullopt).
  if (memoryBytes == 0) {
    xprs_engine::replaceMipBudget(std::nullopt);
    return;
  }
  xprs_engine::replaceMipBudget(xprs_engine::MipBudget{memoryBytes});
}

void limitConvexityTest(std::size_t factorEntries, double operations) {
  // factorEntries 0 restores the engine's budget, whatever operations holds.
  if (factorEntries == 0) {
    xprs_engine::replaceRunBudget(std::nullopt);
    return;
  }
  xprs_engine::ConvexityBudget budget;
  // Setting both the least and the most entries to factorEntries pins one block's factor size to
  // exactly that count.
  budget.leastEntries = budget.mostEntries = factorEntries;
  budget.mostOperations = operations;
  xprs_engine::replaceRunBudget(budget);
}

void limitQuadraticMethods(std::size_t memoryBytes, double operations, double simplexSeconds) {
  // memoryBytes 0 restores all three limits, even when operations or simplexSeconds are nonzero.
  if (memoryBytes == 0) {
    xprs_engine::replaceQuadraticBudget(std::nullopt);
    return;
  }
  xprs_engine::replaceQuadraticBudget(
      xprs_engine::QpBudget{memoryBytes, operations, simplexSeconds});
}

void limitNames(std::size_t chars) {
  xprs_impl::setNameLimit(chars);
}

void failStoreReallocation(int nth) {
  if (nth < 0) {
    throw std::invalid_argument("Injection needs nth >= 0.");
  }
  // Stores nth - 1. nth 0 gives -1, which storeReallocationFailurePending reads as nothing pending
  // and which reset also writes; nth 3 gives 2.
  xprs_impl::reallocationsBeforeFailure = nth - 1;
}

bool storeReallocationFailurePending() {
  return xprs_impl::reallocationsBeforeFailure >= 0;
}

void injectFailure(std::string_view function, int nth, int code, std::string text) {
  // Refuses an nth below 1 and a zero code.
  if (nth < 1 || code == 0) {
    throw std::invalid_argument("Injection needs nth >= 1 and a code.");
  }
  addInjection(std::string(function), nth, Failure{code, std::move(text)});
}

void scriptRun(XPRSprob prob, Run run) {
  checked(prob, Kind::Problem);
  // checked has already released the state mutex, so this lock is taken again in sequence, not
  // nested.
  std::lock_guard lock(stateMutex());
  queueRun(prob, std::move(run));
}

std::size_t pendingRuns(XPRSprob prob) {
  checked(prob, Kind::Problem);
  std::lock_guard lock(stateMutex());
  return queuedRuns(prob);
}

void setScriptedOnly(XPRSprob prob, bool scriptedOnly) {
  checked(prob, Kind::Problem);
  std::lock_guard lock(stateMutex());
  prob->scriptedOnly = scriptedOnly;
}

void scriptMessages(XPRSprob prob, std::string_view function, std::vector<Message> messages) {
  queueMessages(prob, Kind::Problem, function, std::move(messages));
}

void scriptMessages(XPRSsolpool msp, std::string_view function, std::vector<Message> messages) {
  queueMessages(msp, Kind::Pool, function, std::move(messages));
}

void scriptMessages(XPRSsolenum mse, std::string_view function, std::vector<Message> messages) {
  queueMessages(mse, Kind::Enumerator, function, std::move(messages));
}

std::vector<RunRecord> runs() {
  std::lock_guard lock(stateMutex());
  return runRecords();
}

bool waitUntilRunning(std::chrono::milliseconds timeout) {
  return waitForRun(timeout);
}

double formulaValue(const std::vector<Token>& tokens, const std::vector<double>& x) {
  // Evaluates from the raw pointer and count; no problem handle is involved.
  return evaluateFormula(tokens, x.data(), static_cast<int>(x.size()));
}

double rowActivity(XPRSprob prob, int row, const std::vector<double>& x) {
  checked(prob, Kind::Problem);
  requireColumns(prob, x);
  // x is checked before the row, and a row must lie in [0, rowCount).
  if (row < 0 || row >= rowCount(*prob)) {
    throw std::invalid_argument("Row out of range.");
  }
  return rowActivityAt(*prob, row, x.data());
}

double objectiveValue(XPRSprob prob, int objidx, const std::vector<double>& x) {
  checked(prob, Kind::Problem);
  requireColumns(prob, x);
  const auto& objectives = prob->model.objectives;
  // objidx is bounded by the size of the model's objectives vector.
  if (objidx < 0 || objidx >= static_cast<int>(objectives.size())) {
    throw std::invalid_argument("Objective out of range.");
  }
  return objectiveAt(*prob, objidx, x.data());
}

void reset() {
  // Holds the state mutex throughout, so it calls the internal clearJournalEntries and
  // setJournalling rather than clearJournal, which would take the same mutex again.
  std::lock_guard lock(stateMutex());
  destroyAll();
  clearJournalEntries();
  clearInjections();
  clearRuns();
  xprs_impl::setJournalling(true);
  faultMipSearches(SearchFault::None, false);
  faultLpBarriers(SearchFault::None);
  limitMipSearch(0);
  limitConvexityTest(0, 0.0);
  limitQuadraticMethods(0, 0.0, 0.0);
  xprs_engine::endIdleWorkers();
  limitNames(0);
  // -1 means no reallocation failure is pending, the same as failStoreReallocation(0).
  xprs_impl::reallocationsBeforeFailure = -1;
}

}  // namespace xprs_test
