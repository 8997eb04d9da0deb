#pragma once

// Test interface of the stand-in optimiser library: read what the library was given, make calls
// fail on purpose and script what the next optimisation does. Only tests include this header.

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

struct QuadTerm {
  int col1 = 0;
  int col2 = 0;
  double coef = 0.0;
};

struct Token {
  int type = 0;
  double value = 0.0;
};

struct Column {
  double lb = 0.0;
  double ub = 0.0;
  char type = 'C';
  double limit = 0.0;  // semi-continuous limit
  std::string name;
};

struct Row {
  char type = 'N';
  double rhs = 0.0;
  double range = 0.0;
  // One entry per column, in the order the columns first appeared; repeated entries were summed.
  std::vector<int> cols;
  std::vector<double> coefs;
  // Terms of a symmetric matrix Q as given: (i, j, v) with i != j stands for Q_ij and Q_ji; the
  // row holds x'Qx.
  std::vector<QuadTerm> quad;
  std::vector<Token> formula;  // postfix, ends with the end token; empty when none
  std::string name;
  int indicatorCol = -1;
  int complement = 0;  // 0 no indicator, 1 active at 1, -1 active at 0
};

struct Objective {
  std::vector<double> coefs;  // one per column
  // What column -1 holds: the objective's constant term negated.
  double negatedConstant = 0.0;
  std::map<int, int> intControls;
  std::map<int, double> dblControls;
  std::string name;
};

struct Set {
  char type = '1';
  std::vector<int> cols;
  std::vector<double> weights;
  std::string name;
};

struct Model {
  std::vector<Column> columns;
  std::vector<Row> rows;
  std::vector<Objective> objectives;  // objective 0 always exists
  int sense = XPRS_OBJ_MINIMIZE;
  // Terms of a symmetric matrix Q, one per unordered column pair, the first column not above the
  // second; objective 0 holds 0.5 x'Qx.
  std::vector<QuadTerm> quadObjective;
  std::vector<Set> sets;
};

// What the caller handed over for solving besides the model.
struct Directives {
  std::vector<int> cols;
  std::vector<int> priorities;  // empty when none were given
  std::string dirs;
  std::vector<double> upPseudo;
  std::vector<double> downPseudo;
};

struct MipStart {
  std::vector<double> values;
  std::vector<int> cols;  // empty when the values are of columns 0 .. n - 1
  std::string name;
};

struct Preset {
  std::string description;
  int preset = 0;
  int maxJobs = 0;
  const void* data = nullptr;
};

struct FileRequest {
  std::string function;
  std::string filename;
  std::string flags;
};

struct SolveSetup {
  std::optional<std::vector<int>> basisRows;
  std::optional<std::vector<int>> basisCols;
  std::vector<Directives> directives;
  std::vector<MipStart> mipStarts;
  std::map<int, double> initialValues;  // column -> start value for the nonlinear solver
  std::vector<Preset> presets;
  std::vector<FileRequest> files;  // writeprob, writeprtsol, writebasis, save, in call order
  std::vector<int> fixCalls;       // the options of every fixmipentities call
};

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

struct PoolSolution {
  int id = 0;
  std::vector<double> x;
  double objective = 0.0;
};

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

// From now on each MIP solve loads the MIP engine module from path, afresh, instead of the one
// beside the library that the first MIP solve loads for the process; an empty path or reset() goes
// back to that. For tests of a module that cannot be loaded; a module it does load stays loaded.
XPRS_TEST_API void setMipModulePath(std::string path);

// From now on the engine's convexity test of a quadratic objective may hold at most factorEntries
// entries of factors for one block and do at most operations multiply-adds, instead of its own
// budget, which factorEntries 0 or reset() brings back. For tests of an objective beyond it.
XPRS_TEST_API void limitConvexityTest(std::size_t factorEntries, double operations);

// ---------------------------------------------------------------------------------------------
// Scripted optimisation
// ---------------------------------------------------------------------------------------------

enum class Source { Problem, Pool, Enumerator };

// A message to the problem's message callbacks (or the pool's or enumerator's handlers). As an
// event of an optimisation it goes to the object source names; scripted for a call, to the object
// the call is made on.
struct Message {
  std::string text;
  int type = 1;
  int code = 0;
  Source source = Source::Problem;
  bool nullText = false;
  int length = -1;  // -1: the text's length
};

// Attributes the callback's problem reports while the callback runs.
struct CallbackState {
  bool ownHandle = false;  // false: a separate problem handle is passed
  std::map<int, int> intAttribs;
  std::map<int, double> dblAttribs;
};

struct IntSol {
  CallbackState state;
};

struct OptNode {
  CallbackState state;
  int feasible = 1;
};

struct CheckTime {
  CallbackState state;
};

// Enumeration: a new solution that is handed to the enumeration handler, then stored in the pool
// unless rejected.
struct Candidate {
  std::vector<double> x;
  double objective = 0.0;
};

struct Interrupt {
  int reason = XPRS_INTERRUPT_USER;
};

// Blocks until XPRSinterrupt is called for the running problem or the timeout passes.
struct WaitForInterrupt {
  std::chrono::milliseconds timeout{5000};
};

using Event =
    std::variant<Message, IntSol, OptNode, CheckTime, Candidate, Interrupt, WaitForInterrupt>;

// Answer of XPRS_mse_getcullchoice, used in order; when none is left the library chooses the
// worst objectives (metric 6604) or the oldest solutions (6605).
struct CullAnswer {
  std::vector<int> ids;
  bool reject = false;
  int failCode = 0;
  std::string failText;
  // Reported as the number chosen instead of the number of ids written: plays a faulty library
  // whose count runs past what the caller asked for. The ids written stay within maxcull.
  std::optional<int> reportedCount;
};

// What an optimisation leaves behind to be read: attributes, solution vectors, basis and
// infeasibilities.
struct SolutionValues {
  std::map<int, int> intAttribs;
  std::map<int, double> dblAttribs;
  std::optional<std::vector<double>> x;
  std::optional<std::vector<double>> slacks;
  std::optional<std::vector<double>> duals;
  std::optional<std::vector<double>> redCosts;
  std::optional<std::vector<int>> rowBasis;
  std::optional<std::vector<int>> colBasis;
  std::vector<int> infeasibleCols;
  std::vector<int> infeasibleRows;
};

struct Run : SolutionValues {
  int stopStatus = 0;
  int solStatus = 0;
  int optimizeType = 0;  // 0 linear, 1 MIP, 2 and 3 nonlinear
  int nlpStopStatus = 0;
  std::vector<Candidate> poolSolutions;  // stored in the pools the problem is attached to
  std::vector<Event> events;
  std::vector<CullAnswer> cullAnswers;
  int returnCode = 0;
};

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
