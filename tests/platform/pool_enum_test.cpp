// The emulated solution pool and enumerator.

#include <climits>

#include "stand_in_fixture.h"

namespace {

// Holds each handler call in parallel vectors, one entry per call, with the object the message
// came from.
struct Messages {
  std::vector<std::string> texts;
  std::vector<int> types;
  std::vector<int> codes;
  std::vector<void*> objects;
};

// Records the text (null as "<null>"), type, code and sending object, and returns 0.
int recordHandler(xprs_object_t object, void* data, void*, const char* msg, int type, int code) {
  auto* messages = static_cast<Messages*>(data);
  messages->texts.push_back(msg != nullptr ? msg : "<null>");
  messages->types.push_back(type);
  messages->codes.push_back(code);
  messages->objects.push_back(object);
  return 0;
}

// Each pool test has a three-column problem, plus a fresh solution pool in msp and an enumerator
// in mse.
class PoolTest : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    addColumns(3);
    ASSERT_EQ(XPRS_msp_create(&msp), 0);
    ASSERT_EQ(XPRS_mse_create(&mse), 0);
  }

  // Reads the pool's solution count, then lists every id from position 1 through that count, in
  // list order.
  std::vector<int> solutionList() {
    int count = 0;
    EXPECT_EQ(XPRS_msp_getintattrib(msp, XPRS_POOL_ATTR_SOLUTIONS, &count), 0);
    std::vector<int> ids(count);
    EXPECT_EQ(XPRS_msp_getsollist(msp, prob, 0, 0, 1, count, ids.data(), nullptr, nullptr), 0);
    return ids;
  }

  XPRSsolpool msp = nullptr;
  XPRSsolenum mse = nullptr;
};

