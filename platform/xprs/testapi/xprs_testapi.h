#pragma once

// Test interface of the stand-in optimiser library: read what the library was given, make calls
// fail on purpose and script what the next optimisation does. Only tests include this header.

#include <problem_data.h>
#include <run_outcome.h>
#include <xprs.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#define XPRS_TEST_API __attribute__((visibility("default")))

namespace xprs_test {

// ---------------------------------------------------------------------------------------------
// Stored model
// ---------------------------------------------------------------------------------------------

using xprs_impl::Column;
using xprs_impl::Directives;
using xprs_impl::FileRequest;
using xprs_impl::MipStart;
using xprs_impl::Model;
using xprs_impl::Objective;
using xprs_impl::Preset;
using xprs_impl::QuadTerm;
using xprs_impl::Row;
using xprs_impl::Set;
using xprs_impl::SolveSetup;
using xprs_impl::Token;

XPRS_TEST_API std::vector<XPRSprob> problems();  // live problems the caller created, oldest first
XPRS_TEST_API Model model(XPRSprob prob);
XPRS_TEST_API SolveSetup setup(XPRSprob prob);
XPRS_TEST_API std::string problemName(XPRSprob prob);
// Current control values; std::invalid_argument for a number that is no problem control of the
// type asked for.
XPRS_TEST_API int intControl(XPRSprob prob, int control);
XPRS_TEST_API double dblControl(XPRSprob prob, int control);
XPRS_TEST_API std::string strControl(XPRSprob prob, int control);
// Forces an attribute's value over what the library would report, until reset.
XPRS_TEST_API void setIntAttrib(XPRSprob prob, int attrib, int value);
XPRS_TEST_API void setDblAttrib(XPRSprob prob, int attrib, double value);
XPRS_TEST_API bool isLive(const void* handle);
XPRS_TEST_API int initCount();  // XPRSinit calls not yet matched by XPRSfree

// Callback registrations of a problem, in the order they are called.
struct Callbacks {
  std::vector<void*> message;
  std::vector<void*> intSol;
  std::vector<void*> optNode;
  std::vector<void*> checkTime;
};
XPRS_TEST_API Callbacks callbacks(XPRSprob prob);

// ---------------------------------------------------------------------------------------------
// Solution pool and enumerator
// ---------------------------------------------------------------------------------------------

using xprs_impl::PoolSolution;

XPRS_TEST_API std::vector<XPRSsolpool> pools();
XPRS_TEST_API std::vector<XPRSsolenum> enumerators();
XPRS_TEST_API std::vector<PoolSolution> poolSolutions(XPRSsolpool msp);
XPRS_TEST_API int addPoolSolution(XPRSsolpool msp, std::vector<double> x, double objective);
XPRS_TEST_API std::vector<XPRSprob> attached(XPRSsolpool msp);
XPRS_TEST_API int poolIntControl(XPRSsolpool msp, int control);
XPRS_TEST_API int enumIntControl(XPRSsolenum mse, int control);
XPRS_TEST_API void setEnumIntAttrib(XPRSsolenum mse, int attrib, int value);
XPRS_TEST_API bool hasMessageHandler(const void* poolOrEnumerator);

// Sends a message through the handlers installed on a problem, pool or enumerator now, outside
// any call. A null text is passed as null; length -1 means the text's length.
XPRS_TEST_API void emitMessage(XPRSprob prob, const char* text, int length, int type);
XPRS_TEST_API void emitMessage(XPRSsolpool msp, const char* text, int type, int code);
XPRS_TEST_API void emitMessage(XPRSsolenum mse, const char* text, int type, int code);

// ---------------------------------------------------------------------------------------------
// Journal of calls and failure injection
// ---------------------------------------------------------------------------------------------

// A null pointer argument is std::monostate; arrays are copied within the counts given.
using Value = std::variant<std::monostate, long long, double, std::string, std::vector<long long>,
                           std::vector<double>, std::vector<std::string>>;

struct Arg {
  std::string name;
  Value value;
};

struct Call {
  std::string function;
  const void* handle = nullptr;  // problem, pool or enumerator; null for library calls
  std::vector<Arg> args;
  int result = 0;

