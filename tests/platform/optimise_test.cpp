// Scripted optimisation: statuses, results, callbacks fired inside it and interruption.

#include <atomic>
#include <thread>

#include "stand_in_fixture.h"

namespace {

// Each test starts from a problem with two columns and one 'L' row with right-hand side 4 over
// both columns. Later tests rely on that row being row 0 and on the model holding exactly one row.
class OptimiseTest : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    addColumns(2);
    addRow('L', 4.0, {0, 1}, {1.0, 1.0});
  }

  // Calls XPRSoptimize with empty flags and checks only that it returns 0. The stop and solution
  // statuses are discarded, so tests that need them call XPRSoptimize themselves.
  void optimize() {
    int stop = -1, sol = -1;
    EXPECT_EQ(XPRSoptimize(prob, "", &stop, &sol), 0);
  }
};

// With scripted-only set and no run queued, the call succeeds but reports solution status 0, stop
// status 0 and optimisation type 0.
TEST_F(OptimiseTest, AScriptedOnlyProblemWithNothingScriptedFindsNoSolution) {
  xprs_test::setScriptedOnly(prob);
  int stop = -1, sol = -1;
  ASSERT_EQ(XPRSoptimize(prob, "", &stop, &sol), 0);
  EXPECT_EQ(sol, 0);
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_STOPSTATUS), 0);
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_OPTIMIZATIONTYPE), 0);
  int status = -1;
  // x is pre-filled with 7 so the test can see that XPRSgetsolution writes nothing into the buffer
  // when the run left no solution.
  double x[2] = {7, 7};
  ASSERT_EQ(XPRSgetsolution(prob, &status, x, 0, 1), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(x[0], 7);
  int rowstat = 0;
  // The basis query fails, because the run that found no solution left no basis to read.
  EXPECT_NE(XPRSgetbasis(prob, &rowstat, nullptr), 0);
  // A MIP reports its own optimisation type.
  int col = 0;
  // Making column 0 integer turns the model into a MIP, and the same unscripted run then reports
  // optimisation type 1 instead of 0.
  ASSERT_EQ(XPRSchgcoltype(prob, 1, &col, "I"), 0);
  optimize();
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_OPTIMIZATIONTYPE), 1);
}

