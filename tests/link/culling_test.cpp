/*
 * Tests dvn::solEnumHandler, the callback XPRS_mse_opt calls for each candidate solution, against
 * a scripted enumerator whose pool already holds as many solutions as the cap allows. The fixture
 * loads an integer model and stores three pool solutions. enumerate() scripts the candidates and
 * cull answers, clears the call journal, runs XPRS_mse_opt and returns the run record. The tests
 * then check the handler's answers, the reject and cutoff flags, the journalled library calls and
 * which stored solutions left the pool. They cover which cull choices are asked for and in what
 * order, clamping of counts, the round limit, failing calls and a memory-limited child process.
 */
#include "dvn/solver/culling.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "link_run_fixture.h"

namespace {

// SetUp stores this many solutions and sets the cap to the same number, so every candidate meets a
// full pool.
constexpr int kCapacity = 3;
// Every scripted candidate carries this point and objective; later tests check that they reach
// XPRS_mse_getcullchoice as x and newmetric.
const std::vector<double> kNewSolution = {1.0, 2.0};
constexpr double kNewObjective = 7.5;

// Drives the handler the way the enumerator does: XPRS_mse_opt on a full pool of three
// solutions, with scripted candidates and cull answers.
class CullingTest : public dvn_test::StartedStateTest {
 protected:
  void SetUp() override {
    StartedStateTest::SetUp();
    dvn_test::ModelSpec mip;
    mip.integer = true;
    loadModel(mip);
    // A cap equal to the stored count makes the pool full. The limit of 100 rounds is enough for
    // every test that does not lower it. Verbosity 1 turns on the log lines that some tests
    // compare.
    data->solEnum->maxSolutions = kCapacity;
    context().maxCullRounds = 100;
    context().verbosity = 1;
    stored.clear();
    // Objectives 10, 20 and 30 at the points (0,0), (1,0) and (2,0). The returned ids are kept in
    // order so that answers and deletions can name solutions by position.
    for (int i = 0; i < kCapacity; ++i) {
      stored.push_back(xprs_test::addPoolSolution(pool(), {1.0 * i, 0.0}, 10.0 * (i + 1)));
    }
  }

  dvn::EnumContext& context() { return data->solEnum->enumContext; }

  // A value of -1 leaves the handler with only the fallback choice, as the truth table rows with
  // -1 show.
  void setCullControls(int byObjective, int byDiversity) {
    data->solEnum->setIntControl(XPRS_SOLNPOOLCULLOBJ, byObjective);
    data->solEnum->setIntControl(XPRS_SOLNPOOLCULLDIVERSITY, byDiversity);
  }

  // A cull answer naming stored solutions by their positions in `stored`.
  xprs_test::CullAnswer answer(const std::vector<int>& positions, bool reject = false) const {
    xprs_test::CullAnswer result;
    for (int position : positions) {
      // at() throws on a position past the three stored solutions instead of reading past the end.
      result.ids.push_back(stored.at(static_cast<std::size_t>(position)));
    }
    result.reject = reject;
    return result;
  }

  xprs_test::RunRecord enumerate(int candidates, std::vector<xprs_test::CullAnswer> answers) {
    xprs_test::Run run;
    for (int i = 0; i < candidates; ++i) {
      // Each event offers the same new solution. The scripted answers are handed out one per
      // getcullchoice call, in order.
      run.events.emplace_back(xprs_test::Candidate{kNewSolution, kNewObjective});
    }
    run.cullAnswers = std::move(answers);
    xprs_test::scriptRun(prob(), run);
    // The journal is cleared after scripting, so calls(), callCount() and cullChoices() see only
    // this enumeration.
    xprs_test::clearJournal();
    // The cap is passed by address, so a test that changes maxSolutions before calling changes the
    // cap the handler sees.
    XPRS_mse_opt(enumerator(), prob(), pool(), dvn::solEnumHandler, &context(),
                 &data->solEnum->maxSolutions);
    return xprs_test::runs().back();
  }

  // Positions in `stored` of the solutions no longer in the pool.
  std::vector<int> deletedPositions() const {
    // If the pool now holds only stored[1], the result is {0, 2}. Positions always come out
    // ascending, whatever the deletion order.
    std::vector<int> ids;
    for (const auto& solution : xprs_test::poolSolutions(pool())) {
      ids.push_back(solution.id);
    }
    std::vector<int> deleted;
    for (std::size_t i = 0; i < stored.size(); ++i) {
      if (std::find(ids.begin(), ids.end(), stored[i]) == ids.end()) {
        deleted.push_back(static_cast<int>(i));
      }
    }
    return deleted;
  }

