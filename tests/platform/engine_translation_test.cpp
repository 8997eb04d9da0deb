// The engine's translation of the stored model for COIN-OR: every row, indicator sides included,
// goes into one matrix at its place, and the time limit holds while the translation runs.

#include "engine_fixture.h"

// A namespace of its own: the suite is built in unity batches, beside the host's tests.
namespace engine_translation {
namespace {

using engine_test::dataFile;
using engine_test::sampleFile;

using engine_test::kLinear;
using engine_test::kMip;
constexpr int kStopTimeLimit = 1;
constexpr int kSolutionNotFound = 0;
constexpr double kNoTimeLimit = 1e20;

class EngineTranslationTest : public StandInTest {
 protected:
  // Log lines of Clp and Cbc as they reach the problem's message callback.
  void recordSolverLog() {
    auto record = [](XPRSprob, void* data, const char* msg, int len, int) {
      const std::string line(msg, static_cast<std::size_t>(len));
      if (line.starts_with("Clp") || line.starts_with("Cbc") || line.starts_with("Coin"))
        static_cast<std::vector<std::string>*>(data)->push_back(line);
    };
    ASSERT_EQ(XPRSaddcbmessage(prob, record, &solverLog, 0), 0);
  }
  std::vector<std::string> solverLog;
};

// An indicator row with two finite sides, whose indicator column is also one of its entries: its
// upper side stays at the row's place and its lower side follows the stored rows.
struct IndicatorCase {
  std::string name;
  int activeWhen;  // 1: the row holds while Z is 1; -1: while Z is 0
  double objective;
  std::vector<double> x;  // Z, X, Y
};

TEST_F(EngineTranslationTest, ARangedIndicatorRowKeepsBothSidesInItsBigMForm) {
  const std::vector<IndicatorCase> cases = {
      // cbc indicator_ranged_bigm_at_one.mps -solve: "Objective value: 1.00000000"
      {"active at 1: the lower side holds", 1, 1.0, {1.0, 0.5, 1.5}},
      // cbc indicator_ranged_bigm_at_zero.mps -solve: "Objective value: 0.50000000"
      {"active at 0: neither side holds", -1, 0.5, {1.0, 0.0, 1.5}},
  };
  for (const IndicatorCase& c : cases) {
    SCOPED_TRACE(c.name);
    xprs_test::reset();
    ASSERT_EQ(XPRSinit(nullptr), 0);
    ASSERT_EQ(XPRScreateprob(&prob), 0);
    engine_test::loadMps(prob, dataFile("indicator_ranged.mps"));
    const int band = 0, z = 0;
    ASSERT_EQ(XPRSsetindicators(prob, 1, &band, &z, &c.activeWhen), 0);
    const engine_test::Outcome outcome = engine_test::optimise(prob);
    EXPECT_EQ(outcome.stop, 0);
    EXPECT_EQ(outcome.sol, 1);
    EXPECT_TRUE(engine_test::near(c.objective, outcome.objective)) << outcome.objective;
    const std::vector<double> x = engine_test::solution(prob, 3);
    for (std::size_t j = 0; j < x.size(); ++j)
      EXPECT_NEAR(x[j], c.x[j], 1e-6) << "column " << j;
  }
}

struct ExpiredCase {
  std::string name;
  std::string file;
  int type;
  double objective;
};

// A limit far below the time between the start of the run and the first look at the clock: it
// has run out before the first row is translated, and the solver never starts.
TEST_F(EngineTranslationTest, ATimeLimitThatRanOutWhileTranslatingStopsTheRunWithoutASolution) {
  const std::vector<ExpiredCase> cases = {
      // clp afiro.mps -solve: "Optimal objective -464.7531429"
      {"LP (afiro sample)", sampleFile("afiro.mps"), kLinear, -464.7531428571},
      // cbc p0033.mps -solve: "Objective value: 3089.00000000"
      {"MIP (p0033 sample)", sampleFile("p0033.mps"), kMip, 3089.0},
  };
  for (const ExpiredCase& c : cases) {
    SCOPED_TRACE(c.name);
    xprs_test::reset();
    ASSERT_EQ(XPRSinit(nullptr), 0);
    ASSERT_EQ(XPRScreateprob(&prob), 0);
    engine_test::loadMps(prob, c.file);
    solverLog.clear();
    recordSolverLog();
    ASSERT_EQ(XPRSsetdblcontrol(prob, XPRS_TIMELIMIT, 1e-12), 0);
    const engine_test::Outcome stopped = engine_test::optimise(prob);
    EXPECT_TRUE(solverLog.empty()) << solverLog.front();
    EXPECT_EQ(stopped.returnCode, 0);
    EXPECT_EQ(stopped.stop, kStopTimeLimit);
    EXPECT_EQ(stopped.sol, kSolutionNotFound);
    EXPECT_EQ(stopped.type, c.type);
    EXPECT_EQ(intAttrib(XPRS_ATTR_ITERATIONS), 0);
    EXPECT_EQ(intAttrib(XPRS_ATTR_NODES), 0);
    int status = -1;
    ASSERT_EQ(XPRSgetsolution(prob, &status, nullptr, 0, 0), 0);
    EXPECT_EQ(status, 0);

    // The same problem, without the limit, solves to its optimum.
    ASSERT_EQ(XPRSsetdblcontrol(prob, XPRS_TIMELIMIT, kNoTimeLimit), 0);
    const engine_test::Outcome solved = engine_test::optimise(prob);
    EXPECT_EQ(solved.stop, 0);
    EXPECT_EQ(solved.sol, 1);
    EXPECT_TRUE(engine_test::near(c.objective, solved.objective)) << solved.objective;
    EXPECT_FALSE(solverLog.empty());
  }
}

}  // namespace
}  // namespace engine_translation