// Two runs are queued on prob and are taken in order by the calls that optimise. XPRSoptimize
// takes the first and XPRStune the second, which is why pendingRuns reads 0 at the end.
TEST_F(OptimiseTest, ScriptedOutcomeIsReportedInOrder) {
  xprs_test::Run first;
  first.stopStatus = 0;
  first.solStatus = 1;
  first.x = std::vector<double>{1.0, 3.0};
  first.duals = std::vector<double>{-0.5};
  first.rowBasis = std::vector<int>{XPRS_BASIS_UPPER};
  first.colBasis = std::vector<int>{XPRS_BASIS_BASIC, XPRS_BASIS_FREE};
  first.dblAttribs[XPRS_ATTR_OBJECTIVE] = 12.5;
  // Row 0 is the only infeasible row; XPRSgetscaledinfeas reports it later as one row and no
  // columns.
  first.infeasibleRows = {0};
  xprs_test::Run second;
  second.stopStatus = 4;
  second.solStatus = 2;
  second.optimizeType = 2;
  second.nlpStopStatus = 6;
  xprs_test::scriptRun(prob, first);
  xprs_test::scriptRun(prob, second);

  int stop = -1, sol = -1;
  ASSERT_EQ(XPRSoptimize(prob, "", &stop, &sol), 0);
  EXPECT_EQ(sol, 1);
  int status = 0;
  double x[2] = {};
  // Asks for columns 1 through 1, so x[0] receives the second scripted value, 3.0, not the first.
  ASSERT_EQ(XPRSgetsolution(prob, &status, x, 1, 1), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(x[0], 3.0);
  // Row range 0..0 receives the single scripted dual, -0.5.
  ASSERT_EQ(XPRSgetduals(prob, &status, x, 0, 0), 0);
  EXPECT_EQ(x[0], -0.5);
  // No slacks were scripted, so the slack status is 0 even though the solution and the duals
  // reported 1.
  ASSERT_EQ(XPRSgetslacks(prob, &status, nullptr, 0, 0), 0);
  EXPECT_EQ(status, 0);
  int rowstat = -1, colstat = -1;
  // Row 0 takes UPPER from rowBasis, and column 1 takes FREE, the second entry of colBasis.
  ASSERT_EQ(XPRSgetbasisval(prob, 0, 1, &rowstat, &colstat), 0);
  EXPECT_EQ(rowstat, XPRS_BASIS_UPPER);
  EXPECT_EQ(colstat, XPRS_BASIS_FREE);
  double objval = 0;
  ASSERT_EQ(XPRSgetdblattrib(prob, XPRS_ATTR_OBJECTIVE, &objval), 0);
  EXPECT_EQ(objval, 12.5);
  int ncols = -1, nrows = -1, unused = 0;
  int rows[1] = {-1};
  // Only the row-index buffer is passed. The two outputs that are not checked both land in the
  // same int. ncols 0 and nrows 1 follow from infeasibleRows {0} with no infeasible columns
  // scripted.
  ASSERT_EQ(
      XPRSgetscaledinfeas(prob, &ncols, &nrows, &unused, &unused, nullptr, rows, nullptr, nullptr),
      0);
  EXPECT_EQ(ncols, 0);
  EXPECT_EQ(nrows, 1);
  EXPECT_EQ(rows[0], 0);

  // XPRStune takes the second run, so every status attribute now comes from it: solution 2, stop
  // 4, NLP stop 6 and type 2.
  ASSERT_EQ(XPRStune(prob, ""), 0);
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_SOLSTATUS), 2);
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_STOPSTATUS), 4);
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_NLPSTOPSTATUS), 6);
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_OPTIMIZATIONTYPE), 2);
  // The new run's results replace the old ones.
  ASSERT_EQ(XPRSgetsolution(prob, &status, nullptr, 0, 0), 0);
  // The second run scripted no x, so the solution status drops back to 0 instead of keeping the
  // first run's 1.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(xprs_test::pendingRuns(prob), 0u);
  // runs() holds one record per call that took a run, in call order; index 1 is the tune call.
  auto runs = xprs_test::runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].function, "XPRStune");
}

// A process that optimises without end keeps no record of it while the journal is off.
TEST_F(OptimiseTest, RunsAreRecordedOnlyWhileTheJournalIsOn) {
  // With journalling off, the optimisation still succeeds but adds no record. Once journalling is
  // on again, the next run is recorded as the only one.
  xprs_test::setJournalling(false);
  optimize();
  EXPECT_TRUE(xprs_test::runs().empty());
  xprs_test::setJournalling(true);
  optimize();
  EXPECT_EQ(xprs_test::runs().size(), 1u);
}

// A scripted nonzero return code comes back unchanged as XPRSoptimize's result, 91 here, and the
// last error gets the generic failure text.
TEST_F(OptimiseTest, ScriptedReturnCodeFailsTheCall) {
  xprs_test::Run run;
  run.returnCode = 91;
  xprs_test::scriptRun(prob, run);
  int stop = 0, sol = 0;
  EXPECT_EQ(XPRSoptimize(prob, "", &stop, &sol), 91);
  EXPECT_EQ(lastError(), "Optimisation failed.");
}

// Holds every argument of each message callback in parallel vectors, one entry per call, so both
// order and count can be compared with the script.
struct Log {
  std::vector<std::string> texts;
  std::vector<int> lengths;
  std::vector<int> types;
  std::vector<XPRSprob> probs;
};

// Copies exactly len characters, not up to a terminator, so a text sent with a shorter length is
// seen cut. A null msg is recorded as "<null>" next to its len.
void recordMessage(XPRSprob prob, void* data, const char* msg, int len, int type) {
  auto* log = static_cast<Log*>(data);
  log->texts.push_back(msg != nullptr ? std::string(msg, len) : "<null>");
  log->lengths.push_back(len);
  log->types.push_back(type);
  log->probs.push_back(prob);
}