  // (metric, at most) of every cull choice asked for.
  static std::vector<std::pair<int, int>> cullChoices() {
    std::vector<std::pair<int, int>> choices;
    // One pair per call, in call order, so a fallback that follows a first choice shows up as a
    // second pair.
    for (const auto& call : xprs_test::calls("XPRS_mse_getcullchoice")) {
      choices.emplace_back(static_cast<int>(call.integer("metric")),
                           static_cast<int>(call.integer("maxcull")));
    }
    return choices;
  }

  std::vector<int> stored;
};

// One row of the truth table: the cull controls, the answers in call order, the (metric, maxcull)
// pairs the handler must ask for, the stored positions that must be gone, and the single reject
// and cutoff flags expected for the one candidate.
struct CullCase {
  const char* what;
  int byObjective;
  int byDiversity;
  std::vector<std::pair<std::vector<int>, bool>> answers;  // positions chosen, reject
  std::vector<std::pair<int, int>> choices;
  std::vector<int> deleted;
  int reject;
  int cutoff;
};

constexpr int kObj = XPRS_CULL_BY_OBJECTIVE;
constexpr int kDiv = XPRS_CULL_BY_DIVERSITY;
// A control far above the pool size; the table expects it to be asked as maxcull 3, the number of
// solutions held.
constexpr int kHuge = std::numeric_limits<int>::max();

TEST_F(CullingTest, CullRoundFollowsTheTruthTable) {
  // With both controls at -1 the handler asks one objective choice for one solution, and a reject
  // in that fallback deletes nothing even when a solution is named. An objective control of 0
  // still asks with maxcull 0. A first choice that frees nothing is followed by a fallback choice
  // for one.
  const std::vector<CullCase> cases = {
      {"fallback deletes one", -1, -1, {{{0}, false}}, {{kObj, 1}}, {0}, 0, 1},
      {"fallback chooses none", -1, -1, {{{}, false}}, {{kObj, 1}}, {}, 0, 0},
      {"fallback rejects the new one", -1, -1, {{{}, true}}, {{kObj, 1}}, {}, 1, 1},
      {"fallback rejects and deletes nothing", -1, -1, {{{0}, true}}, {{kObj, 1}}, {}, 1, 1},
      {"objective culls one", 1, -1, {{{1}, false}}, {{kObj, 1}}, {1}, 0, 1},
      {"objective culls two", 2, -1, {{{0, 1}, false}}, {{kObj, 2}}, {0, 1}, 0, 0},
      {"objective culls one and rejects", 1, -1, {{{0}, true}}, {{kObj, 1}}, {0}, 1, 0},
      {"objective culls none and rejects", 1, -1, {{{}, true}}, {{kObj, 1}}, {}, 1, 1},
      {"objective culls two and rejects", 2, -1, {{{0, 1}, true}}, {{kObj, 2}}, {0, 1}, 1, 1},
      {"objective culls none, fallback one",
       1,
       -1,
       {{{}, false}, {{2}, false}},
       {{kObj, 1}, {kObj, 1}},
       {2},
       0,
       1},
      {"objective 0, fallback one",
       0,
       -1,
       {{{}, false}, {{2}, false}},
       {{kObj, 0}, {kObj, 1}},
       {2},
       0,
       1},
      {"diversity culls one", -1, 1, {{{2}, false}}, {{kDiv, 1}}, {2}, 0, 0},
      {"objective control beyond the pool",
       kHuge,
       -1,
       {{{0, 1}, false}},
       {{kObj, 3}},
       {0, 1},
       0,
       0},
      {"diversity control beyond the pool", -1, kHuge, {{{2}, false}}, {{kDiv, 3}}, {2}, 0, 0},
      {"both cull one each",
       1,
       1,
       {{{0}, false}, {{1}, false}},
       {{kObj, 1}, {kDiv, 1}},
       {0, 1},
       0,
       0},
  };
  // Every case runs exactly one candidate, so exactly one handler answer, one flag of each kind
  // and one cull round are expected.
  for (const auto& c : cases) {
    restart();
    setCullControls(c.byObjective, c.byDiversity);
    std::vector<xprs_test::CullAnswer> answers;
    for (const auto& [positions, reject] : c.answers) {
      answers.push_back(answer(positions, reject));
    }
    const auto record = enumerate(1, answers);
    EXPECT_EQ(record.handlerResults, std::vector<int>{0}) << c.what;
    EXPECT_EQ(cullChoices(), c.choices) << c.what;
    EXPECT_EQ(deletedPositions(), c.deleted) << c.what;
    EXPECT_EQ(record.rejectFlags, std::vector<int>{c.reject}) << c.what;
    EXPECT_EQ(record.cutoffFlags, std::vector<int>{c.cutoff}) << c.what;
    EXPECT_EQ(context().cullRoundsDone, 1) << c.what;
  }
}

TEST_F(CullingTest, ChosenCountOutsideWhatWasAskedForIsCutBack) {
  setCullControls(1, -1);
  auto tooMany = answer({0});
  // The answer claims nine chosen, but only one id is given and only one was asked for. Only
  // stored[0] leaves, and the cutoff flag is set as for a single deletion.
  tooMany.reportedCount = 9;
  auto record = enumerate(1, {tooMany});
  EXPECT_EQ(record.handlerResults, std::vector<int>{0});
  EXPECT_EQ(deletedPositions(), std::vector<int>{0});
  EXPECT_EQ(record.cutoffFlags, std::vector<int>{1});

  // A negative count chose nothing: the fallback makes room instead.
  restart();
  setCullControls(1, -1);
  auto negative = answer({0});
  negative.reportedCount = -2;
  // The negative count counts as no choice, so the second scripted answer serves the fallback call
  // and stored[1] is the one deleted.
  record = enumerate(1, {negative, answer({1})});
  EXPECT_EQ(record.handlerResults, std::vector<int>{0});
  EXPECT_EQ(cullChoices(), (std::vector<std::pair<int, int>>{{kObj, 1}, {kObj, 1}}));
  EXPECT_EQ(deletedPositions(), std::vector<int>{1});
}

TEST_F(CullingTest, ObjectiveChoiceGetsTheObjectiveAndDiversityChoiceTheSolution) {
  // With both controls at 0 the three calls are objective, diversity, then the fallback for one.
  // The objective calls carry the new objective and no columns. The diversity call carries the
  // point's two columns and a zero metric.
  setCullControls(0, 0);
  enumerate(1, {answer({}), answer({}), answer({})});
  const auto calls = xprs_test::calls("XPRS_mse_getcullchoice");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].real("newmetric"), kNewObjective);
  EXPECT_EQ(calls[0].integer("ncols"), 0);
  EXPECT_EQ(calls[1].real("newmetric"), 0.0);
  EXPECT_EQ(calls[1].reals("x"), kNewSolution);
  EXPECT_EQ(calls[1].integer("ncols"), 2);
  EXPECT_EQ(calls[2].real("newmetric"), kNewObjective);
  EXPECT_EQ(calls[2].integer("maxcull"), 1);
}

