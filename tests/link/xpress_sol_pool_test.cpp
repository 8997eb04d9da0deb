/*
 * Checks the solution-pool and solution-enumerator wrappers against the xprs_test library layer.
 * That layer journals every XPRS_msp_ and XPRS_mse_ call with its handle and arguments, and can be
 * told to fail the nth call of a function with a chosen code and text. Each fixture first lets the
 * base fixture reset and initialise the library, then builds the wrapper in a std::optional,
 * clears the journal so only the test's own calls are seen, and resets the optional in TearDown.
 * The tests cover lifetime, one-call forwarding, how refusals become XpressException, the message
 * trampolines, and the clear() re-creation path, including a re-creation that fails.
 */
#include "dvn/xpress/xpress_sol_pool.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "dvn/xpress/xpress_exception.h"
#include "dvn/xpress/xpress_sol_enum.h"
#include "ezo/exception.h"
#include "xprs_fixture.h"

namespace {

using dvn_test::MessageSink;
using dvn_test::XprsWrapperTest;

// Runs call and requires it to throw dvn::XpressException whose code and message equal the
// injected ones and whose first trace entry is the library function's name. A normal return is
// recorded as a failure. Any other exception type propagates out of the test. The ASSERT on traces
// returns only from this helper, so a looping caller goes on to its next case.
void expectXpressFailure(const std::function<void()>& call, const std::string& function, int code,
                         const std::string& text) {
  try {
    call();
    ADD_FAILURE() << function << ": no exception";
  } catch (const dvn::XpressException& e) {
    EXPECT_EQ(e.code(), code) << function;
    EXPECT_EQ(e.message(), text) << function;
    ASSERT_FALSE(e.traces().empty()) << function;
    EXPECT_EQ(e.traces().front(), function);
  }
}

// ---------------------------------------------------------------------------------------------
// Solution pool
// ---------------------------------------------------------------------------------------------

TEST_F(XprsWrapperTest, PoolLivesAsLongAsItsWrapper) {
  // The handle is kept outside the scope so its liveness can still be checked after the wrapper's
  // destructor has run.
  XPRSsolpool handle = nullptr;
  {
    dvn::XpressSolPool pool;
    handle = pool.handle();
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(xprs_test::isLive(handle));
    // A new pool stores no callback and installs no handler with the library until setCBMessage is
    // called.
    EXPECT_EQ(pool.messageTarget().messageCallback, nullptr);
    EXPECT_FALSE(xprs_test::hasMessageHandler(handle));
  }
  EXPECT_FALSE(xprs_test::isLive(handle));
  // Exactly one destroy: the wrapper releases its handle once, in its destructor.
  EXPECT_EQ(xprs_test::callCount("XPRS_msp_destroy"), 1u);
}

TEST_F(XprsWrapperTest, FailedPoolCreationReportsTheFixedText) {
  // Fails the first XPRS_msp_create with code 4. The library's text is replaced by the wrapper's
  // fixed sentence, and what() joins the code, that sentence and the trace.
  xprs_test::injectFailure("XPRS_msp_create", 1, 4, "ignored");
  try {
    dvn::XpressSolPool pool;
    ADD_FAILURE() << "no exception";
  } catch (const dvn::XpressException& e) {
    EXPECT_STREQ(e.what(), "Xpress (4): Cannot create solution pool. [Trace: XPRS_msp_create]");
  }
  // No handle was ever created, so the unwound wrapper must not call destroy.
  EXPECT_EQ(xprs_test::callCount("XPRS_msp_destroy"), 0u);
}

// Starts a problem with two columns, each with objective 1 and bounds [0,1], and then creates the
// pool. The journal is cleared so setup calls never count in a test.
class XpressSolPoolTest : public XprsWrapperTest {
 protected:
  void SetUp() override {
    XprsWrapperTest::SetUp();
    prob.start();
    const double obj[] = {1.0, 1.0};
    const long start[] = {0, 0};
    const double lb[] = {0.0, 0.0};
    const double ub[] = {1.0, 1.0};
    // With zero nonzeros and null index and value arrays, the columns enter with only their
    // objective and bounds.
    prob.addCols(2, 0, obj, start, nullptr, nullptr, lb, ub);
    pool.emplace();
    xprs_test::clearJournal();
  }
  // Destroys the pool in TearDown, so its handle is gone before the next test resets the library.
  void TearDown() override { pool.reset(); }

