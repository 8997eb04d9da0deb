// The controls a run of the engine honours: time and iteration limits of a MIP, the output level,
// and one warning per control the caller set away from its default that the engine leaves aside.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "control_numbers.h"
#include "engine_fixture.h"

namespace {

using namespace stand_in_test;

using engine_test::dataFile;
using engine_test::sampleFile;

constexpr int kInfo = 1;
constexpr int kWarning = 3;

struct Message {
  std::string text;
  int type;
  bool operator==(const Message&) const = default;
};

void record(XPRSprob, void* data, const char* msg, int len, int type) {
  static_cast<std::vector<Message>*>(data)->push_back(
      {std::string(msg, static_cast<std::size_t>(len)), type});
}

class EngineControlsTest : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    ASSERT_EQ(XPRSaddcbmessage(prob, record, &messages, 0), 0);
  }

  std::vector<std::string> textsOfType(int type) const {
    std::vector<std::string> texts;
    for (const Message& message : messages) {
      if (message.type == type)
        texts.push_back(message.text);
    }
    return texts;
  }

  // The warnings about ignored controls, without those of Clp and Cbc.
  std::vector<std::string> ignoredControlWarnings() const {
    std::vector<std::string> texts = textsOfType(kWarning);
    std::erase_if(texts, [](const std::string& text) {
      return !text.starts_with("The engine does not honour control ");
    });
    return texts;
  }

  std::vector<Message> messages;
};

std::string ignoredWarning(const std::string& name, int control, const std::string& value) {
  return "The engine does not honour control " + name + " (" + std::to_string(control) +
         "); its value " + value + " is ignored.";
}

// Set away from their defaults: three controls the engine leaves aside, of each type; controls it
// honours, controls set to their defaults, controls whose values ask for what it does anyway on a
// MIP (as the link sets them to enumerate), a name length and a nonlinear solver control. Only
// the first three are named, once each, in the order of their numbers; after they are back at
// their defaults, the next run names none.
TEST_F(EngineControlsTest, EachIgnoredControlSetAwayFromItsDefaultIsNamedInOneWarning) {
  engine_test::loadMps(prob, sampleFile("p0033.mps"));
  ASSERT_EQ(XPRSsetintcontrol(prob, kCutStrategy, 2), 0);
  ASSERT_EQ(XPRSsetdblcontrol(prob, kFeasTol, 1e-7), 0);
  ASSERT_EQ(XPRSsetstrcontrol(prob, kTunerOutputPath, "tuned"), 0);
  ASSERT_EQ(XPRSsetdblcontrol(prob, XPRS_MIPRELSTOP, 0.0), 0);
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_MAXNODE, 100000), 0);
  ASSERT_EQ(XPRSsetintcontrol(prob, kGomCuts, -1), 0);
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_HEUREMPHASIS, 0), 0);
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_SYMMETRY, 0), 0);
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_PRECOMPONENTS, 0), 0);
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_PRESOLVEOPS, 511 & ~0x28), 0);
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_MIPPRESOLVE, -1 & ~0x10), 0);
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_MPSNAMELENGTH, 64), 0);
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_XSLP_NLPSOLVER, 1), 0);
  engine_test::optimise(prob);
  EXPECT_EQ(ignoredControlWarnings(),
            (std::vector<std::string>{ignoredWarning("tunerOutputPath", 6018, "\"tuned\""),
                                      ignoredWarning("feasTol", 7003, "1e-07"),
                                      ignoredWarning("cutStrategy", 8138, "2")}));
  // They come before the run's own log.
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front().type, kWarning);

  for (int control : {kCutStrategy, kFeasTol, kTunerOutputPath})
    ASSERT_EQ(XPRSsetdefaultcontrol(prob, control), 0);
  messages.clear();
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  EXPECT_EQ(outcome.sol, 1);
  EXPECT_TRUE(ignoredControlWarnings().empty());
  EXPECT_FALSE(textsOfType(kInfo).empty());
}