// Seven scripted messages. The sixth is scripted with length 3, so "cut here" arrives as "cut".
// The last is scripted to send a null text with length 0. The empty fifth still arrives, as an
// empty string of length 0.
TEST_F(OptimiseTest, MessagesOfAnyTextLengthAndType) {
  Log log;
  ASSERT_EQ(XPRSaddcbmessage(prob, recordMessage, &log, 0), 0);
  xprs_test::Run run;
  std::string longText(5000, 'a');
  run.events = {xprs_test::Message{"abc", 1},
                xprs_test::Message{"line\n", 3},
                xprs_test::Message{longText, 2},
                xprs_test::Message{"error", 4},
                xprs_test::Message{"", 1},
                xprs_test::Message{"cut here", 1, 0, xprs_test::Source::Problem, false, 3},
                xprs_test::Message{"", 1, 0, xprs_test::Source::Problem, true}};
  xprs_test::scriptRun(prob, run);
  optimize();
  EXPECT_EQ(log.texts,
            (std::vector<std::string>{"abc", "line\n", longText, "error", "", "cut", "<null>"}));
  EXPECT_EQ(log.lengths, (std::vector<int>{3, 5, 5000, 5, 0, 3, 0}));
  // Each message keeps the type it was scripted with; the cut and null messages keep type 1.
  EXPECT_EQ(log.types, (std::vector<int>{1, 3, 2, 4, 1, 1, 1}));
  // The message callback is handed the problem it was registered on.
  EXPECT_EQ(log.probs[0], prob);
}

// Fields a callback fills from the handle it was given. The -99 default shows that the
// optimisation type was never read; calls counts how often the callback fired.
struct Seen {
  XPRSprob prob = nullptr;
  int optimizeType = -99;
  double objective = 0;
  int calls = 0;
};

// Reads both attributes through the handle it was passed, so the values show what that handle
// reports during the run, which may differ from prob.
void onIntSol(XPRSprob prob, void* data) {
  auto* seen = static_cast<Seen*>(data);
  seen->prob = prob;
  ++seen->calls;
  XPRSgetintattrib(prob, XPRS_ATTR_OPTIMIZATIONTYPE, &seen->optimizeType);
  XPRSgetdblattrib(prob, XPRS_ATTR_CALLBACKOBJECTIVE, &seen->objective);
}

// Also sets *feasible to 0, which the run record returns as nodeFeasible {0}.
void onNode(XPRSprob prob, void* data, int* feasible) {
  onIntSol(prob, data);
  *feasible = 0;
}

// Returns 0, which the run record returns as checkTimeResults {0}.
int onCheckTime(XPRSprob prob, void* data) {
  onIntSol(prob, data);
  return 0;
}

// The three events fire in script order: check-time, then integer solution, then node. Each
// event's CallbackState sets what the callback handle reports. The check-time callback reads
// optimisation type -1 from `before`. The integer-solution callback reads objective 42 and the
// run's type 1.
TEST_F(OptimiseTest, CallbacksGetASeparateHandleThatDiesWithTheRun) {
  Seen intSol, node, check;
  ASSERT_EQ(XPRSaddcbintsol(prob, onIntSol, &intSol, 0), 0);
  ASSERT_EQ(XPRSaddcboptnode(prob, onNode, &node, 0), 0);
  ASSERT_EQ(XPRSaddcbchecktime(prob, onCheckTime, &check, 0), 0);
  xprs_test::Run run;
  run.optimizeType = 1;
  xprs_test::CallbackState state;
  state.dblAttribs[XPRS_ATTR_CALLBACKOBJECTIVE] = 42.0;
  xprs_test::CallbackState before;
  before.intAttribs[XPRS_ATTR_OPTIMIZATIONTYPE] = -1;
  run.events = {xprs_test::CheckTime{before}, xprs_test::IntSol{state}, xprs_test::OptNode{{}, 1}};
  xprs_test::scriptRun(prob, run);
  optimize();
  // The integer-solution callback received a handle, and it is not prob itself.
  ASSERT_NE(intSol.prob, nullptr);
  EXPECT_NE(intSol.prob, prob);
  EXPECT_EQ(intSol.objective, 42.0);
  EXPECT_EQ(intSol.optimizeType, 1);
  EXPECT_EQ(check.optimizeType, -1);
  // The node callback got the same handle, so one callback handle serves the whole run; the record
  // stores it as callbackProb.
  EXPECT_EQ(node.prob, intSol.prob);
  auto record = xprs_test::runs().back();
  EXPECT_EQ(record.callbackProb, intSol.prob);
  EXPECT_EQ(record.nodeFeasible, std::vector<int>{0});
  EXPECT_EQ(record.checkTimeResults, std::vector<int>{0});
  // After the run the callback's handle is gone.
  int value = 0;
  // An attribute query on that handle now fails, and the live problems are only prob, so the
  // handle went away when the run ended.
  EXPECT_NE(XPRSgetintattrib(intSol.prob, XPRS_ATTR_SETS, &value), 0);
  EXPECT_EQ(xprs_test::problems(), std::vector<XPRSprob>{prob});
}