// Ids a, b and c come back in the order the solutions were added.
TEST_F(PoolTest, SolutionsHaveIdsAndOneBasedListPositions) {
  int a = xprs_test::addPoolSolution(msp, {1, 2, 3}, 10.0);
  int b = xprs_test::addPoolSolution(msp, {4, 5, 6}, 20.0);
  int c = xprs_test::addPoolSolution(msp, {7, 8, 9}, 30.0);
  EXPECT_EQ(solutionList(), (std::vector<int>{a, b, c}));
  int ids[3] = {};
  int returned = 0, total = 0;
  // Asking for positions 2 through 5 of three solutions returns only 2, with total 3, and ids[0]
  // is b, the solution at position 2. A null problem is accepted here.
  ASSERT_EQ(XPRS_msp_getsollist(msp, nullptr, 0, 0, 2, 5, ids, &returned, &total), 0);
  EXPECT_EQ(returned, 2);
  EXPECT_EQ(total, 3);
  EXPECT_EQ(ids[0], b);
  // Position 0 is refused because positions start at 1. A 7 in the third argument is refused as
  // well.
  EXPECT_NE(XPRS_msp_getsollist(msp, prob, 0, 0, 0, 1, ids, nullptr, nullptr), 0);
  EXPECT_NE(XPRS_msp_getsollist(msp, prob, 7, 0, 1, 1, ids, nullptr, nullptr), 0);

  int status = 0, n = 0;
  double x[2] = {};
  // Columns 1 through 2 of c's values {7, 8, 9} give 8 and 9, with n = 2 and status 1.
  ASSERT_EQ(XPRS_msp_getsol(msp, c, &status, x, 1, 2, &n), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(x[0], 8.0);
  EXPECT_EQ(x[1], 9.0);
  // Column 3 is past the last of the three columns, so the call fails.
  EXPECT_NE(XPRS_msp_getsol(msp, c, &status, x, 2, 3, &n), 0);

  // Deleting b leaves a and c in their order. Reading the deleted id afterwards fails and sets
  // status 0.
  ASSERT_EQ(XPRS_msp_delsol(msp, b, &status), 0);
  EXPECT_EQ(solutionList(), (std::vector<int>{a, c}));
  EXPECT_NE(XPRS_msp_getsol(msp, b, &status, x, 0, 0, nullptr), 0);
  EXPECT_EQ(status, 0);
  // Ids are not reused.
  EXPECT_GT(xprs_test::addPoolSolution(msp, {0, 0, 0}, 0.0), c);
}

TEST_F(PoolTest, AttachAndDetach) {
  // Detaching a problem that was never attached returns 0. Attaching twice lists the problem only
  // once.
  EXPECT_EQ(XPRS_msp_probdetach(msp, prob), 0);  // never attached
  ASSERT_EQ(XPRS_msp_probattach(msp, prob), 0);
  ASSERT_EQ(XPRS_msp_probattach(msp, prob), 0);
  EXPECT_EQ(xprs_test::attached(msp), std::vector<XPRSprob>{prob});
  // Solutions of an attached problem's optimisation land in the pool.
  xprs_test::Run run;
  // With prob attached, both scripted pool solutions land in msp. After detaching, the same run
  // adds nothing and the size stays 2. Attaching a null problem fails.
  run.poolSolutions = {{{1, 1, 1}, 3.0}, {{2, 2, 2}, 6.0}};
  xprs_test::scriptRun(prob, run);
  ASSERT_EQ(XPRSoptimize(prob, "", nullptr, nullptr), 0);
  EXPECT_EQ(xprs_test::poolSolutions(msp).size(), 2u);
  ASSERT_EQ(XPRS_msp_probdetach(msp, prob), 0);
  EXPECT_TRUE(xprs_test::attached(msp).empty());
  xprs_test::scriptRun(prob, run);
  ASSERT_EQ(XPRSoptimize(prob, "", nullptr, nullptr), 0);
  EXPECT_EQ(xprs_test::poolSolutions(msp).size(), 2u);
  EXPECT_NE(XPRS_msp_probattach(msp, nullptr), 0);
}

// Destroying an attached problem removes it from the pool's list, and a later detach of it is
// refused.
TEST_F(PoolTest, DestroyingAProblemDetachesIt) {
  ASSERT_EQ(XPRS_msp_probattach(msp, prob), 0);
  ASSERT_EQ(XPRSdestroyprob(prob), 0);
  EXPECT_TRUE(xprs_test::attached(msp).empty());
  EXPECT_NE(XPRS_msp_probdetach(msp, prob), 0);
}

TEST_F(PoolTest, ControlsOfPoolAndEnumerator) {
  int value = 0;
  // The enumerator's cull-objective control starts at -1, and each value set is read back from the
  // object it was set on.
  ASSERT_EQ(XPRS_mse_getintcontrol(mse, XPRS_SOLNPOOLCULLOBJ, &value), 0);
  EXPECT_EQ(value, -1);
  ASSERT_EQ(XPRS_mse_setintcontrol(mse, XPRS_SOLNPOOLCULLDIVERSITY, 2), 0);
  EXPECT_EQ(xprs_test::enumIntControl(mse, XPRS_SOLNPOOLCULLDIVERSITY), 2);
  ASSERT_EQ(XPRS_msp_setintcontrol(msp, XPRS_SOLNPOOLDUPPOLICY, 3), 0);
  EXPECT_EQ(xprs_test::poolIntControl(msp, XPRS_SOLNPOOLDUPPOLICY), 3);
  // Each object has its own controls.
  EXPECT_NE(XPRSgetintcontrol(prob, XPRS_SOLNPOOLDUPPOLICY, &value), 0);
  // Each object refuses controls that are not its own. The enumerator also refuses the attribute
  // number 6601.
  EXPECT_NE(XPRS_msp_setintcontrol(msp, XPRS_PRESOLVE, 1), 0);
  EXPECT_NE(XPRS_mse_setintcontrol(mse, XPRS_SOLNPOOLDUPPOLICY, 1), 0);
  EXPECT_NE(XPRS_mse_getintattrib(mse, 6601, &value), 0);
}

// A message sent before any handler is installed is dropped. After installation, the pool's
// handler gets text, type, code and the pool itself, and a null text reaches the enumerator's
// handler as null. Setting a null handler drops later messages again.
TEST_F(PoolTest, MessagesReachTheInstalledHandlersOnly) {
  Messages poolMessages, enumMessages;
  xprs_test::emitMessage(msp, "dropped", 1, 0);
  ASSERT_EQ(XPRS_msp_setcbmsghandler(msp, recordHandler, &poolMessages), 0);
  ASSERT_EQ(XPRS_mse_setcbmsghandler(mse, recordHandler, &enumMessages), 0);
  EXPECT_TRUE(xprs_test::hasMessageHandler(msp));
  xprs_test::emitMessage(msp, "pool says", 2, 17);
  xprs_test::emitMessage(mse, nullptr, 1, 0);
  EXPECT_EQ(poolMessages.texts, std::vector<std::string>{"pool says"});
  EXPECT_EQ(poolMessages.types, std::vector<int>{2});
  EXPECT_EQ(poolMessages.codes, std::vector<int>{17});
  EXPECT_EQ(poolMessages.objects, std::vector<void*>{msp});
  EXPECT_EQ(enumMessages.texts, std::vector<std::string>{"<null>"});
  ASSERT_EQ(XPRS_msp_setcbmsghandler(msp, nullptr, nullptr), 0);
  EXPECT_FALSE(xprs_test::hasMessageHandler(msp));
  xprs_test::emitMessage(msp, "dropped again", 1, 0);
  EXPECT_EQ(poolMessages.texts.size(), 1u);
}

// The enumeration handler under test: keeps at most *maxsols solutions by culling the ones the
// enumerator chooses.
struct HandlerLog {
  std::vector<int> seenCounts;
  std::vector<double> objectives;
  void* context = nullptr;
};

// Asks the enumerator how many solutions it holds; below *maxsols it keeps the candidate and
// returns 0. Otherwise it asks for one solution to cull by objective, deletes each returned id
// from the pool, and sets *cutoff if nothing was culled and the candidate was not rejected. Any
// failing library call makes it return 1, which ends the enumeration.
int cullingHandler(XPRSsolenum mse, XPRSprob, XPRSsolpool msp, void* context, int* maxsols,
                   const double*, int ncols, double objective, double*, int* reject, int* cutoff) {
  auto* log = static_cast<HandlerLog*>(context);
  log->context = context;
  log->objectives.push_back(objective);
  int n = 0;
  if (XPRS_mse_getintattrib(mse, XPRS_ENUM_ATTR_SOLUTIONS, &n) != 0)
    return 1;
  log->seenCounts.push_back(n);
  if (n < *maxsols)
    return 0;
  int ids[4];
  int k = 0;
  if (XPRS_mse_getcullchoice(mse, XPRS_CULL_BY_OBJECTIVE, ids, 1, &k, objective, nullptr, 0,
                             reject) != 0) {
    return 1;
  }
  for (int i = 0; i < k; ++i) {
    int status = 0;
    if (XPRS_msp_delsol(msp, ids[i], &status) != 0)
      return 1;
  }
  if (k == 0 && *reject == 0)
    *cutoff = 1;
  (void)ncols;
  return 0;
}

// maxsols 2 with candidate objectives 5, 3 and 4. The handler sees counts 0, 1 and 2, so only the
// third candidate reaches the cull path.
TEST_F(PoolTest, EnumerationCallsTheHandlerForEveryCandidate) {
  HandlerLog log;
  xprs_test::Run run;
  run.solStatus = 1;
  run.optimizeType = 1;
  run.events = {xprs_test::Candidate{{0, 0, 1}, 5.0}, xprs_test::Candidate{{0, 1, 0}, 3.0},
                xprs_test::Candidate{{1, 0, 0}, 4.0}};
  xprs_test::scriptRun(prob, run);
  int maxsols = 2;
  ASSERT_EQ(XPRS_mse_opt(mse, prob, msp, cullingHandler, &log, &maxsols), 0);
  EXPECT_EQ(log.context, &log);
  EXPECT_EQ(log.seenCounts, (std::vector<int>{0, 1, 2}));
  // The third candidate made room by culling the worst objective (5).
  auto solutions = xprs_test::poolSolutions(msp);
  ASSERT_EQ(solutions.size(), 2u);
  EXPECT_EQ(solutions[0].objective, 3.0);
  EXPECT_EQ(solutions[1].objective, 4.0);
  int value = 0;
  // After the enumeration, prob carries the run's scripted solution status 1, and the run is
  // recorded under XPRS_mse_opt with each handler's return value.
  ASSERT_EQ(XPRSgetintattrib(prob, XPRS_ATTR_SOLSTATUS, &value), 0);
  EXPECT_EQ(value, 1);
  auto record = xprs_test::runs().back();
  EXPECT_EQ(record.function, "XPRS_mse_opt");
  EXPECT_EQ(record.handlerResults, (std::vector<int>{0, 0, 0}));
  // Outside an enumeration there is nothing to cull.
  int ids[1], k = 0, reject = 0;
  // Once the enumeration is over, asking for a cull choice fails.
  EXPECT_NE(
      XPRS_mse_getcullchoice(mse, XPRS_CULL_BY_OBJECTIVE, ids, 1, &k, 0.0, nullptr, 0, &reject), 0);
}

// The pool starts with one solution and maxsols is 1. Each cull answer serves one
// XPRS_mse_getcullchoice call in turn: the first rejects with nothing to cull, the second names
// `first`, and the third fails with code 8 and its text.
TEST_F(PoolTest, ScriptedCullAnswersRejectOrFail) {
  HandlerLog log;
  int first = xprs_test::addPoolSolution(msp, {0, 0, 0}, 1.0);
  xprs_test::Run run;
  run.events = {xprs_test::Candidate{{1, 1, 1}, 2.0}, xprs_test::Candidate{{2, 2, 2}, 3.0},
                xprs_test::Candidate{{3, 3, 3}, 4.0}};
  run.cullAnswers = {
      {{}, true, 0, "", {}}, {{first}, false, 0, "", {}}, {{}, false, 8, "cull refused", {}}};
  xprs_test::scriptRun(prob, run);
  int maxsols = 1;
  ASSERT_EQ(XPRS_mse_opt(mse, prob, msp, cullingHandler, &log, &maxsols), 0);
  auto record = xprs_test::runs().back();
  EXPECT_EQ(record.rejectFlags, (std::vector<int>{1, 0, 0}));
  // The third call's cull choice failed: the handler reported it and the enumeration stopped.
  EXPECT_EQ(record.handlerResults, (std::vector<int>{0, 0, 1}));
  // Only the objective-3 candidate is left: `first` was culled, and the candidates with objectives
  // 2 and 4 were not kept.
  auto solutions = xprs_test::poolSolutions(msp);
  ASSERT_EQ(solutions.size(), 1u);
  EXPECT_EQ(solutions[0].objective, 3.0);
  char text[XPRS_LASTERROR_SIZE] = {};
  // The failed answer's text becomes the enumerator's last error.
  XPRS_mse_getlasterror(mse, nullptr, text, sizeof text, nullptr);
  EXPECT_STREQ(text, "cull refused");
}

struct CullChoiceSeen {
  // Pre-filled with -1, so slots the cull choice never wrote stay visible.
  int ids[4] = {-1, -1, -1, -1};
  int count = 0;
};

// Returns XPRS_mse_getcullchoice's result directly, with room for one id.
int choosingHandler(XPRSsolenum mse, XPRSprob, XPRSsolpool, void* context, int*, const double*, int,
                    double objective, double*, int* reject, int*) {
  auto* seen = static_cast<CullChoiceSeen*>(context);
  return XPRS_mse_getcullchoice(mse, XPRS_CULL_BY_OBJECTIVE, seen->ids, 1, &seen->count, objective,
                                nullptr, 0, reject);
}

// The answer names two ids with a count of 5, but only one id is asked for. Only ids[0] is written
// (ids[1] stays -1), while the reported count is the scripted 5. A null maxsols is accepted.
TEST_F(PoolTest, ScriptedCullCountCanRunPastWhatWasAskedFor) {
  int first = xprs_test::addPoolSolution(msp, {0, 0, 0}, 1.0);
  int second = xprs_test::addPoolSolution(msp, {1, 1, 1}, 2.0);
  xprs_test::Run run;
  run.events = {xprs_test::Candidate{{2, 2, 2}, 3.0}};
  run.cullAnswers = {{{first, second}, false, 0, "", 5}};
  xprs_test::scriptRun(prob, run);
  CullChoiceSeen seen;
  ASSERT_EQ(XPRS_mse_opt(mse, prob, msp, choosingHandler, &seen, nullptr), 0);
  EXPECT_EQ(seen.count, 5);
  EXPECT_EQ(seen.ids[0], first);
  EXPECT_EQ(seen.ids[1], -1);
}

// Rejects the candidate and interrupts the problem, so the first candidate's call is the only
// handler call and nothing enters the pool.
int interruptingHandler(XPRSsolenum, XPRSprob prob, XPRSsolpool, void*, int*, const double*, int,
                        double, double*, int* reject, int*) {
  *reject = 1;
  XPRSinterrupt(prob, XPRS_INTERRUPT_USER);
  return 0;
}

TEST_F(PoolTest, AHandlerInterruptEndsTheEnumeration) {
  xprs_test::Run run;
  run.events = {xprs_test::Candidate{{1, 1, 1}, 2.0}, xprs_test::Candidate{{2, 2, 2}, 3.0}};
  xprs_test::scriptRun(prob, run);
  ASSERT_EQ(XPRS_mse_opt(mse, prob, msp, interruptingHandler, nullptr, nullptr), 0);
  int stop = 0;
  ASSERT_EQ(XPRSgetintattrib(prob, XPRS_ATTR_STOPSTATUS, &stop), 0);
  EXPECT_EQ(stop, XPRS_INTERRUPT_USER);
  EXPECT_EQ(xprs_test::runs().back().handlerResults.size(), 1u);
  EXPECT_TRUE(xprs_test::poolSolutions(msp).empty());
}

// Messages with source Pool reach the pool's handler, and messages with source Enumerator reach
// the enumerator's handler, with the enumerator as object.
TEST_F(PoolTest, EnumerationMessagesGoToThePoolAndEnumeratorHandlers) {
  Messages poolMessages, enumMessages;
  ASSERT_EQ(XPRS_msp_setcbmsghandler(msp, recordHandler, &poolMessages), 0);
  ASSERT_EQ(XPRS_mse_setcbmsghandler(mse, recordHandler, &enumMessages), 0);
  xprs_test::Run run;
  run.events = {xprs_test::Message{"from pool", 1, 0, xprs_test::Source::Pool},
                xprs_test::Message{"from enumerator", 3, 0, xprs_test::Source::Enumerator}};
  xprs_test::scriptRun(prob, run);
  ASSERT_EQ(XPRS_mse_opt(mse, prob, msp, interruptingHandler, nullptr, nullptr), 0);
  EXPECT_EQ(poolMessages.texts, std::vector<std::string>{"from pool"});
  EXPECT_EQ(enumMessages.texts, std::vector<std::string>{"from enumerator"});
  EXPECT_EQ(enumMessages.objects, std::vector<void*>{mse});
}

// A handler that keeps nothing in check: the enumeration itself keeps the pool within its limit.
int passiveHandler(XPRSsolenum, XPRSprob, XPRSsolpool, void* context, int*, const double*, int,
                   double, double*, int*, int*) {
  // Counts its calls through context and leaves every output untouched.
  ++*static_cast<int*>(context);
  return 0;
}

// Each case recreates the pool so that earlier cases leave nothing behind. Limit 2 with four
// candidates keeps two and stops with status 6 after the third handler call. Limit 0 stops after
// one call with nothing kept. Limit 3 with three candidates keeps all three and ends with status
// 0.
TEST_F(PoolTest, EnumerationStopsAtItsSolutionLimit) {
  struct Case {
    int limit;
    int candidates;
    std::size_t kept;
    int handlerCalls;
    int stopStatus;
  };
  const Case cases[] = {
      {2, 4, 2, 3, 6},  // the third solution finds the pool full
      {0, 2, 0, 1, 6},
      {3, 3, 3, 3, 0},  // a full pool alone does not stop it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    ASSERT_EQ(XPRS_msp_destroy(msp), 0);
    ASSERT_EQ(XPRS_msp_create(&msp), 0);
    xprs_test::Run run;
    for (int k = 0; k < c.candidates; ++k)
      run.events.push_back(xprs_test::Candidate{{1.0 * k, 0, 0}, 1.0 * k});
    xprs_test::scriptRun(prob, run);
    int calls = 0;
    int limit = c.limit;
    ASSERT_EQ(XPRS_mse_opt(mse, prob, msp, passiveHandler, &calls, &limit), 0);
    EXPECT_EQ(xprs_test::poolSolutions(msp).size(), c.kept);
    EXPECT_EQ(calls, c.handlerCalls);
    int stop = -1;
    ASSERT_EQ(XPRSgetintattrib(prob, XPRS_ATTR_STOPSTATUS, &stop), 0);
    EXPECT_EQ(stop, c.stopStatus);
  }
}

// The pool to destroy, and the result of each destroy attempt.
struct PoolUse {
  XPRSsolpool msp = nullptr;
  std::vector<int> destroyResults;
};

// Tries to destroy the pool it is handed, from inside the enumeration handler.
int destroyPoolInHandler(XPRSsolenum, XPRSprob, XPRSsolpool msp, void* context, int*, const double*,
                         int, double, double*, int*, int*) {
  static_cast<PoolUse*>(context)->destroyResults.push_back(XPRS_msp_destroy(msp));
  return 0;
}

void destroyPoolInCallback(XPRSprob, void* data) {
  auto* use = static_cast<PoolUse*>(data);
  use->destroyResults.push_back(XPRS_msp_destroy(use->msp));
}

TEST_F(PoolTest, APoolThatAnOptimisationUsesCannotBeDestroyed) {
  PoolUse use{msp, {}};
  xprs_test::Run run;
  run.events = {xprs_test::Candidate{{1, 1, 1}, 2.0}};
  xprs_test::scriptRun(prob, run);
  // Destroying the pool from the handler fails, and the candidate is still added.
  ASSERT_EQ(XPRS_mse_opt(mse, prob, msp, destroyPoolInHandler, &use, nullptr), 0);
  ASSERT_EQ(use.destroyResults.size(), 1u);
  EXPECT_NE(use.destroyResults[0], 0);
  EXPECT_EQ(xprs_test::poolSolutions(msp).size(), 1u);

  // An attached problem's optimisation uses the pool too.
  ASSERT_EQ(XPRS_msp_probattach(msp, prob), 0);
  // The attached problem's integer-solution callback also fails to destroy the pool. The scripted
  // pool solution still lands, bringing the size to 2.
  ASSERT_EQ(XPRSaddcbintsol(prob, destroyPoolInCallback, &use, 0), 0);
  run.events = {xprs_test::IntSol{}};
  run.poolSolutions = {{{2, 2, 2}, 3.0}};
  xprs_test::scriptRun(prob, run);
  ASSERT_EQ(XPRSoptimize(prob, "", nullptr, nullptr), 0);
  ASSERT_EQ(use.destroyResults.size(), 2u);
  EXPECT_NE(use.destroyResults[1], 0);
  char text[XPRS_LASTERROR_SIZE] = {};
  XPRS_msp_getlasterror(msp, nullptr, text, sizeof text, nullptr);
  EXPECT_STREQ(text, "Solution pool is in use by an optimisation.");
  EXPECT_EQ(xprs_test::poolSolutions(msp).size(), 2u);
  // Once the optimisation is over the pool can go.
  EXPECT_EQ(XPRS_msp_destroy(msp), 0);
}

// After both are destroyed, calls on either handle fail. Reading the destroyed pool's last error
// also fails, yet it still fills text with the message checked below.
TEST_F(PoolTest, DestroyedPoolAndEnumeratorFailCleanly) {
  ASSERT_EQ(XPRS_msp_destroy(msp), 0);
  ASSERT_EQ(XPRS_mse_destroy(mse), 0);
  int value = 0;
  EXPECT_NE(XPRS_msp_getintattrib(msp, XPRS_POOL_ATTR_SOLUTIONS, &value), 0);
  EXPECT_NE(XPRS_mse_getintcontrol(mse, XPRS_SOLNPOOLCULLOBJ, &value), 0);
  EXPECT_NE(XPRS_mse_opt(mse, prob, msp, interruptingHandler, nullptr, nullptr), 0);
  char text[XPRS_LASTERROR_SIZE] = {};
  EXPECT_NE(XPRS_msp_getlasterror(msp, nullptr, text, sizeof text, nullptr), 0);
  EXPECT_STREQ(text, "Invalid or destroyed solution enumerator.");
}

}  // namespace
