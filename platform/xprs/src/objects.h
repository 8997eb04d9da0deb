#pragma once

// The library's objects behind the C handles, and the process-wide state that ties them together.

#include <xprs.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "control_table.h"
#include "run_outcome.h"
#include "stored_model.h"

namespace xprs_impl {

// Internal failure of a call: becomes the call's return code and the object's last error text.
struct Failure {
  int code;
  std::string text;
};

inline constexpr int kErrorCode = 32;

[[noreturn]] void fail(std::string text);
inline void require(bool ok, const char* text) {
  if (!ok) {
    fail(text);
  }
}

template <typename Function>
struct Registered {
  Function function;
  void* data;
  int priority;
};

// Outcome of the last optimisation of a problem, for the model as it was then.
struct Results : xprs_impl::SolutionValues {
  bool available = false;  // an optimisation has run since the model last changed
  // Known to be what noResults() made: only noResults() sets it, and whoever changes a field of
  // the results in place clears it (model changes come in long runs of calls, each of which asks).
  bool pristine = false;
};

// What a problem reports before its first optimisation and after its model changed.
Results noResults();

// Messages a test scripted to arrive inside the next call of function on an object.
struct CallMessages {
  std::string function;
  std::vector<xprs_impl::Message> messages;
};

}  // namespace xprs_impl

struct xo_prob_struct {
  xprs_impl::StoredModel model;
  xprs_impl::SolveSetup setup;
  std::string name;
  std::map<int, int> intControls;
  std::map<int, double> dblControls;
  std::map<int, std::string> strControls;
  std::map<int, int> forcedIntAttribs;
  std::map<int, double> forcedDblAttribs;
  xprs_impl::Results results;
  std::string lastError;
  std::deque<xprs_impl::Run> scripts;  // what the next optimisations of this problem do
  bool scriptedOnly = false;           // with no script queued: find nothing rather than solve
  std::deque<xprs_impl::CallMessages> callMessages;
  std::vector<xprs_impl::Registered<xprs_message_cb>> messageCallbacks;
  std::vector<xprs_impl::Registered<xprs_intsol_cb>> intSolCallbacks;
  std::vector<xprs_impl::Registered<xprs_optnode_cb>> optNodeCallbacks;
  std::vector<xprs_impl::Registered<xprs_checktime_cb>> checkTimeCallbacks;
  // A problem handed to callbacks during an optimisation of parent.
  xo_prob_struct* parent = nullptr;
  std::atomic<bool> running{false};
  std::atomic<int> interruptReason{0};
};

struct xo_solpool_struct {
  std::vector<xprs_impl::PoolSolution> solutions;
  int nextId = 1;
  std::vector<XPRSprob> attached;
  std::map<int, int> intControls;
  std::map<int, double> dblControls;
  xprs_msg_handler handler = nullptr;
  void* handlerData = nullptr;
  std::string lastError;
  std::deque<xprs_impl::CallMessages> callMessages;
};

struct xo_solenum_struct {
  std::map<int, int> intControls;
  std::map<int, double> dblControls;
  std::map<int, int> forcedIntAttribs;
  xprs_msg_handler handler = nullptr;
  void* handlerData = nullptr;
  std::string lastError;
  std::deque<xprs_impl::CallMessages> callMessages;
  // Set while XPRS_mse_opt runs.
  XPRSprob prob = nullptr;
  XPRSsolpool pool = nullptr;
  std::vector<xprs_impl::CullAnswer> cullAnswers;
  std::size_t nextCullAnswer = 0;
};

