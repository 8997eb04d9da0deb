#pragma once

// What an optimisation does and leaves behind: the events it raises on the way (messages,
// callbacks, candidates for the pool, interrupts), its answers to the enumerator and the values
// it leaves to be read. The engine reports a solve in these terms; a test scripts a run in them.

#include <xprs.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace xprs_impl {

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

}  // namespace xprs_impl