// What agrees with a MIP run does not with an LP run, which presolves; more heuristics than the
// default are not run either.
TEST_F(EngineControlsTest, PresolveOperationsOfAnLpAndMoreHeuristicsAreNamed) {
  engine_test::loadMps(prob, dataFile("lp_max.mps"));
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_PRESOLVEOPS, 511 & ~0x28), 0);
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_HEUREMPHASIS, 2), 0);
  engine_test::optimise(prob);
  EXPECT_EQ(ignoredControlWarnings(),
            (std::vector<std::string>{ignoredWarning("presolveOps", 8077, "471"),
                                      ignoredWarning("heurEmphasis", 8427, "2")}));
}

struct OutputCase {
  int outputLog;
  bool info;
  bool warnings;
};

// 0 turns every message off, 1 and 2 let all through, 3 warnings and errors, 4 errors only.
TEST_F(EngineControlsTest, TheOutputLevelChoosesWhichMessagesAreSent) {
  engine_test::loadMps(prob, sampleFile("p0033.mps"));
  ASSERT_EQ(XPRSsetintcontrol(prob, kCutStrategy, 2), 0);
  const OutputCase cases[] = {
      {1, true, true}, {0, false, false}, {2, true, true}, {3, false, true}, {4, false, false}};
  for (const OutputCase& c : cases) {
    SCOPED_TRACE("outputLog " + std::to_string(c.outputLog));
    ASSERT_EQ(XPRSsetintcontrol(prob, kOutputLog, c.outputLog), 0);
    messages.clear();
    const engine_test::Outcome outcome = engine_test::optimise(prob);
    EXPECT_EQ(outcome.sol, 1);
    EXPECT_EQ(!textsOfType(kInfo).empty(), c.info);
    EXPECT_EQ(ignoredControlWarnings().size(), c.warnings ? 1u : 0u);
  }
}

struct LimitCase {
  std::string name;
  std::function<void(XPRSprob)> set;
  int stop;
};

// A MIP search stops at the limits the older and the newer controls set: the iteration limit over
// the whole search, maxTime below 0 on the whole run, above 0 (and the solution time limit) once
// the search has a solution, which market_split finds within its first second. The node limit
// ends a search that ignores them long before it would end by itself.
TEST_F(EngineControlsTest, AMipStopsAtItsIterationAndTimeLimits) {
  const std::vector<LimitCase> cases = {
      {"lpIterLimit 100 (lseu sample)",
       [](XPRSprob p) { ASSERT_EQ(XPRSsetintcontrol(p, XPRS_LPITERLIMIT, 100), 0); }, 4},
      {"maxTime -1", [](XPRSprob p) { ASSERT_EQ(XPRSsetintcontrol(p, kMaxTime, -1), 0); }, 1},
      {"maxTime 1", [](XPRSprob p) { ASSERT_EQ(XPRSsetintcontrol(p, kMaxTime, 1), 0); }, 1},
      {"solTimeLimit 1", [](XPRSprob p) { ASSERT_EQ(XPRSsetdblcontrol(p, kSolTimeLimit, 1.0), 0); },
       1},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    XPRSprob model = nullptr;
    ASSERT_EQ(XPRScreateprob(&model), 0);
    if (c.stop == 4) {
      engine_test::loadMps(model, sampleFile("lseu.mps"));
    } else {
      engine_test::loadLp(model, std::string(DVN_TEST_DATA_DIR) + "/market_split.lp");
      ASSERT_EQ(XPRSsetintcontrol(model, XPRS_MAXNODE, 200000), 0);
    }
    ASSERT_EQ(XPRSsetdblcontrol(model, XPRS_MIPRELSTOP, 0.0), 0);
    c.set(model);
    const engine_test::Outcome outcome = engine_test::optimise(model);
    EXPECT_EQ(outcome.stop, c.stop);
    if (c.stop == 4) {
      // The search stops between its LPs, once their iterations reach the limit.
      int iterations = 0;
      ASSERT_EQ(XPRSgetintattrib(model, XPRS_ATTR_ITERATIONS, &iterations), 0);
      EXPECT_GE(iterations, 100);
    }
    EXPECT_EQ(XPRSdestroyprob(model), 0);
  }
}

}  // namespace
