/*
 * Tests the solver's callbacks against the scripted optimiser library of xprs_test, which journals
 * each library call and replays scripted optimiser events. The message callback routes text into
 * the fixture's recording log by length, type and trailing line end. enableContext installs one
 * callback per context number 0, 1 or 2, and fails before any library call for anything else or
 * for an unstarted problem. During a scripted XPRSoptimize, each context callback points
 * data->xprobView at the callback's own problem, tells the context handler, and leaves the view
 * null again whether the handler returns, throws or is absent.
 */
#include "dvn/solver/callbacks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dvn/xpress/xpress_exception.h"
#include "ezo/opt/abstract_context_handler.h"
#include "link_run_fixture.h"

namespace {

using dvn_test::raised;
using dvn_test::RecordingLog;
using dvn_test::StartedStateTest;

// Tells what it was told and which problem the callback view pointed at meanwhile; throws on
// request.
class RecordingHandler : public ezo::opt::AbstractContextHandler {
 public:
  explicit RecordingHandler(dvn::Data& data) : data_(data) {}

  // Records the view's handle at the moment of the call, so a test can see where the callback
  // pointed the view; with `throws` set it throws only after recording.
  void onContext(const ezo::Id& context) override {
    contexts.push_back(context.number);
    viewHandles.push_back(data_.xprobView->handle());
    if (throws) {
      throw std::runtime_error("handler failed");
    }
  }

  std::vector<int> contexts;
  std::vector<XPRSprob> viewHandles;
  bool throws = false;

 private:
  // Held by reference, so the Data must outlive the handler; ContextCallbackTest keeps both in the
  // fixture.
  dvn::Data& data_;
};

// Every write throws, to show that the message callback keeps a failing log from escaping into the
// library.
class ThrowingLog : public ezo::opt::AbstractLog {
 public:
  void write(std::string_view) override { throw std::runtime_error("log failed"); }
  void writeLine(std::string_view) override { throw std::runtime_error("log failed"); }
};

using CallbacksTest = StartedStateTest;

// ---- Message callback

struct MessageCase {
  const char* what;
  std::string text;
  int length;
  int type;
  // The log entries the message must produce, each as "write(...)" or "writeLine(...)".
  std::vector<std::string> expected;
};

TEST_F(CallbacksTest, MessagesReachTheLogByTheirLengthTypeAndLineEnd) {
  // A text ending in a line end goes to write unchanged and any other text to writeLine, a line
  // end inside the text included; type 4 and length 0 write nothing; length 3 cuts "abcdef\n" to
  // "abc", which then lacks a line end and goes to writeLine.
  const std::vector<MessageCase> cases = {
      {"empty", "", 0, 1, {}},
      {"length 0 of a text", "abc", 0, 1, {}},
      {"type 4", "abc\n", -1, 4, {}},
      {"no line end", "abc", -1, 1, {"writeLine(abc)"}},
      {"line end", "abc\n", -1, 3, {"write(abc\n)"}},
      {"only a line end", "\n", -1, 1, {"write(\n)"}},
      {"cut by its length", "abcdef\n", 3, 2, {"writeLine(abc)"}},
      {"line end inside", "a\nb", -1, 1, {"writeLine(a\nb)"}},
  };
  for (const auto& c : cases) {
    // Cleared per case so each comparison sees only that case's output.
    log->entries.clear();
    xprs_test::emitMessage(prob(), c.text.c_str(), c.length, c.type);
    EXPECT_EQ(log->entries, c.expected) << c.what;
  }
}

TEST_F(CallbacksTest, MessageCallbackIgnoresWhatItCannotWrite) {
  // Direct calls with a negative length, a null text and null callback data must each write
  // nothing.
  dvn::cbMessage(nullptr, data.get(), "abc", -3, 1);
  dvn::cbMessage(nullptr, data.get(), nullptr, 3, 1);
  dvn::cbMessage(nullptr, nullptr, "abc", 3, 1);
  EXPECT_TRUE(log->entries.empty());

  // With no log, and then with a throwing log, the callback must still return normally to the
  // library.
  data->log.reset();
  EXPECT_NO_THROW(xprs_test::emitMessage(prob(), "abc", -1, 1));

  data->log = std::make_shared<ThrowingLog>();
  EXPECT_NO_THROW(xprs_test::emitMessage(prob(), "abc", -1, 1));
  EXPECT_NO_THROW(xprs_test::emitMessage(prob(), "abc\n", -1, 1));
}

TEST_F(CallbacksTest, PoolAndEnumeratorMessagesShareTheProblemsCallback) {
  xprs_test::emitMessage(pool(), "from the pool", 1, 0);
  xprs_test::emitMessage(enumerator(), "from the enumerator\n", 1, 0);
  // Type 4 drops this message here too, so only the first two reach the log.
  xprs_test::emitMessage(enumerator(), "dropped", 4, 0);
  EXPECT_EQ(log->entries,
            (std::vector<std::string>{"writeLine(from the pool)", "write(from the enumerator\n)"}));
}

// ---- Enabling contexts

TEST_F(CallbacksTest, EnableContextInstallsTheCallbackOfEachContext) {
  // Contexts 1 and 2 only add callbacks; context 0 alone also sets a control. Enabling 2 a second
  // time adds a second integer-solution callback rather than skipping it.
  EXPECT_TRUE(dvn::enableContext(*data, {"ezo:context", 1}));
  EXPECT_TRUE(dvn::enableContext(*data, {"ezo:context", 2}));
  EXPECT_EQ(xprs_test::callCount("XPRSsetintcontrol"), 0u);
  EXPECT_TRUE(dvn::enableContext(*data, {"ezo:context", 0}));
  EXPECT_TRUE(dvn::enableContext(*data, {"ezo:context", 2}));

  const auto installed = xprs_test::callbacks(prob());
  // Casts a callback function to void* so it can be compared with the addresses the scripted
  // library recorded.
  const auto address = [](auto function) { return reinterpret_cast<void*>(function); };
  EXPECT_EQ(installed.optNode, std::vector<void*>{address(dvn::cbOptNode)});
  EXPECT_EQ(installed.intSol, std::vector<void*>(2, address(dvn::cbIntSol)));
  EXPECT_EQ(installed.checkTime, std::vector<void*>{address(dvn::cbCheckTime)});
  const auto calls = dvn_test::callsAmong(
      {"XPRSaddcboptnode", "XPRSaddcbintsol", "XPRSsetintcontrol", "XPRSaddcbchecktime"});
  EXPECT_EQ(calls,
            (std::vector<std::string>{"XPRSaddcboptnode", "XPRSaddcbintsol", "XPRSsetintcontrol",
                                      "XPRSaddcbchecktime", "XPRSaddcbintsol"}));
  // Every installation passes the Data pointer as callback data and priority 0.
  for (const auto& call : xprs_test::journal()) {
    if (call.function != "XPRSsetintcontrol") {
      EXPECT_EQ(call.integer("data"), reinterpret_cast<long long>(data.get())) << call.function;
      EXPECT_EQ(call.integer("priority"), 0) << call.function;
    }
  }
}

TEST_F(CallbacksTest, CheckTimeContextSetsItsIntervalAsAControlOfTheHost) {
  // Context 0 sets the check-time interval to 50 and records it as a problem control that was set.
  ASSERT_TRUE(dvn::enableContext(*data, {"ezo:context", 0}));
  const auto set = xprs_test::calls("XPRSsetintcontrol");
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].integer("control"), XPRS_CHECKTIMEINTERVAL);
  EXPECT_EQ(set[0].integer("value"), 50);
  EXPECT_TRUE(data->xprob->isControlSet(XPRS_CHECKTIMEINTERVAL));
}