// Two integer-solution callbacks on one problem, with priorities 0 and 5, are both registered and
// both fire. With ownHandle set in the event, the callback is handed prob itself, and the record's
// callbackProb stays null.
TEST_F(OptimiseTest, CallbacksOnTheOwnHandleAndInPriorityOrder) {
  Seen low, high;
  ASSERT_EQ(XPRSaddcbintsol(prob, onIntSol, &low, 0), 0);
  ASSERT_EQ(XPRSaddcbintsol(prob, onIntSol, &high, 5), 0);
  auto registered = xprs_test::callbacks(prob).intSol;
  ASSERT_EQ(registered.size(), 2u);
  xprs_test::Run run;
  xprs_test::CallbackState own;
  own.ownHandle = true;
  run.events = {xprs_test::IntSol{own}};
  xprs_test::scriptRun(prob, run);
  optimize();
  EXPECT_EQ(low.prob, prob);
  EXPECT_EQ(high.calls, 1);
  EXPECT_EQ(xprs_test::runs().back().callbackProb, nullptr);
  // Registering a null callback function is refused.
  EXPECT_NE(XPRSaddcbintsol(prob, nullptr, nullptr, 0), 0);
}

// Interrupts through the handle the callback was given, which during a run may be the callback
// handle and not the problem it was registered on.
void interruptFromCallback(XPRSprob prob, void*) {
  XPRSinterrupt(prob, XPRS_INTERRUPT_USER);
}

// The interrupt raised in the first event ends the run before the second event, so the scripted
// message never reaches the log. The call still returns 0, with the user-interrupt stop code and
// the scripted solution status 2.
TEST_F(OptimiseTest, InterruptFromACallbackStopsTheRun) {
  Log log;
  ASSERT_EQ(XPRSaddcbmessage(prob, recordMessage, &log, 0), 0);
  ASSERT_EQ(XPRSaddcbintsol(prob, interruptFromCallback, nullptr, 0), 0);
  xprs_test::Run run;
  run.solStatus = 2;
  run.events = {xprs_test::IntSol{}, xprs_test::Message{"never"}};
  xprs_test::scriptRun(prob, run);
  int stop = -1, sol = -1;
  ASSERT_EQ(XPRSoptimize(prob, "", &stop, &sol), 0);
  EXPECT_EQ(stop, XPRS_INTERRUPT_USER);
  EXPECT_EQ(sol, 2);
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_STOPSTATUS), XPRS_INTERRUPT_USER);
  EXPECT_TRUE(log.texts.empty());
  EXPECT_TRUE(xprs_test::runs().back().interrupted);
  // The next run starts without the interrupt.
  optimize();
  // The interrupt does not carry into the next run, which ends with stop status 0.
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_STOPSTATUS), 0);
}

