#pragma once

// What happens inside a COIN-OR run, turned into the stand-in's events: log lines as messages, new
// incumbents as integer solutions and pool candidates, nodes, check-time calls; and the poll that
// lets an interrupt stop the run. COIN-OR clones its handlers, so the clones share one Progress.
// What takes a CbcModel is defined in the MIP module (mip/mip_events.cpp), which alone links Cbc.

#include <ClpEventHandler.hpp>
#include <CoinMessageHandler.hpp>

#include <chrono>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "column_model.h"
#include "engine.h"
#include "settings.h"

class CbcModel;

namespace xprs_engine {

// Message types of the optimiser.
inline constexpr int kInfoMessage = 1;
inline constexpr int kWarningMessage = 3;
inline constexpr int kErrorMessage = 4;

// Which callbacks the caller installed; events nobody listens to are not built.
struct Listeners {
  bool messages = false;
  bool intSol = false;
  bool optNode = false;
  bool checkTime = false;
  // The caller's output level: 0 nothing, 1 and 2 everything, 3 warnings and errors, 4 errors.
  int outputLog = 1;

  bool hears(int messageType) const;
};

// A message of the run, where the listeners hear messages of its type.
void tell(RunEvents& events, const Listeners& listeners, std::string text, int type);

class Progress {
 public:
  Progress(RunEvents& events, Listeners listeners, const Settings& settings,
           const ColumnModel& model);

  // A line of the run's log. Of a run of identical lines, the first few pass and the rest are
  // counted: a method caught in a loop (Clp's values pass, ended thousands of times over) would
  // otherwise bury the log and the caller's message callback.
  void message(const char* text, char severity);
  // Tells how many identical lines were held back, if any; at the end of each solve.
  void endOfLog();
  void checkTime();
  bool stopRequested() const { return events_.stopRequested(); }
  bool keptLastSolution() const { return events_.keptLastSolution(); }
  // The run's events and who listens to them, for events a search relays from another process.
  RunEvents& events() const { return events_; }
  const Listeners& listeners() const { return listeners_; }
  double secondsRunning() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  // Whether the run's own log lines reach anyone.
  bool listensToMessages() const { return listeners_.hears(kInfoMessage); }

  // Branch and bound of mainModel; events of the sub-models Cbc runs inside are only polled.
  void watch(const CbcModel* mainModel) { mainModel_ = mainModel; }
  const CbcModel* watched() const { return mainModel_; }
  // Whether the caller hears of each node's LP point, which is in the caller's columns.
  bool listensToNodes() const { return listeners_.optNode; }
  // A new incumbent x of the watched model, in the model's columns, with its value of the minimised
  // objective, becomes an integer solution.
  void offerIncumbent(const CbcModel& model, std::vector<double> x, double value);
  // The incumbents found since the last call; the next search may find worse solutions, and each
  // of them is new then.
  // An incumbent a search in another process offered.
  void noteIncumbent(std::vector<double> x) { incumbents_.push_back(std::move(x)); }
  std::vector<std::vector<double>> takeIncumbents() {
    incumbent_ = std::numeric_limits<double>::max();
    return std::exchange(incumbents_, {});
  }
  void node(const CbcModel& model);
  // Whether the watched search has a solution and ran past the time limit that then applies; once
  // true, it stays true.
  bool solutionTimeUp(const CbcModel& model);
  bool solutionTimeUp() const { return solutionTimeUp_; }

 private:
  xprs_impl::CallbackState callbackState(const CbcModel& model, double objective) const;

  RunEvents& events_;
  Listeners listeners_;
  std::string lastLine_;
  char lastSeverity_ = 0;
  int lastLineCount_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::duration<double> solutionTimeLimit_;  // zero for none
  bool solutionTimeUp_ = false;
  std::chrono::milliseconds checkTimeInterval_;
  std::chrono::steady_clock::time_point lastCheckTime_;
  const ColumnModel& model_;
  const CbcModel* mainModel_ = nullptr;
  double incumbent_ = std::numeric_limits<double>::max();
  std::vector<std::vector<double>> incumbents_;
  std::vector<double> lastIncumbent_;
};

// Log lines of Clp and Cbc as messages.
class MessageForwarder : public CoinMessageHandler {
 public:
  explicit MessageForwarder(Progress& progress) : progress_(&progress) {}
  int print() override;
  CoinMessageHandler* clone() const override { return new MessageForwarder(*this); }

 private:
  Progress* progress_;
};

// Polls for a stop and makes check-time calls after every simplex iteration.
class LpEvents : public ClpEventHandler {
 public:
  explicit LpEvents(Progress& progress) : progress_(&progress) {}
  int event(Event whichEvent) override;
  ClpEventHandler* clone() const override { return new LpEvents(*this); }

 private:
  Progress* progress_;
};

}  // namespace xprs_engine