TEST_F(CallbacksTest, EnableContextRefusesWhatIsNoContext) {
  // Numbers outside 0 to 2 and ids outside the "ezo:context" name are refused before the library
  // is called, so the journal stays empty.
  EXPECT_FALSE(dvn::enableContext(*data, {"ezo:context", 3}));
  EXPECT_FALSE(dvn::enableContext(*data, {"ezo:context", -1}));
  EXPECT_FALSE(dvn::enableContext(*data, {"ezo:command", 0}));
  EXPECT_FALSE(dvn::enableContext(*data, {"ezo:contex", 1}));
  EXPECT_TRUE(xprs_test::journal().empty());
}

TEST_F(CallbacksTest, EnableContextBeforeStartFails) {
  dvn::Data unstarted;
  unstarted.xprob = std::make_shared<dvn::XpressProb>();
  for (int number : {0, 1, 2}) {
    // Each number throws kNotStarted, and neither a control nor a journal entry is left behind.
    EXPECT_EQ(raised<ezo::Exception>([&] {
                dvn::enableContext(unstarted, {"ezo:context", number});
              }),
              dvn_test::kNotStarted)
        << number;
  }
  EXPECT_FALSE(unstarted.xprob->isControlSet(XPRS_CHECKTIMEINTERVAL));
  EXPECT_TRUE(xprs_test::journal().empty());
}

TEST_F(CallbacksTest, RefusedInstallationRaisesTheLibrarysText) {
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "XPRSaddcboptnode"},
      {2, "XPRSaddcbintsol"},
      {0, "XPRSaddcbchecktime"},
      {0, "XPRSsetintcontrol"},
  };
  for (const auto& [number, function] : cases) {
    // Each case makes the library refuse one call with code 7; the exception's text names the
    // code, the library's text and the refused function.
    xprs_test::injectFailure(function, 1, 7, "refused");
    EXPECT_EQ(raised<dvn::XpressException>([&, number = number] {
                dvn::enableContext(*data, {"ezo:context", number});
              }),
              "Xpress (7): refused [Trace: " + function + "]");
  }
  // After the four refusals no callback is installed, the setintcontrol case included, since that
  // call comes before XPRSaddcbchecktime.
  const auto installed = xprs_test::callbacks(prob());
  EXPECT_TRUE(installed.optNode.empty());
  EXPECT_TRUE(installed.intSol.empty());
  EXPECT_TRUE(installed.checkTime.empty());
}