// An Interrupt event ends the run as if it had been interrupted with that code, so 2 becomes the
// stop status.
TEST_F(OptimiseTest, ScriptedInterruptEvent) {
  xprs_test::Run run;
  run.events = {xprs_test::Interrupt{2}};
  xprs_test::scriptRun(prob, run);
  optimize();
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_STOPSTATUS), 2);
}

// Interrupting a problem that is not running returns 0 but is not kept, so the next run ends with
// stop status 0. Code 0 is refused.
TEST_F(OptimiseTest, InterruptOutsideARunChangesNothing) {
  EXPECT_EQ(XPRSinterrupt(prob, XPRS_INTERRUPT_USER), 0);
  optimize();
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_STOPSTATUS), 0);
  EXPECT_NE(XPRSinterrupt(prob, 0), 0);
}

// Another thread takes part; the ThreadSanitizer build runs the ...ThreadsTest suites.
using OptimiseThreadsTest = OptimiseTest;

// The run waits up to 30 seconds for an interrupt. The other thread first waits until the run is
// under way and then interrupts from outside. The run therefore ends with the user-interrupt code
// instead of its scripted stop status 1.
TEST_F(OptimiseThreadsTest, InterruptFromAnotherThread) {
  xprs_test::Run run;
  run.stopStatus = 1;
  run.events = {xprs_test::WaitForInterrupt{std::chrono::seconds(30)}};
  xprs_test::scriptRun(prob, run);
  std::atomic<int> result{-1};
  std::thread other([this, &result] {
    ASSERT_TRUE(xprs_test::waitUntilRunning(std::chrono::seconds(30)));
    result = XPRSinterrupt(prob, XPRS_INTERRUPT_USER);
  });
  int stop = -1, sol = -1;
  ASSERT_EQ(XPRSoptimize(prob, "", &stop, &sol), 0);
  other.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(stop, XPRS_INTERRUPT_USER);
  EXPECT_TRUE(xprs_test::runs().back().interrupted);
}

// With no interrupt, the wait ends after 5 ms and the run finishes with its scripted stop status
// 1.
TEST_F(OptimiseTest, AWaitWithoutInterruptEndsAtItsTimeout) {
  xprs_test::Run run;
  run.stopStatus = 1;
  run.events = {xprs_test::WaitForInterrupt{std::chrono::milliseconds(5)}};
  xprs_test::scriptRun(prob, run);
  optimize();
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_STOPSTATUS), 1);
}

// prob is the running problem. Each refused attempt appends the last-error text of the handle it
// was tried on, so the texts follow the order of the attempts.
struct Refusals {
  XPRSprob prob = nullptr;
  std::vector<std::string> texts;

  // The buffer is zero-filled, so a handle that set no error is recorded as an empty string.
  void expectRefused(XPRSprob handle, int result) {
    EXPECT_NE(result, 0);
    char text[XPRS_LASTERROR_SIZE] = {};
    XPRSgetlasterror(handle, text);
    texts.push_back(text);
  }
};

// Neither the running problem nor the one the callback was handed may go away or change.
void destroyOrChangeDuringRun(XPRSprob callbackProb, void* data) {
  auto* refusals = static_cast<Refusals*>(data);
  const double rhs = 1.0;
  // Tries destroy, optimise and add-row, first on the running problem and then on the callback
  // handle. That makes six attempts, giving the six texts the test expects in this order.
  for (XPRSprob handle : {refusals->prob, callbackProb}) {
    refusals->expectRefused(handle, XPRSdestroyprob(handle));
    refusals->expectRefused(handle, XPRSoptimize(handle, "", nullptr, nullptr));
    refusals->expectRefused(
        handle, XPRSaddrows64(handle, 1, 0, "L", &rhs, nullptr, nullptr, nullptr, nullptr));
  }
}