  dvn::XpressProb prob;
  std::optional<dvn::XpressSolPool> pool;
};

// One pool method under test: the library function it must reach, a call that exercises it, and a
// check of the single journal entry plus any effect.
struct PoolForwarding {
  const char* function;
  std::function<void(dvn::XpressSolPool&, dvn::XpressProb&)> call;
  std::function<void(const xprs_test::Call&, dvn::XpressSolPool&, dvn::XpressProb&)> verify;
};

// Outputs go to static buffers so the lambdas need no captures and each test can build the list
// afresh. ids has room for four entries, and at most two solutions are listed.
std::vector<PoolForwarding> poolCases() {
  static int ids[4];
  static int counts[2];
  static double x[2];
  static int status;
  return {
      {"XPRS_msp_getintattrib",
       [](dvn::XpressSolPool& p, dvn::XpressProb&) {
         // The solution is written into the pool directly, so getIntAttrib must report the
         // library's count of 1.
         xprs_test::addPoolSolution(p.handle(), {1.0, 0.0}, 1.0);
         EXPECT_EQ(p.getIntAttrib(XPRS_POOL_ATTR_SOLUTIONS), 1);
       },
       [](const xprs_test::Call& c, dvn::XpressSolPool&, dvn::XpressProb&) {
         EXPECT_EQ(c.integer("attrib"), XPRS_POOL_ATTR_SOLUTIONS);
       }},
      {"XPRS_msp_getintcontrol",
       [](dvn::XpressSolPool& p, dvn::XpressProb&) {
         // Compares against the pool's stored value read directly, not against a fixed default.
         EXPECT_EQ(p.getIntControl(XPRS_SOLNPOOLDUPPOLICY),
                   xprs_test::poolIntControl(p.handle(), XPRS_SOLNPOOLDUPPOLICY));
       },
       [](const xprs_test::Call& c, dvn::XpressSolPool&, dvn::XpressProb&) {
         EXPECT_EQ(c.integer("control"), XPRS_SOLNPOOLDUPPOLICY);
       }},
      {"XPRS_msp_setintcontrol",
       [](dvn::XpressSolPool& p, dvn::XpressProb&) {
         p.setIntControl(XPRS_SOLNPOOLDUPPOLICY, 2);
         EXPECT_EQ(xprs_test::poolIntControl(p.handle(), XPRS_SOLNPOOLDUPPOLICY), 2);
       },
       [](const xprs_test::Call& c, dvn::XpressSolPool&, dvn::XpressProb& prob) {
         EXPECT_EQ(c.integer("control"), XPRS_SOLNPOOLDUPPOLICY);
         EXPECT_EQ(c.integer("value"), 2);
         // Setting a pool control must leave the problem's controls untouched.
         EXPECT_FALSE(prob.isControlSet(XPRS_SOLNPOOLDUPPOLICY));
       }},
      {"XPRS_msp_probattach",
       [](dvn::XpressSolPool& p, dvn::XpressProb& prob) { p.probAttach(prob); },
       [](const xprs_test::Call&, dvn::XpressSolPool& p, dvn::XpressProb& prob) {
         EXPECT_EQ(xprs_test::attached(p.handle()), std::vector<XPRSprob>{prob.handle()});
       }},
      {"XPRS_msp_probdetach",
       [](dvn::XpressSolPool& p, dvn::XpressProb& prob) {
         // Attaches through the library directly so the wrapper's detach has something to remove.
         // The journal is then cleared so only the wrapper's call is recorded.
         XPRS_msp_probattach(p.handle(), prob.handle());
         xprs_test::clearJournal();
         p.probDetach(&prob);
       },
       [](const xprs_test::Call&, dvn::XpressSolPool& p, dvn::XpressProb&) {
         EXPECT_TRUE(xprs_test::attached(p.handle()).empty());
       }},
      {"XPRS_msp_getsollist",
       [](dvn::XpressSolPool& p, dvn::XpressProb& prob) {
         xprs_test::addPoolSolution(p.handle(), {1.0, 0.0}, 1.0);
         xprs_test::addPoolSolution(p.handle(), {0.0, 1.0}, 2.0);
         // With rank none, ascending 1 and range 1..2 over two stored solutions, counts[0]
         // receives the number returned (2) and counts[1] the pool's total (also 2).
         p.getSolList(prob, XPRS_POOL_RANK_NONE, 1, 1, 2, ids, &counts[0], &counts[1]);
         EXPECT_EQ(counts[0], 2);
         EXPECT_EQ(static_cast<std::size_t>(counts[1]),
                   xprs_test::poolSolutions(p.handle()).size());
       },
       [](const xprs_test::Call& c, dvn::XpressSolPool&, dvn::XpressProb& prob) {
         // The journal keeps pointer arguments as integers, so the handle is compared after
         // reinterpret_cast.
         EXPECT_EQ(c.integer("prob"), reinterpret_cast<long long>(prob.handle()));
         EXPECT_EQ(c.integer("rankattrib"), XPRS_POOL_RANK_NONE);
         EXPECT_EQ(c.integer("rankascending"), 1);
         EXPECT_EQ(c.integer("first"), 1);
         EXPECT_EQ(c.integer("last"), 2);
       }},
      {"XPRS_msp_getsol",
       [](dvn::XpressSolPool& p, dvn::XpressProb&) {
         int id = xprs_test::addPoolSolution(p.handle(), {1.0, 0.5}, 1.0);
         // first 0 and last 1 cover both columns, so x receives {1.0, 0.5} as stored.
         p.getSol(id, &status, x, 0, 1, &counts[0]);
         EXPECT_EQ(x[0], 1.0);
         EXPECT_EQ(x[1], 0.5);
       },
       [](const xprs_test::Call& c, dvn::XpressSolPool&, dvn::XpressProb&) {
         EXPECT_EQ(c.integer("first"), 0);
         EXPECT_EQ(c.integer("last"), 1);
       }},
  };
}

// For each case, the journal is cleared, the call must not throw, and exactly one entry of the
// named function must carry this pool's handle.
TEST_F(XpressSolPoolTest, EachMethodMakesItsOneCallOnThePool) {
  for (const PoolForwarding& f : poolCases()) {
    SCOPED_TRACE(f.function);
    xprs_test::clearJournal();
    ASSERT_NO_THROW(f.call(*pool, prob));
    std::vector<xprs_test::Call> all = xprs_test::calls(f.function);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front().handle, static_cast<const void*>(pool->handle()));
    f.verify(all.front(), *pool, prob);
  }
}