  XPRS_TEST_API const Value& arg(std::string_view name) const;  // std::out_of_range if absent
  XPRS_TEST_API bool isNull(std::string_view name) const;
  XPRS_TEST_API long long integer(std::string_view name) const;
  XPRS_TEST_API double real(std::string_view name) const;
  XPRS_TEST_API const std::string& text(std::string_view name) const;
  XPRS_TEST_API std::vector<long long> integers(std::string_view name) const;
  XPRS_TEST_API std::vector<int> ints(std::string_view name) const;
  XPRS_TEST_API const std::vector<double>& reals(std::string_view name) const;
  XPRS_TEST_API const std::vector<std::string>& texts(std::string_view name) const;
};

XPRS_TEST_API std::vector<Call> journal();
XPRS_TEST_API std::vector<Call> calls(std::string_view function);
XPRS_TEST_API std::size_t callCount(std::string_view function);
XPRS_TEST_API void clearJournal();
// Whether calls and optimisation runs (runs()) are journalled: on from the start in a program that
// links this interface (journal_from_start.cpp) and after reset, off in any other program.
// Benchmarks and the soak turn it off, since copying every argument costs more than most calls do
// and a long run would keep every record. Failure injection works either way.
XPRS_TEST_API void setJournalling(bool on);

// The nth call of function from now on (1: the next one) does nothing, returns code and leaves
// text as the object's last error (the library's, for calls without a live object).
XPRS_TEST_API void injectFailure(std::string_view function, int nth, int code, std::string text);

// How Cbc's search, which runs in a process of the engine's own, can end that process.
enum class SearchFault { None, Abort, Crash, OutOfMemory };

// From now on each MIP search meets fault as it starts: every search, or only those that
// preprocess; None or reset() ends it. For tests of a search that ends its process.
XPRS_TEST_API void faultMipSearches(SearchFault fault, bool withoutPreprocessingToo);

// From now on Clp's barrier on each LP, which runs in a process of the engine's own, meets fault
// as it starts; None or reset() ends it. For tests of a barrier that ends its process.
XPRS_TEST_API void faultLpBarriers(SearchFault fault);

// From now on a MIP search may add at most memoryBytes of memory to its process, instead of the
// engine's own budget, which 0 or reset() brings back.
XPRS_TEST_API void limitMipSearch(std::size_t memoryBytes);

// From now on the engine's convexity test of a quadratic objective may hold at most factorEntries
// entries of factors for one block and do at most operations multiply-adds, instead of its own
// budget, which factorEntries 0 or reset() brings back. For tests of an objective beyond it.
XPRS_TEST_API void limitConvexityTest(std::size_t factorEntries, double operations);

// From now on the engine's methods for a quadratic objective may add at most memoryBytes of
// resident memory each, the barrier may start only a factorisation of at most operations
// multiply-adds, and the simplex from the bounds may take at most simplexSeconds; memoryBytes 0 or
// reset() brings back the engine's own budget. For tests of a method beyond it.
XPRS_TEST_API void limitQuadraticMethods(std::size_t memoryBytes, double operations,
                                         double simplexSeconds);

// From now on the row names and the column names may each take at most chars characters, their
// ends included, instead of 4 GiB; 0 or reset() brings back 4 GiB. For tests of the limit.
XPRS_TEST_API void limitNames(std::size_t chars);

// The nth reallocation from now on of the arrays that hold a problem's model (the rows' entries and
// values, the names) fails as if memory ran out; nth 0 or reset() cancels it.
XPRS_TEST_API void failStoreReallocation(int nth);
// Whether a failure failStoreReallocation asked for is still to come.
XPRS_TEST_API bool storeReallocationFailurePending();

// ---------------------------------------------------------------------------------------------
// Scripted optimisation
// ---------------------------------------------------------------------------------------------

// The runs a test scripts are told in the engine's own terms.
using xprs_impl::CallbackState;
using xprs_impl::Candidate;
using xprs_impl::CheckTime;
using xprs_impl::CullAnswer;
using xprs_impl::Event;
using xprs_impl::Interrupt;
using xprs_impl::IntSol;
using xprs_impl::Message;
using xprs_impl::OptNode;
using xprs_impl::Run;
using xprs_impl::SolutionValues;
using xprs_impl::Source;
using xprs_impl::WaitForInterrupt;

// Queues what the next XPRSoptimize, XPRStune or XPRS_mse_opt of prob does, first in first out.
// With nothing queued the engine solves the model, unless prob is scripted only; then an
// optimisation with nothing queued finds no solution. Unless the run gives them, the objective
// value and the best bound are those of objective 0 at the run's solution. A run whose vectors do
// not have one value per column or row of the current model, or whose infeasible indices lie
// outside it, is refused with std::invalid_argument; an optimisation fails when the model changed
// so that its script no longer fits.
XPRS_TEST_API void scriptRun(XPRSprob prob, Run run);
XPRS_TEST_API std::size_t pendingRuns(XPRSprob prob);
XPRS_TEST_API void setScriptedOnly(XPRSprob prob, bool scriptedOnly = true);

// Delivers messages through the problem's message callbacks (the pool's or enumerator's handler)
// inside the next call of function made on that object, before the call does its work. Scripts
// for one function are used in the order given. std::invalid_argument for a handle not live.
XPRS_TEST_API void scriptMessages(XPRSprob prob, std::string_view function,
                                  std::vector<Message> messages);
XPRS_TEST_API void scriptMessages(XPRSsolpool msp, std::string_view function,
                                  std::vector<Message> messages);
XPRS_TEST_API void scriptMessages(XPRSsolenum mse, std::string_view function,
                                  std::vector<Message> messages);

// What happened inside one optimisation call.
struct RunRecord {
  std::string function;
  XPRSprob prob = nullptr;
  XPRSprob callbackProb = nullptr;  // the separate handle passed to callbacks (now destroyed)
  std::vector<int> nodeFeasible;    // the feasible flag each node callback left
  std::vector<int> checkTimeResults;
  std::vector<int> handlerResults;  // enumeration handler return values
  std::vector<int> rejectFlags;
  std::vector<int> cutoffFlags;
  bool interrupted = false;
  int stopStatus = 0;
};

XPRS_TEST_API std::vector<RunRecord> runs();
XPRS_TEST_API bool waitUntilRunning(std::chrono::milliseconds timeout);

// ---------------------------------------------------------------------------------------------
// Evaluation of the stored model at a point x (one value per column)
// ---------------------------------------------------------------------------------------------

// std::invalid_argument for malformed input.
XPRS_TEST_API double formulaValue(const std::vector<Token>& tokens, const std::vector<double>& x);
XPRS_TEST_API double rowActivity(XPRSprob prob, int row, const std::vector<double>& x);
XPRS_TEST_API double objectiveValue(XPRSprob prob, int objidx, const std::vector<double>& x);

// Forgets everything: retires live objects (their handles stay invalid, their scripts go with
// them), empties the journal, injections and run records, and leaves the library uninitialised.
XPRS_TEST_API void reset();

}  // namespace xprs_test