TEST_F(CullingTest, DeletesInTheOrderChosen) {
  // All three are deleted one XPRS_msp_delsol call at a time, in the order the answer lists them
  // rather than in pool order.
  setCullControls(3, -1);
  enumerate(1, {answer({2, 0, 1})});
  std::vector<long long> order;
  for (const auto& call : xprs_test::calls("XPRS_msp_delsol")) {
    order.push_back(call.integer("solid"));
  }
  EXPECT_EQ(order, (std::vector<long long>{stored[2], stored[0], stored[1]}));
}

TEST_F(CullingTest, PoolWithRoomOrNoCapacityNeedsNoCulling) {
  // With the cap one above the pool, the handler reads the solution count once and returns without
  // reading any cull control.
  data->solEnum->maxSolutions = kCapacity + 1;
  auto record = enumerate(1, {});
  EXPECT_EQ(record.handlerResults, std::vector<int>{0});
  EXPECT_EQ(xprs_test::callCount("XPRS_mse_getintattrib"), 1u);
  EXPECT_EQ(xprs_test::callCount("XPRS_mse_getintcontrol"), 0u);

  // A cap of 0 means no cap: not even the solution count is read, no round is counted and nothing
  // is logged.
  data->solEnum->maxSolutions = 0;
  record = enumerate(1, {});
  EXPECT_EQ(record.handlerResults, std::vector<int>{0});
  EXPECT_TRUE(xprs_test::calls("XPRS_mse_getintattrib").empty());
  EXPECT_EQ(context().cullRoundsDone, 0);
  EXPECT_TRUE(log->entries.empty());
}