TEST_F(XpressSolPoolTest, EachMethodTurnsARefusalIntoAnXpressException) {
  // Codes start at 41 and rise per case (41 to 47 for the seven cases), so a mixed-up code shows
  // which method mishandled it.
  int code = 40;
  for (const PoolForwarding& f : poolCases()) {
    ++code;
    const std::string text = std::string("pool refused ") + f.function;
    // nth 1 fails the first call of that function. The probdetach case's direct attach is a
    // different function, so it still succeeds.
    xprs_test::injectFailure(f.function, 1, code, text);
    expectXpressFailure([&] { f.call(*pool, prob); }, f.function, code, text);
  }
}

// The pool's only control is an integer one: the double calls reach the pool with their
// arguments and come back with the pool's own refusal.
TEST_F(XpressSolPoolTest, DoubleControlCallsCarryThePoolsRefusal) {
  // The pool's refusal text and code 32 must come through unchanged for both get and set.
  const std::string refusal = "Control 6203 is not a double control.";
  expectXpressFailure([&] { pool->getDblControl(XPRS_SOLNPOOLDUPPOLICY); },
                      "XPRS_msp_getdblcontrol", 32, refusal);
  expectXpressFailure([&] { pool->setDblControl(XPRS_SOLNPOOLDUPPOLICY, 0.25); },
                      "XPRS_msp_setdblcontrol", 32, refusal);
  std::vector<xprs_test::Call> sets = xprs_test::calls("XPRS_msp_setdblcontrol");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets.front().handle, static_cast<const void*>(pool->handle()));
  EXPECT_EQ(sets.front().integer("control"), XPRS_SOLNPOOLDUPPOLICY);
  EXPECT_EQ(sets.front().real("value"), 0.25);
  // The failing get still carried the control id to the pool.
  EXPECT_EQ(xprs_test::calls("XPRS_msp_getdblcontrol").front().integer("control"),
            XPRS_SOLNPOOLDUPPOLICY);
  // The refused double set left the integer control at its value of 0.
  EXPECT_EQ(xprs_test::poolIntControl(pool->handle(), XPRS_SOLNPOOLDUPPOLICY), 0);
}