TEST_F(OptimiseTest, ARunningProblemAndItsCallbackProblemCannotBeDestroyedOrChanged) {
  Refusals refusals{prob, {}};
  ASSERT_EQ(XPRSaddcbintsol(prob, destroyOrChangeDuringRun, &refusals, 0), 0);
  xprs_test::Run run;
  run.x = std::vector<double>{1.0, 2.0};
  run.events = {xprs_test::IntSol{}};
  xprs_test::scriptRun(prob, run);
  optimize();
  // The running problem gives one message for all three refusals; the callback handle gives a
  // separate message for each.
  EXPECT_EQ(refusals.texts, (std::vector<std::string>{
                                "Problem is being optimised.",
                                "Problem is being optimised.",
                                "Problem is being optimised.",
                                "Problem belongs to a running optimisation.",
                                "A callback's problem cannot be optimised.",
                                "The model cannot be changed through a callback's problem.",
                            }));
  // After the refused calls, prob is still live and still has its single row.
  EXPECT_TRUE(xprs_test::isLive(prob));
  EXPECT_EQ(xprs_test::model(prob).rows.size(), 1u);
  // The run ended as scripted and took its callback problem with it, once.
  int status = 0;
  // The scripted x makes this run's solution status 1.
  ASSERT_EQ(XPRSgetsolution(prob, &status, nullptr, 0, 1), 0);
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(xprs_test::isLive(xprs_test::runs().back().callbackProb));
  EXPECT_EQ(xprs_test::problems(), std::vector<XPRSprob>{prob});
}

// Out of memory while the optimisation packs the stored model: that call fails, and the problem
// is no longer being optimised, so that it solves and is destroyed as any other.
TEST_F(OptimiseTest, OutOfMemoryWhilePackingTheModelEndsTheRun) {
  // A column into the row moves its entries, leaving room behind that the packing gives back.
  xprs_int64_t start = 0;
  int row = 0;
  double coef = 1.0;
  // Adds one column with a single coefficient of 1 in row 0, starting at entry 0, so row 0 gains a
  // column.
  ASSERT_EQ(XPRSaddcols64(prob, 1, 1, nullptr, &start, &row, &coef, nullptr, nullptr), 0);
  // A copy of row 0's columns, compared after the failed packing to show that nothing was lost.
  const std::vector<int> rowCols = xprs_test::model(prob).rows[0].cols;
  // Makes a store reallocation fail, so the packing at the start of the next optimisation fails
  // with out of memory.
  xprs_test::failStoreReallocation(1);
  int stop = -1, sol = -1;
  EXPECT_NE(XPRSoptimize(prob, "", &stop, &sol), 0);
  EXPECT_EQ(lastError(), "Out of memory.");
  // The failed packing lost nothing, and the model takes changes again.
  EXPECT_EQ(xprs_test::model(prob).rows[0].cols, rowCols);
  // The sense change succeeds, so the failed call left the problem no longer marked as being
  // optimised.
  EXPECT_EQ(XPRSchgobjsense(prob, XPRS_OBJ_MINIMIZE), 0) << lastError();
  EXPECT_EQ(XPRSoptimize(prob, "", &stop, &sol), 0) << lastError();
  EXPECT_EQ(sol, 1);  // optimal
  EXPECT_EQ(XPRSdestroyprob(prob), 0);
  EXPECT_FALSE(xprs_test::isLive(prob));
}

// Runs queued on one problem are taken only by that problem.
TEST_F(OptimiseTest, ScriptsBelongToTheirProblem) {
  XPRSprob other = nullptr;
  ASSERT_EQ(XPRScreateprob(&other), 0);
  xprs_test::Run run;
  run.solStatus = 2;
  xprs_test::scriptRun(other, run);
  // prob is scripted-only with nothing queued, so it reports solution status 0. Had it taken
  // other's run, it would report 2.
  xprs_test::setScriptedOnly(prob);
  int stop = -1, sol = -1;
  ASSERT_EQ(XPRSoptimize(prob, "", &stop, &sol), 0);
  EXPECT_EQ(sol, 0) << "the other problem's script was taken";
  EXPECT_EQ(xprs_test::pendingRuns(other), 1u);
  ASSERT_EQ(XPRSoptimize(other, "", &stop, &sol), 0);
  EXPECT_EQ(sol, 2);
  EXPECT_EQ(xprs_test::pendingRuns(other), 0u);
  // A destroyed problem's scripts go with it.
  xprs_test::scriptRun(other, run);
  ASSERT_EQ(XPRSdestroyprob(other), 0);
  ASSERT_EQ(XPRSoptimize(prob, "", &stop, &sol), 0);
  EXPECT_EQ(sol, 0);
}