TEST_F(CullingTest, RoundLimitStopsTheEnumeration) {
  for (int verbosity : {1, 0}) {
    restart();
    context().verbosity = verbosity;
    // With no rounds allowed, the first candidate ends the run: it is rejected without cutoff and
    // XPRSinterrupt is called. The second candidate never reaches the handler, hence one handler
    // answer for two candidates.
    context().maxCullRounds = 0;
    const auto record = enumerate(2, {});
    EXPECT_EQ(record.handlerResults, std::vector<int>{0});
    EXPECT_EQ(record.rejectFlags, std::vector<int>{1});
    EXPECT_EQ(record.cutoffFlags, std::vector<int>{0});
    EXPECT_TRUE(record.interrupted);
    EXPECT_EQ(record.stopStatus, XPRS_INTERRUPT_USER);
    EXPECT_EQ(xprs_test::calls("XPRSinterrupt").at(0).integer("reason"), 9);
    EXPECT_TRUE(deletedPositions().empty());
    const std::vector<std::string> messages = {
        "write(Terminating MIP solution enumerator: the pool is full (cap = 3)\n)",
        "write(and we have reached the limit (0) on culling rounds\n)"};
    // The two messages, with the cap and the limit filled in, are written only when verbosity is
    // above 0.
    EXPECT_EQ(log->entries, verbosity > 0 ? messages : std::vector<std::string>{});
  }
}

