// An LP on which the clp program starts with Clp's idiot crash (an assignment LP of 101 x 101:
// `clp -solve` runs 35 passes of it before its first simplex iteration) is in the caller's reach
// from the start: the crash, which polls neither the limits nor the interrupt, is not run, an
// iteration limit and an interrupt act in the simplex, and the optimum is clp's.

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace engine_crash {
namespace {

constexpr int kSize = 101;
constexpr int kStopIterationLimit = 4;
// clp assignment_101.mps -solve, with the costs below.
constexpr double kClpOptimum = 698.0;

// Person i does job j at a whole cost from 1 to 100; each person takes at most one job, each job
// is done once: sources 'L' rows, sinks 'E' rows, every right-hand side 1.
void loadAssignment(XPRSprob prob) {
  std::vector<double> cost;
  for (int i = 0; i < kSize; ++i) {
    for (int j = 0; j < kSize; ++j) {
      cost.push_back(1.0 + (i * 37 + j * 11 + i * j * 7) % 100);
    }
  }
  const std::vector<double> lb(cost.size(), 0.0), ub(cost.size(), 1e20);
  ASSERT_EQ(XPRSaddcols64(prob, static_cast<int>(cost.size()), 0, cost.data(), nullptr, nullptr,
                          nullptr, lb.data(), ub.data()),
            0);
  std::vector<char> types(kSize, 'L');
  types.insert(types.end(), kSize, 'E');
  const std::vector<double> rhs(2 * kSize, 1.0);
  std::vector<xprs_int64_t> starts;
  std::vector<int> cols;
  for (int i = 0; i < kSize; ++i) {
    starts.push_back(static_cast<xprs_int64_t>(cols.size()));
    for (int j = 0; j < kSize; ++j) {
      cols.push_back(i * kSize + j);
    }
  }
  for (int j = 0; j < kSize; ++j) {
    starts.push_back(static_cast<xprs_int64_t>(cols.size()));
    for (int i = 0; i < kSize; ++i) {
      cols.push_back(i * kSize + j);
    }
  }
  const std::vector<double> coefs(cols.size(), 1.0);
  ASSERT_EQ(XPRSaddrows64(prob, 2 * kSize, static_cast<xprs_int64_t>(cols.size()), types.data(),
                          rhs.data(), nullptr, starts.data(), cols.data(), coefs.data()),
            0);
}

// The crash's passes report "N infeas X, obj Y - mu Z, its K, M interior".
bool crashRan(const engine_test::Messages& messages) {
  for (const auto& [text, type] : messages) {
    if (text.find(" interior") != std::string::npos) {
      return true;
    }
  }
  return false;
}

class EngineCrashTest : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    loadAssignment(prob);
  }

  engine_test::Messages messages;
};

TEST_F(EngineCrashTest, WithoutLimitsTheOptimumIsClps) {
  engine_test::recordMessages(prob, messages);
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  EXPECT_EQ(outcome.stop, 0);
  EXPECT_EQ(outcome.sol, 1);
  EXPECT_TRUE(engine_test::near(kClpOptimum, outcome.objective)) << outcome.objective;
  EXPECT_FALSE(crashRan(messages));
}

TEST_F(EngineCrashTest, AnIterationLimitEndsTheRunAtTheLimit) {
  engine_test::recordMessages(prob, messages);
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_LPITERLIMIT, 10), 0);
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  EXPECT_EQ(outcome.stop, kStopIterationLimit);
  EXPECT_EQ(intAttrib(XPRS_ATTR_ITERATIONS), 10);
  EXPECT_FALSE(crashRan(messages));
}

struct InterruptPlan {
  engine_test::Messages messages;
  bool interrupted = false;
};

// Asks the run to stop at its first log line, the presolve's.
void interruptAtFirstLine(XPRSprob callbackProb, void* data, const char* msg, int len, int type) {
  auto* plan = static_cast<InterruptPlan*>(data);
  plan->messages.emplace_back(std::string(msg, static_cast<std::size_t>(len)), type);
  if (!plan->interrupted) {
    plan->interrupted = true;
    EXPECT_EQ(XPRSinterrupt(callbackProb, XPRS_INTERRUPT_USER), 0);
  }
}

TEST_F(EngineCrashTest, AnInterruptBeforeTheFirstIterationEndsTheRunInterrupted) {
  InterruptPlan plan;
  ASSERT_EQ(XPRSaddcbmessage(prob, interruptAtFirstLine, &plan, 0), 0);
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  EXPECT_TRUE(plan.interrupted);
  EXPECT_EQ(outcome.stop, XPRS_INTERRUPT_USER);
  EXPECT_LE(intAttrib(XPRS_ATTR_ITERATIONS), 1);
  EXPECT_FALSE(crashRan(plan.messages));
}

}  // namespace
}  // namespace engine_crash