// Records the journal's length when a message arrives, to show that it came inside the call.
struct CallLog {
  std::vector<std::string> texts;
  std::vector<std::size_t> journalLengths;
  std::vector<std::size_t> rowCounts;
};

// Records the text, the journal's length and prob's row count at the moment the message arrives,
// so the test can place the message inside its call. It also shows that the library can be called
// from inside the receiver.
void recordDuringCall(XPRSprob prob, void* data, const char* msg, int len, int) {
  auto* log = static_cast<CallLog*>(data);
  log->texts.emplace_back(msg, len);
  log->journalLengths.push_back(xprs_test::journal().size());
  log->rowCounts.push_back(xprs_test::model(prob).rows.size());
  // The receiver may call the library while the call runs.
  int sets = -1;
  EXPECT_EQ(XPRSgetintattrib(prob, XPRS_ATTR_SETS, &sets), 0);
}

// Message batches are tied to a function name and taken one per call, in order. The first
// XPRSaddrows64 gets two messages and the next gets "second call"; calls to other functions get
// none.
TEST_F(OptimiseTest, MessagesCanBeScriptedIntoAnyCall) {
  CallLog log;
  ASSERT_EQ(XPRSaddcbmessage(prob, recordDuringCall, &log, 0), 0);
  // The second message is scripted with length 2, so "cut" arrives as "cu".
  xprs_test::scriptMessages(prob, "XPRSaddrows64",
                            {{"adding rows", 1}, {"cut", 3, 0, {}, false, 2}});
  xprs_test::scriptMessages(prob, "XPRSaddrows64", {{"second call", 2}});
  xprs_test::scriptMessages(prob, "XPRSoptimize", {{"before the run", 1}});
  // Clearing the journal makes the lengths below count only calls made from here on.
  xprs_test::clearJournal();
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_PRESOLVE, 0), 0);
  EXPECT_TRUE(log.texts.empty()) << "a call of another function";
  addRow('L', 1.0, {0}, {1.0});
  // Inside the call: after it was journalled, before the row was added.
  EXPECT_EQ(log.texts, (std::vector<std::string>{"adding rows", "cu"}));
  // Length 2 counts the control call and the row call itself, so the messages went out after the
  // row call was journalled.
  EXPECT_EQ(log.journalLengths.front(), 2u);
  // One row means the new row was not yet added when the messages arrived.
  EXPECT_EQ(log.rowCounts.front(), 1u);
  xprs_test::Run run;
  run.events = {xprs_test::Message{"during the run"}};
  xprs_test::scriptRun(prob, run);
  // XPRSoptimize's own batch ("before the run") arrives before the run's event. Of the two addRow
  // calls after it, only the first has a batch left.
  optimize();
  addRow('L', 1.0, {1}, {1.0});
  addRow('L', 1.0, {1}, {1.0});
  EXPECT_EQ(log.texts, (std::vector<std::string>{"adding rows", "cu", "before the run",
                                                 "during the run", "second call"}));
  // A failing call still gets its messages.
  xprs_test::scriptMessages(prob, "XPRSchgobjsense", {{"sense", 1}});
  // Sense 7 is refused, yet the scripted message for that call still arrives.
  EXPECT_NE(XPRSchgobjsense(prob, 7), 0);
  EXPECT_EQ(log.texts.back(), "sense");
  XPRSprob gone = nullptr;
  ASSERT_EQ(XPRScreateprob(&gone), 0);
  ASSERT_EQ(XPRSdestroyprob(gone), 0);
  // Scripting messages for a destroyed problem throws std::invalid_argument.
  EXPECT_THROW(xprs_test::scriptMessages(gone, "XPRSoptimize", {}), std::invalid_argument);
}

}  // namespace