TEST_F(XpressSolPoolTest, AttachingAProblemThatWasNeverStartedRequiresAModel) {
  // A problem that was never started: attach and detach both throw ezo::Exception before reaching
  // the library. Detach of nullptr is accepted and also makes no call, which the empty journal
  // confirms.
  dvn::XpressProb unstarted;
  try {
    pool->probAttach(unstarted);
    ADD_FAILURE() << "no exception";
  } catch (const ezo::Exception& e) {
    EXPECT_EQ(e.message(), "Requires model to be started first.");
  }
  EXPECT_THROW(pool->probDetach(&unstarted), ezo::Exception);
  pool->probDetach(nullptr);
  EXPECT_TRUE(xprs_test::journal().empty());
}

TEST_F(XpressSolPoolTest, SolutionListPassesAViewsMissingProblemOnUnchanged) {
  // A default view holds no problem, so its handle must reach the library as 0. nSols starts at -1
  // to prove it was written, and ids and the returned count stay null.
  dvn::XpressProbView view;
  int nSols = -1;
  xprs_test::addPoolSolution(pool->handle(), {1.0, 1.0}, 2.0);
  pool->getSolList(view, XPRS_POOL_RANK_NONE, 1, 1, 1, nullptr, nullptr, &nSols);
  std::vector<xprs_test::Call> all = xprs_test::calls("XPRS_msp_getsollist");
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all.front().integer("prob"), 0);
  EXPECT_EQ(nSols, 1);
}

TEST_F(XpressSolPoolTest, MessagesReachTheOwnersCallbackWithoutProblemOrCode) {
  MessageSink sink;
  // setCBMessage stores the callback and data in messageTarget and installs messageTrampoline,
  // with that record's address as the library's data pointer.
  pool->setCBMessage(&MessageSink::receive, &sink);
  // The library hands the address of the stored pair back to the pool's own trampoline.
  std::vector<xprs_test::Call> installs = xprs_test::calls("XPRS_msp_setcbmsghandler");
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_EQ(installs.front().integer("handler"),
            reinterpret_cast<long long>(&dvn::XpressSolPool::messageTrampoline));
  EXPECT_EQ(installs.front().integer("data"), reinterpret_cast<long long>(&pool->messageTarget()));
  // The owner receives 3 as the type and 3 as the length, the text's length. The last value, 77,
  // does not reach it.
  xprs_test::emitMessage(pool->handle(), "abc", 3, 77);
  // A null text is dropped by the trampoline, so only the first message arrives.
  xprs_test::emitMessage(pool->handle(), static_cast<const char*>(nullptr), 1, 0);
  ASSERT_EQ(sink.messages.size(), 1u) << "a null text reaches nobody";
  // Pool messages have no problem, so the callback gets a null prob.
  EXPECT_EQ(sink.messages[0].prob, nullptr);
  EXPECT_EQ(sink.messages[0].text, "abc");
  EXPECT_EQ(sink.messages[0].length, 3);
  EXPECT_EQ(sink.messages[0].type, 3);
}