// ---- Context callbacks during an optimisation

class ContextCallbackTest : public StartedStateTest {
 protected:
  // All three contexts are enabled on every test of this fixture, with the recording handler
  // attached first.
  void SetUp() override {
    StartedStateTest::SetUp();
    handler = std::make_shared<RecordingHandler>(*data);
    data->contextHandler = handler;
    for (int number : {0, 1, 2}) {
      ASSERT_TRUE(dvn::enableContext(*data, {"ezo:context", number}));
    }
  }

  // Runs XPRSoptimize through the events and gives the record of the run.
  xprs_test::RunRecord optimizeWith(std::vector<xprs_test::Event> events) {
    xprs_test::Run run;
    run.events = std::move(events);
    // The events are scripted before XPRSoptimize runs them; the last run record describes this
    // run.
    xprs_test::scriptRun(prob(), run);
    int stop = 0;
    int sol = 0;
    XPRSoptimize(prob(), "", &stop, &sol);
    const auto runs = xprs_test::runs();
    return runs.back();
  }

  // Builds a check-time event whose optimisation-type attribute the check-time callback reads; -1
  // stands for outside an optimisation in the test below.
  static xprs_test::CheckTime checkTimeWithType(int optimizationType) {
    xprs_test::CheckTime event;
    event.state.intAttribs[XPRS_ATTR_OPTIMIZATIONTYPE] = optimizationType;
    return event;
  }

  std::shared_ptr<RecordingHandler> handler;
};

TEST_F(ContextCallbackTest, HandlerSeesEachContextWithTheViewOnTheCallbacksProblem) {
  xprs_test::OptNode infeasibleNode;
  infeasibleNode.feasible = 0;
  // IntSol, OptNode, CheckTime and OptNode events arrive as contexts 2, 1, 0 and 1.
  const auto record = optimizeWith(
      {xprs_test::IntSol{}, infeasibleNode, checkTimeWithType(1), xprs_test::OptNode{}});

  EXPECT_EQ(handler->contexts, (std::vector<int>{2, 1, 0, 1}));
  ASSERT_NE(record.callbackProb, nullptr);
  EXPECT_NE(record.callbackProb, prob());
  EXPECT_EQ(handler->viewHandles, std::vector<XPRSprob>(4, record.callbackProb));
  EXPECT_EQ(data->xprobView->handle(), nullptr);
  // The node callback leaves the feasible flag as the optimiser set it.
  EXPECT_EQ(record.nodeFeasible, (std::vector<int>{0, 1}));
  // The check-time callback returns 0 to the optimiser.
  EXPECT_EQ(record.checkTimeResults, std::vector<int>{0});
}

TEST_F(ContextCallbackTest, CheckTimeOutsideAnOptimisationTellsNobody) {
  const auto record = optimizeWith({checkTimeWithType(-1)});
  EXPECT_TRUE(handler->contexts.empty());
  EXPECT_EQ(record.checkTimeResults, std::vector<int>{0});
  EXPECT_EQ(data->xprobView->handle(), nullptr);
}

TEST_F(ContextCallbackTest, ThrowingHandlerLeavesTheOptimiserRunningAndTheViewReset) {
  // A throwing handler is contained: every event still reaches it, the check-time result stays 0
  // and the run is not interrupted.
  handler->throws = true;
  const auto record =
      optimizeWith({xprs_test::IntSol{}, xprs_test::OptNode{}, checkTimeWithType(0)});
  EXPECT_EQ(handler->contexts, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(record.checkTimeResults, std::vector<int>{0});
  EXPECT_FALSE(record.interrupted);
  EXPECT_EQ(data->xprobView->handle(), nullptr);
}

TEST_F(ContextCallbackTest, FailingAttributeReadOfCheckTimeIsContained) {
  xprs_test::injectFailure("XPRSgetintattrib", 1, 3, "no attribute");
  // The first attribute read fails, so only the second check-time event reaches the handler; both
  // still return 0.
  const auto record = optimizeWith({checkTimeWithType(0), checkTimeWithType(0)});
  EXPECT_EQ(handler->contexts, std::vector<int>{0});
  EXPECT_EQ(record.checkTimeResults, (std::vector<int>{0, 0}));
  EXPECT_EQ(data->xprobView->handle(), nullptr);
}

TEST_F(ContextCallbackTest, WithoutHandlerCallbacksOnlyPointAndResetTheView) {
  data->contextHandler.reset();
  const auto record =
      optimizeWith({xprs_test::IntSol{}, xprs_test::OptNode{}, checkTimeWithType(0)});
  EXPECT_EQ(record.checkTimeResults, std::vector<int>{0});
  // With no handler the check-time callback does not even read the optimisation type.
  EXPECT_EQ(xprs_test::callCount("XPRSgetintattrib"), 0u);
  EXPECT_EQ(data->xprobView->handle(), nullptr);
}

}  // namespace