namespace xprs_impl {

enum class Kind { Problem, Pool, Enumerator };

// Guards the registry, the journal, injections and scripts; never held while a callback runs.
std::mutex& stateMutex();

// Live handles. Destroyed objects are kept, emptied, so that their addresses are not reused at once
// and a stale handle is recognised; only the latest few hundred of each kind, so that a process
// that creates and destroys objects without end keeps flat memory.
void registerObject(const void* handle, Kind kind);
void retireObject(const void* handle);
bool isLive(const void* handle, Kind kind);
// The same for a problem, taking the state lock.
bool isLiveProblem(const void* handle);
std::vector<const void*> liveObjects(Kind kind);
void keepRetired(std::unique_ptr<xo_prob_struct> prob);
void keepRetired(std::unique_ptr<xo_solpool_struct> pool);
void keepRetired(std::unique_ptr<xo_solenum_struct> mse);
void destroyAll();

// Last error of calls that have no live object to hold it.
void setLibraryError(std::string text);
std::string libraryError();

int& initCounter();

// Lookup that fails the call when the handle is not live.
XPRSprob liveProblem(XPRSprob prob);
XPRSsolpool livePool(XPRSsolpool msp);
XPRSsolenum liveEnumerator(XPRSsolenum mse);

// Creation and destruction shared by the C calls and the library's own callback problems.
XPRSprob newProblem();
void destroyProblem(XPRSprob prob);

// Counts that follow the stored model.
inline int columnCount(const xo_prob_struct& prob) {
  return static_cast<int>(prob.model.columns.size());
}
inline int rowCount(const xo_prob_struct& prob) {
  return static_cast<int>(prob.model.rows.size());
}

// Index checks run once per item; only a refusal builds its message.
[[noreturn]] void refuseColumn(int col);
[[noreturn]] void refuseRow(int row);
inline void requireColumn(const xo_prob_struct& prob, int col) {
  if (col < 0 || col >= columnCount(prob)) {
    refuseColumn(col);
  }
}
inline void requireRow(const xo_prob_struct& prob, int row) {
  if (row < 0 || row >= rowCount(prob)) {
    refuseRow(row);
  }
}

// A model may change only while no optimisation uses it, and never through the problem a callback
// was handed. A change that went through makes the last results stale.
inline void requireModelChangeAllowed(const xo_prob_struct& prob) {
  require(prob.parent == nullptr, "The model cannot be changed through a callback's problem.");
  require(!prob.running, "Problem is being optimised.");
}

// Whether the results are already those of noResults().
inline bool resultsCleared(const Results& results) {
  return results.pristine;
}

static_assert(std::is_nothrow_move_assignable_v<Results>);

// A change of the model about to be made: the results it makes stale are replaced by results made
// beforehand, so that a call refused for memory after it began leaves the results as they were,
// and one that went through cannot fail clearing them.
class ModelChange {
 public:
  explicit ModelChange(xo_prob_struct& prob) : prob_(prob) {
    if (!resultsCleared(prob.results)) {
      cleared_.emplace(noResults());
    }
  }
  // Once the change is made.
  void done() noexcept {
    if (cleared_) {
      prob_.results = std::move(*cleared_);
    }
  }

 private:
  xo_prob_struct& prob_;
  std::optional<Results> cleared_;
};

// Whether an optimisation is using the pool: it is attached to a running problem or an
// enumeration fills it.
bool poolInUse(XPRSsolpool msp);

// Current values; fail for unknown attributes.
int intControlOf(const xo_prob_struct& prob, int control);
double dblControlOf(const xo_prob_struct& prob, int control);
std::string strControlOf(const xo_prob_struct& prob, int control);
int intAttribOf(const xo_prob_struct& prob, int attrib);
double dblAttribOf(const xo_prob_struct& prob, int attrib);

// Formula evaluation; validation runs it on a model without values.
double evaluateFormula(const std::vector<xprs_impl::Token>& tokens, const double* x, int ncols);
void validateFormula(const std::vector<xprs_impl::Token>& tokens, int ncols);

// Values of the stored model at x, which holds one value per column; repeated entries add up.
double rowActivityAt(const xo_prob_struct& prob, int row, const double* x);
double objectiveAt(const xo_prob_struct& prob, int objidx, const double* x);

// Fills a pool's or enumerator's last-error buffers.
void copyHandlerLastError(const std::string& text, int* msgcode, char* msg, int maxbytes,
                          int* nbytes);

// Message delivery.
void sendProblemMessage(XPRSprob prob, const char* text, int length, int type);
void sendHandlerMessage(xprs_msg_handler handler, void* data, void* object, const char* text,
                        int type, int code);
// A scripted message through the problem's callbacks (pool and enumerator: their handlers).
void deliver(XPRSprob prob, const xprs_impl::Message& message);
void deliver(XPRSsolpool msp, const xprs_impl::Message& message);
void deliver(XPRSsolenum mse, const xprs_impl::Message& message);

}  // namespace xprs_impl