TEST_F(XpressSolPoolTest, NullCallbackKeepsAHandlerThatDropsMessages) {
  MessageSink sink;
  pool->setCBMessage(&MessageSink::receive, &sink);
  // Clearing the callback leaves the trampoline installed; the emitted message is then dropped
  // instead of reaching the old sink.
  pool->setCBMessage(nullptr, nullptr);
  EXPECT_TRUE(xprs_test::hasMessageHandler(pool->handle()));
  xprs_test::emitMessage(pool->handle(), "dropped", 1, 0);
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(XpressSolPoolTest, RefusedHandlerNamesItsFunction) {
  // The refusal of the handler install keeps the library's code and text, and names
  // XPRS_msp_setcbmsghandler first in the trace.
  xprs_test::injectFailure("XPRS_msp_setcbmsghandler", 1, 8, "handler refused");
  expectXpressFailure([&] { pool->setCBMessage(nullptr, nullptr); }, "XPRS_msp_setcbmsghandler", 8,
                      "handler refused");
}

TEST_F(XpressSolPoolTest, ClearSwapsThePoolAndKeepsTheCallbackUninstalled) {
  MessageSink sink;
  pool->setCBMessage(&MessageSink::receive, &sink);
  XPRSsolpool old = pool->handle();
  // clear() destroys the old pool and creates a new one. It keeps the stored callback and data but
  // does not reinstall the handler, so messages reach the owner only after setCBMessage is called
  // again, as done below.
  pool->clear();
  EXPECT_FALSE(xprs_test::isLive(old));
  ASSERT_NE(pool->handle(), nullptr);
  EXPECT_TRUE(xprs_test::isLive(pool->handle()));
  EXPECT_FALSE(xprs_test::hasMessageHandler(pool->handle()));
  EXPECT_EQ(pool->messageTarget().messageCallback, &MessageSink::receive);
  EXPECT_EQ(pool->messageTarget().messageData, &sink);
  pool->setCBMessage(pool->messageTarget().messageCallback, &sink);
  xprs_test::emitMessage(pool->handle(), "again", 1, 0);
  EXPECT_EQ(sink.messages.size(), 1u);
}

TEST_F(XpressSolPoolTest, FailedReCreationLeavesNoHandleOfTheDestroyedPool) {
  XPRSsolpool old = pool->handle();
  // Re-creation fails after the old pool is destroyed. The wrapper must hold null, so later calls
  // never pass the dead handle and the destructor does not destroy it again.
  xprs_test::injectFailure("XPRS_msp_create", 1, 12, "no pools left");
  expectXpressFailure([&] { pool->clear(); }, "XPRS_msp_create", 12,
                      "Cannot create solution pool.");
  EXPECT_FALSE(xprs_test::isLive(old));
  EXPECT_EQ(pool->handle(), nullptr);
  xprs_test::clearJournal();
  // A call made with the null handle is refused by the library and surfaces as XpressException.
  EXPECT_THROW(pool->getIntAttrib(XPRS_POOL_ATTR_SOLUTIONS), dvn::XpressException);
  for (const xprs_test::Call& call : xprs_test::journal()) {
    EXPECT_NE(call.handle, static_cast<const void*>(old)) << call.function;
  }
  pool.reset();
  // The journal was cleared after the old pool's destroy, so any destroy counted here would come
  // from the destructor acting on a null handle.
  EXPECT_EQ(xprs_test::callCount("XPRS_msp_destroy"), 0u) << "destroyed twice";
}

TEST_F(XpressSolPoolTest, ClearAfterAFailedClearCreatesAPoolAgain) {
  // The failed clear leaves a null handle. The next clear then has nothing to destroy and makes
  // exactly one create.
  xprs_test::injectFailure("XPRS_msp_create", 1, 12, "no pools left");
  EXPECT_THROW(pool->clear(), dvn::XpressException);
  xprs_test::clearJournal();
  pool->clear();
  EXPECT_NE(pool->handle(), nullptr);
  EXPECT_EQ(xprs_test::callCount("XPRS_msp_destroy"), 0u);
  EXPECT_EQ(xprs_test::callCount("XPRS_msp_create"), 1u);
}

// ---------------------------------------------------------------------------------------------
// Solution enumerator
// ---------------------------------------------------------------------------------------------

TEST_F(XprsWrapperTest, EnumeratorStartsWithUnlimitedRecordAndLivesWithItsWrapper) {
  // The handle is kept outside the scope so its liveness can be checked after the wrapper is
  // destroyed.
  XPRSsolenum handle = nullptr;
  {
    dvn::XpressSolEnum solEnum;
    handle = solEnum.handle();
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(xprs_test::isLive(handle));
    // The solution limit and the cull-round limit both start at INT_MAX; rounds done, verbosity
    // and the callback pair start empty.
    EXPECT_EQ(solEnum.maxSolutions, std::numeric_limits<int>::max());
    EXPECT_EQ(solEnum.enumContext.cullRoundsDone, 0);
    EXPECT_EQ(solEnum.enumContext.maxCullRounds, std::numeric_limits<int>::max());
    EXPECT_EQ(solEnum.enumContext.verbosity, 0);
    EXPECT_EQ(solEnum.enumContext.messageCallback, nullptr);
    EXPECT_EQ(solEnum.enumContext.messageData, nullptr);
  }
  EXPECT_FALSE(xprs_test::isLive(handle));
}

TEST_F(XprsWrapperTest, FailedEnumeratorCreationReportsTheFixedText) {
  // Same fixed-sentence rule as the pool, with the enumerator's own text and code 5.
  xprs_test::injectFailure("XPRS_mse_create", 1, 5, "ignored");
  try {
    dvn::XpressSolEnum solEnum;
    ADD_FAILURE() << "no exception";
  } catch (const dvn::XpressException& e) {
    EXPECT_STREQ(e.what(),
                 "Xpress (5): Cannot create solution enumerator. [Trace: XPRS_mse_create]");
  }
}

// The enumerator needs no problem, so the fixture only creates it and clears the journal.
class XpressSolEnumTest : public XprsWrapperTest {
 protected:
  void SetUp() override {
    XprsWrapperTest::SetUp();
    solEnum.emplace();
    xprs_test::clearJournal();
  }
  void TearDown() override { solEnum.reset(); }

  std::optional<dvn::XpressSolEnum> solEnum;
};

// The enumerator's controls are integer ones: the double calls reach it and carry its refusal.
TEST_F(XpressSolEnumTest, ControlsGoToTheEnumerator) {
  solEnum->setIntControl(XPRS_SOLNPOOLCULLOBJ, 3);
  EXPECT_EQ(xprs_test::enumIntControl(solEnum->handle(), XPRS_SOLNPOOLCULLOBJ), 3);
  // The value written through the wrapper reads back both directly from the library and through
  // getIntControl.
  EXPECT_EQ(solEnum->getIntControl(XPRS_SOLNPOOLCULLOBJ), 3);
  const std::string refusal = "Control 6601 is not a double control.";
  expectXpressFailure([&] { solEnum->setDblControl(XPRS_SOLNPOOLCULLOBJ, 0.5); },
                      "XPRS_mse_setdblcontrol", 32, refusal);
  expectXpressFailure([&] { solEnum->getDblControl(XPRS_SOLNPOOLCULLOBJ); },
                      "XPRS_mse_getdblcontrol", 32, refusal);
  // The refused double calls left the integer control at 3.
  EXPECT_EQ(solEnum->getIntControl(XPRS_SOLNPOOLCULLOBJ), 3);
  // Each of these calls reached the enumerator exactly once, on its own handle.
  for (const char* function :
       {"XPRS_mse_setintcontrol", "XPRS_mse_setdblcontrol", "XPRS_mse_getdblcontrol"}) {
    std::vector<xprs_test::Call> all = xprs_test::calls(function);
    ASSERT_EQ(all.size(), 1u) << function;
    EXPECT_EQ(all.front().handle, static_cast<const void*>(solEnum->handle())) << function;
  }
  EXPECT_EQ(xprs_test::calls("XPRS_mse_setintcontrol").front().integer("value"), 3);
  EXPECT_EQ(xprs_test::calls("XPRS_mse_setdblcontrol").front().real("value"), 0.5);
  // Two integer reads were made, one before and one after the double calls.
  EXPECT_EQ(xprs_test::calls("XPRS_mse_getintcontrol").size(), 2u);
}

TEST_F(XpressSolEnumTest, EachMethodTurnsARefusalIntoAnXpressException) {
  struct Case {
    const char* function;
    std::function<void()> call;
  };
  const std::vector<Case> cases = {
      {"XPRS_mse_getintcontrol", [&] { solEnum->getIntControl(XPRS_SOLNPOOLCULLOBJ); }},
      {"XPRS_mse_getdblcontrol", [&] { solEnum->getDblControl(XPRS_SOLNPOOLCULLOBJ); }},
      {"XPRS_mse_setintcontrol", [&] { solEnum->setIntControl(XPRS_SOLNPOOLCULLOBJ, 1); }},
      {"XPRS_mse_setdblcontrol", [&] { solEnum->setDblControl(XPRS_SOLNPOOLCULLOBJ, 1.0); }},
      {"XPRS_mse_setcbmsghandler", [&] { solEnum->setCBMessage(nullptr, nullptr); }},
  };
  // Codes 61 to 65, one per case, so a swapped code shows which method mishandled it.
  int code = 60;
  for (const Case& c : cases) {
    ++code;
    xprs_test::injectFailure(c.function, 1, code, "enumerator refused");
    expectXpressFailure(c.call, c.function, code, "enumerator refused");
  }
}

TEST_F(XpressSolEnumTest, MessagesReachTheOwnersCallbackThroughTheSharedRecord) {
  MessageSink sink;
  // The data pointer installed is &enumContext itself, the same record that holds the culling
  // fields.
  solEnum->setCBMessage(&MessageSink::receive, &sink);
  // The enumeration handler gets the same address, so it must be the shared record itself.
  std::vector<xprs_test::Call> installs = xprs_test::calls("XPRS_mse_setcbmsghandler");
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_EQ(installs.front().integer("handler"),
            reinterpret_cast<long long>(&dvn::XpressSolEnum::messageTrampoline));
  EXPECT_EQ(installs.front().integer("data"), reinterpret_cast<long long>(&solEnum->enumContext));
  EXPECT_EQ(solEnum->enumContext.messageCallback, &MessageSink::receive);
  EXPECT_EQ(solEnum->enumContext.messageData, &sink);
  // The owner receives type 4 and length 3, the length of "xyz"; 99 is not passed on.
  xprs_test::emitMessage(solEnum->handle(), "xyz", 4, 99);
  xprs_test::emitMessage(solEnum->handle(), static_cast<const char*>(nullptr), 1, 0);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].prob, nullptr);
  EXPECT_EQ(sink.messages[0].text, "xyz");
  EXPECT_EQ(sink.messages[0].length, 3);
  EXPECT_EQ(sink.messages[0].type, 4);

  // A null callback keeps the trampoline installed and makes it drop later messages.
  solEnum->setCBMessage(nullptr, nullptr);
  EXPECT_TRUE(xprs_test::hasMessageHandler(solEnum->handle()));
  xprs_test::emitMessage(solEnum->handle(), "dropped", 1, 0);
  EXPECT_EQ(sink.messages.size(), 1u);
}