TEST_F(CullingTest, RoundsAreCountedUpToTheLimit) {
  context().maxCullRounds = 2;
  // Both scripted answers reject the candidate, so the pool stays full. The first two candidates
  // run rounds 1 and 2, and the third meets the limit yet still gets a handler answer of 0.
  const auto record = enumerate(3, {answer({0}, true), answer({1}, true)});
  EXPECT_EQ(record.handlerResults, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(context().cullRoundsDone, 2);
  EXPECT_TRUE(record.interrupted);
  EXPECT_EQ(log->entries,
            (std::vector<std::string>{
                "write(MIP soln pool is full: starting cull round 1\n)",
                "write(MIP soln pool is full: starting cull round 2\n)",
                "write(Terminating MIP solution enumerator: the pool is full (cap = 3)\n)",
                "write(and we have reached the limit (2) on culling rounds\n)"}));
}

TEST_F(CullingTest, FailedCallsEndTheHandlerWithOne) {
  struct FailCase {
    const char* function;
    int nth;
    std::vector<int> deleted;
  };
  // Each case makes the nth call to one library function fail with code 5. Every such failure ends
  // the handler with 1, no cutoff and no log lines. A failure on the second delsol leaves the
  // first deletion, stored[0], already done.
  const std::vector<FailCase> cases = {
      {"XPRS_mse_getintattrib", 1, {}},  {"XPRS_mse_getintcontrol", 1, {}},
      {"XPRS_mse_getintcontrol", 2, {}}, {"XPRS_mse_getcullchoice", 1, {}},
      {"XPRS_msp_delsol", 1, {}},        {"XPRS_msp_delsol", 2, {0}},
  };
  for (const auto& c : cases) {
    restart();
    context().verbosity = 0;
    setCullControls(2, -1);
    xprs_test::Run run;
    run.events.emplace_back(xprs_test::Candidate{kNewSolution, kNewObjective});
    run.cullAnswers = {answer({0, 1})};
    xprs_test::scriptRun(prob(), run);
    xprs_test::injectFailure(c.function, c.nth, 5, "refused");
    XPRS_mse_opt(enumerator(), prob(), pool(), dvn::solEnumHandler, &context(),
                 &data->solEnum->maxSolutions);
    const auto record = xprs_test::runs().back();
    EXPECT_EQ(record.handlerResults, std::vector<int>{1}) << c.function << " " << c.nth;
    EXPECT_EQ(record.cutoffFlags, std::vector<int>{0}) << c.function << " " << c.nth;
    EXPECT_EQ(deletedPositions(), c.deleted) << c.function << " " << c.nth;
    EXPECT_TRUE(log->entries.empty()) << c.function << " " << c.nth;
  }
}

TEST_F(CullingTest, FailedCullChoiceAnswerEndsTheHandlerWithOne) {
  setCullControls(-1, 1);
  xprs_test::CullAnswer failing;
  // The cull choice itself reports failure, so nothing is deleted and the handler answers 1.
  failing.failCode = 8;
  failing.failText = "no choice";
  const auto record = enumerate(1, {failing});
  EXPECT_EQ(record.handlerResults, std::vector<int>{1});
  EXPECT_EQ(xprs_test::callCount("XPRS_msp_delsol"), 0u);
}

// On a host that limits the process's memory, a control as large as it can be is no reason to
// fail; only a buffer that truly cannot be had answers 1. The limit is set in a child process.
class CullingDeathTest : public CullingTest {
 protected:
  // Lets the process map at most `headroom` bytes beyond what it maps now.
  static void limitMemory(std::size_t headroom) {
    // The first field of /proc/self/statm is the total mapped size in pages. Times the page size
    // it gives bytes, and both the soft and hard address-space limits are set to that plus the
    // headroom.
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    const auto mapped = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{mapped + headroom, mapped + headroom};
    setrlimit(RLIMIT_AS, &limit);
  }

  // What a round on a full pool did: the handler's answer, the choices asked for and what left
  // the pool.
  std::string roundOutcome() {
    // The outcome is built as a string so the child can print it to stderr for the parent's regex;
    // a normal round gives "handler 0, 1 choices, deleted 0 1".
    const auto record = enumerate(1, {answer({0, 1})});
    std::string outcome = "handler " + std::to_string(record.handlerResults.at(0)) + ", " +
                          std::to_string(cullChoices().size()) + " choices, deleted";
    for (int position : deletedPositions()) {
      outcome += " " + std::to_string(position);
    }
    return outcome;
  }
};

TEST_F(CullingDeathTest, HugeControlWithinAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' allocators reserve more address space than the limit leaves";
#endif
  // The threadsafe style runs the child in a re-executed test binary, so the memory limit applies
  // only to that child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct LimitCase {
    const char* what;
    int reportedSolutions;  // what the enumerator says it holds; 0: the truth
    const char* outcome;
  };
  const std::vector<LimitCase> cases = {
      {"pool of three", 0, "handler 0, 1 choices, deleted 0 1"},
      // Only a library that claims more solutions than memory holds makes the buffer fail.
      {"enumerator claiming the most solutions", kHuge, "handler 1, 0 choices, deleted"},
  };
  for (const auto& c : cases) {
    restart();
    context().verbosity = 0;
    setCullControls(kHuge, -1);
    if (c.reportedSolutions > 0) {
      // The enumerator now reports kHuge solutions. The buffer that count calls for cannot fit in
      // the 1 GiB headroom, so the handler answers 1 without asking for any choice.
      xprs_test::setEnumIntAttrib(enumerator(), XPRS_ENUM_ATTR_SOLUTIONS, c.reportedSolutions);
    }
    // std::_Exit ends the child without exit handlers or destructors. stderr is unbuffered, so the
    // bracketed outcome is already written when the regex is matched.
    EXPECT_EXIT(
        {
          limitMemory(std::size_t{1} << 30);
          std::fprintf(stderr, "[%s]\n", roundOutcome().c_str());
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), std::string("\\[") + c.outcome + "\\]")
        << c.what;
  }
}

TEST_F(CullingTest, RefusedInterruptStillRejects) {
  context().maxCullRounds = 0;
  // The first XPRSinterrupt call fails with code 2; the candidate must still be rejected and the
  // handler must still answer 0.
  xprs_test::injectFailure("XPRSinterrupt", 1, 2, "refused");
  const auto record = enumerate(1, {});
  EXPECT_EQ(record.handlerResults, std::vector<int>{0});
  EXPECT_EQ(record.rejectFlags, std::vector<int>{1});
}

// A message callback that always throws; the handler must turn the exception into an answer of 1
// rather than let it escape.
void throwingMessageCallback(XPRSprob, void*, const char*, int, int) {
  throw std::runtime_error("no log");
}

TEST_F(CullingTest, ExceptionFromTheMessageCallbackEndsTheHandlerWithOne) {
  context().messageCallback = throwingMessageCallback;
  // Verbosity 1 makes the round log its start before culling, so the throw comes before any
  // deletion.
  auto record = enumerate(1, {answer({0})});
  EXPECT_EQ(record.handlerResults, std::vector<int>{1});
  EXPECT_TRUE(deletedPositions().empty());

  // The round-limit path writes messages too, so it also throws and ends with 1.
  context().maxCullRounds = 0;
  record = enumerate(1, {});
  EXPECT_EQ(record.handlerResults, std::vector<int>{1});
}

}  // namespace