TEST_F(XpressSolEnumTest, ClearLiftsTheSolutionLimitAndKeepsTheCullingRecord) {
  MessageSink sink;
  solEnum->setCBMessage(&MessageSink::receive, &sink);
  // Every field is set away from its default so the test can tell which ones clear() resets.
  solEnum->maxSolutions = 5;
  solEnum->enumContext.cullRoundsDone = 2;
  solEnum->enumContext.maxCullRounds = 7;
  solEnum->enumContext.verbosity = 1;
  XPRSsolenum old = solEnum->handle();

  // Expected after clear(): a new handle with no handler, maxSolutions back at INT_MAX, and
  // enumContext kept whole, including its message data.
  solEnum->clear();

  EXPECT_FALSE(xprs_test::isLive(old));
  EXPECT_TRUE(xprs_test::isLive(solEnum->handle()));
  EXPECT_FALSE(xprs_test::hasMessageHandler(solEnum->handle()));
  EXPECT_EQ(solEnum->maxSolutions, std::numeric_limits<int>::max());
  EXPECT_EQ(solEnum->enumContext.cullRoundsDone, 2);
  EXPECT_EQ(solEnum->enumContext.maxCullRounds, 7);
  EXPECT_EQ(solEnum->enumContext.verbosity, 1);
  EXPECT_EQ(solEnum->enumContext.messageData, &sink);
}

TEST_F(XpressSolEnumTest, FailedReCreationLeavesNoHandleOfTheDestroyedEnumerator) {
  XPRSsolenum old = solEnum->handle();
  // The same failure-after-destroy path as the pool: the handle must become null.
  xprs_test::injectFailure("XPRS_mse_create", 1, 13, "no enumerators left");
  expectXpressFailure([&] { solEnum->clear(); }, "XPRS_mse_create", 13,
                      "Cannot create solution enumerator.");
  EXPECT_FALSE(xprs_test::isLive(old));
  EXPECT_EQ(solEnum->handle(), nullptr);
  xprs_test::clearJournal();
  EXPECT_THROW(solEnum->setIntControl(XPRS_SOLNPOOLCULLOBJ, 1), dvn::XpressException);
  for (const xprs_test::Call& call : xprs_test::journal()) {
    EXPECT_NE(call.handle, static_cast<const void*>(old)) << call.function;
  }
  solEnum.reset();
  // The journal was cleared after the old destroy, so a count here would mean the destructor
  // destroyed again.
  EXPECT_EQ(xprs_test::callCount("XPRS_mse_destroy"), 0u) << "destroyed twice";
}

}  // namespace
