// The engine solves models for real. Expected optima come from the COIN-OR command-line programs
// run by hand on the same files (the command is given with each row), never from our own output.

#include <gmock/gmock.h>

#include <functional>

#include "engine_fixture.h"

// A namespace of its own: the suite is built in unity batches, beside the host's tests.
namespace engine_solve {
namespace {

using engine_test::dataFile;
using engine_test::sampleFile;

using engine_test::kLinear;
using engine_test::kMip;

struct SolveCase {
  std::string name;
  std::string file;
  std::function<void(XPRSprob)> prepare;  // sense, controls, column types, indicators
  int stop;
  int sol;
  int type;
  std::optional<double> objective;
};

void maximise(XPRSprob prob) {
  ASSERT_EQ(XPRSchgobjsense(prob, XPRS_OBJ_MAXIMIZE), 0);
}

// A further binary column whose bounds leave it neither 0 nor 1.
void addBinaryFromFiveToTen(XPRSprob prob) {
  const double cost = 1.0, lower = 5.0, upper = 10.0;
  const xprs_int64_t start = 0;
  ASSERT_EQ(XPRSaddcols64(prob, 1, 0, &cost, &start, nullptr, nullptr, &lower, &upper), 0);
  const int col = 2;
  ASSERT_EQ(XPRSchgcoltype(prob, 1, &col, "B"), 0);
}

std::vector<SolveCase> solveCases() {
  return {
      // clp afiro.mps -solve: "Optimal objective -464.7531429"
      {"LP optimal (afiro sample)", sampleFile("afiro.mps"), nullptr, 0, 1, kLinear,
       -464.7531428571},
      // clp lp_max.mps -max -solve: "Optimal - objective value 11"
      {"LP maximised", dataFile("lp_max.mps"), maximise, 0, 1, kLinear, 11.0},
      // clp lp_infeasible.mps -solve: "Primal infeasible"
      {"LP infeasible", dataFile("lp_infeasible.mps"), nullptr, 0, 3, kLinear, std::nullopt},
      // clp lp_unbounded.mps -solve: "Dual infeasible"
      {"LP unbounded", dataFile("lp_unbounded.mps"), nullptr, 0, 4, kLinear, std::nullopt},
      // cbc p0033.mps -solve: "Objective value: 3089.00000000"
      {"MIP optimal (p0033 sample)", sampleFile("p0033.mps"), nullptr, 0, 1, kMip, 3089.0},
      // cbc big_coefficient_mip.lp -solve: "Objective value: 1.00000000"; its relaxation puts the
      // integer column at 1e-8, which Cbc's default integer tolerance takes as 0 (objective 2).
      {"MIP with a coefficient of 1e8", dataFile("big_coefficient_mip.lp"), nullptr, 0, 1, kMip,
       1.0},
      {"MIP with a coefficient of 1e8, presolve off", dataFile("big_coefficient_mip.lp"),
       [](XPRSprob prob) { ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_PRESOLVE, 0), 0); }, 0, 1, kMip,
       1.0},
      // cbc lseu.mps -solve: "Objective value: 1120.00000000", 24 nodes
      {"MIP optimal (lseu sample)", sampleFile("lseu.mps"), nullptr, 0, 1, kMip, 1120.0},
      {"MIP node limit (lseu sample)", sampleFile("lseu.mps"),
       [](XPRSprob prob) {
         ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_MAXNODE, 1), 0);
         ASSERT_EQ(XPRSsetdblcontrol(prob, XPRS_MIPRELSTOP, 0.0), 0);
       },
       3, -1, kMip, std::nullopt},
      // clp qp.mps -solve, quadratic objective with a constant: "Optimal objective 0.75"
      {"QP", dataFile("qp.mps"), nullptr, 0, 1, kLinear, 0.75},
      // cbc sos1.mps -solve: "Objective value: -2.40000000"
      {"SOS1", dataFile("sos1.mps"), nullptr, 0, 1, kMip, -2.4},
      // cbc semicont.mps -solve (BIG semi-continuous in [2, 5]): "Objective value: 2.00000000"
      {"semi-continuous", dataFile("semicont.mps"),
       [](XPRSprob prob) {
         const int big = 0;
         const double limit = 2.0;
         ASSERT_EQ(XPRSchgcoltype(prob, 1, &big, "S"), 0);
         ASSERT_EQ(XPRSchgglblimit(prob, 1, &big, &limit), 0);
       },
       0, 1, kMip, 2.0},
      // cbc indicator_bigm.mps -solve, the same row as a big-M row: "Objective value: -7"
      {"indicator", dataFile("indicator.mps"),
       [](XPRSprob prob) {
         const int row = 1, z = 0, activeAtZero = -1;
         ASSERT_EQ(XPRSsetindicators(prob, 1, &row, &z, &activeAtZero), 0);
       },
       0, 1, kMip, -7.0},
      // cbc mip_unbounded.mps -solve: "Problem is unbounded"
      {"MIP whose relaxation is unbounded", dataFile("mip_unbounded.mps"), nullptr, 0, 4, kMip,
       std::nullopt},
      // cbc int_crossed.lp -solve: "Problem is infeasible"
      {"integer column bounded by [5, 1]", dataFile("int_crossed.lp"), nullptr, 0, 3, kMip,
       std::nullopt},
      // cbc binary_out_of_range.lp -solve: "Problem is infeasible"
      {"binary column bounded by [5, 10]", dataFile("lp_max.mps"), addBinaryFromFiveToTen, 0, 3,
       kMip, std::nullopt},
      // clp row_infinite.mps -solve: "Primal infeasible"
      {"G row with right-hand side +inf", dataFile("row_infinite.mps"), nullptr, 0, 3, kLinear,
       std::nullopt},
      // clp row_infinite_equal.mps -solve: "Primal infeasible"
      {"E row with right-hand side +inf", dataFile("row_infinite_equal.mps"), nullptr, 0, 3,
       kLinear, std::nullopt},
      // An indicator row that can never hold leaves its indicator off; cbc on the same model
      // without the row and with Z fixed at 1: "Objective value: -7"
      {"indicator row with right-hand side +inf", dataFile("indicator_never.mps"),
       [](XPRSprob prob) {
         const int row = 1, z = 0, activeAtZero = -1;
         ASSERT_EQ(XPRSsetindicators(prob, 1, &row, &z, &activeAtZero), 0);
       },
       0, 1, kMip, -7.0},
  };
}

TEST(EngineSolveTest, ModelsSolveToThePeerProgramsOptimum) {
  for (const SolveCase& c : solveCases()) {
    SCOPED_TRACE(c.name);
    xprs_test::reset();
    ASSERT_EQ(XPRSinit(nullptr), 0);
    XPRSprob prob = nullptr;
    ASSERT_EQ(XPRScreateprob(&prob), 0);
    engine_test::load(prob, c.file);
    if (c.prepare)
      c.prepare(prob);
    const engine_test::Outcome outcome = engine_test::optimise(prob);
    EXPECT_EQ(outcome.returnCode, 0);
    EXPECT_EQ(outcome.stop, c.stop);
    if (c.sol >= 0) {
      EXPECT_EQ(outcome.sol, c.sol);
    }
    EXPECT_EQ(outcome.type, c.type);
    if (c.objective) {
      EXPECT_TRUE(engine_test::near(*c.objective, outcome.objective))
          << "objective " << outcome.objective;
    }
    int status = -1;
    ASSERT_EQ(XPRSgetsolution(prob, &status, nullptr, 0, 0), 0);
    if (c.sol >= 0) {
      EXPECT_EQ(status != 0, c.sol == 1 || c.sol == 2);
    }
  }
  xprs_test::reset();
}

// Objectives of two priorities: the second is optimised with the first held at its optimum.
TEST(EngineSolveTest, TwoObjectivesAreSolvedByPriority) {
  xprs_test::reset();
  ASSERT_EQ(XPRSinit(nullptr), 0);
  XPRSprob prob = nullptr;
  ASSERT_EQ(XPRScreateprob(&prob), 0);
  engine_test::loadMps(prob, dataFile("two_objectives.mps"));
  maximise(prob);
  const int cols[] = {0, 1};
  const double second[] = {-1.0, 0.5};
  ASSERT_EQ(XPRSchgobjn(prob, 1, 2, cols, second), 0);
  ASSERT_EQ(XPRSsetobjintcontrol(prob, 0, XPRS_OBJECTIVE_PRIORITY, 2), 0);
  ASSERT_EQ(XPRSsetobjintcontrol(prob, 1, XPRS_OBJECTIVE_PRIORITY, 1), 0);
  // Held exactly, so that the peer's model with the first fixed at its optimum compares.
  ASSERT_EQ(XPRSsetobjdblcontrol(prob, 0, XPRS_OBJECTIVE_ABSTOL, 0.0), 0);
  ASSERT_EQ(XPRSsetobjdblcontrol(prob, 0, XPRS_OBJECTIVE_RELTOL, 0.0), 0);
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  EXPECT_EQ(outcome.sol, 1);
  // clp two_objectives.mps -max -solve: "Optimal - objective value 18"
  EXPECT_TRUE(engine_test::near(18.0, outcome.objective)) << outcome.objective;
  // clp two_objectives_second.mps -max -solve (the first held at 18): "objective value -1"
  const std::vector<double> x = engine_test::solution(prob, 2);
  EXPECT_TRUE(engine_test::near(-1.0, -x[0] + 0.5 * x[1]));
  xprs_test::reset();
}

struct NotSolvedCase {
  const char* what;
  const char* file;
  void (*change)(XPRSprob);
  const char* reason;
};

// A model beyond the engine ends with the error stop, no solution, a warning and the last error
// giving the reason; the library stays usable: the next problem solves.
TEST(EngineSolveTest, ModelsBeyondTheEngineAreReportedAsNotSolved) {
  const NotSolvedCase cases[] = {
      {"quadratic row", "lp_max.mps",
       [](XPRSprob prob) {
         const int col = 0;
         const double coef = 1.0;
         ASSERT_EQ(XPRSaddqmatrix64(prob, 0, 1, &col, &col, &coef), 0);
       },
       "The engine does not solve models with quadratic constraints."},
      // Cbc's lot size asserts on such a column (the cbc program aborts on it).
      {"semi-continuous column without an upper bound", "semicont_unbounded.mps",
       [](XPRSprob prob) {
         const int big = 0;
         const double limit = 2.0;
         ASSERT_EQ(XPRSchgcoltype(prob, 1, &big, "S"), 0);
         ASSERT_EQ(XPRSchgglblimit(prob, 1, &big, &limit), 0);
       },
       "The engine solves semi-continuous columns only with an upper bound below 1e9."},
  };
  for (const NotSolvedCase& c : cases) {
    SCOPED_TRACE(c.what);
    xprs_test::reset();
    ASSERT_EQ(XPRSinit(nullptr), 0);
    XPRSprob prob = nullptr;
    ASSERT_EQ(XPRScreateprob(&prob), 0);
    engine_test::loadMps(prob, dataFile(c.file));
    c.change(prob);
    std::vector<std::pair<std::string, int>> messages;
    auto record = [](XPRSprob, void* data, const char* msg, int len, int type) {
      static_cast<std::vector<std::pair<std::string, int>>*>(data)->emplace_back(
          std::string(msg, static_cast<std::size_t>(len)), type);
    };
    ASSERT_EQ(XPRSaddcbmessage(prob, record, &messages, 0), 0);
    const engine_test::Outcome outcome = engine_test::optimise(prob);
    EXPECT_NE(outcome.returnCode, 0);
    char error[XPRS_LASTERROR_SIZE] = {};
    XPRSgetlasterror(prob, error);
    EXPECT_EQ(std::string(error), c.reason);
    constexpr int kWarning = 3;
    EXPECT_EQ(messages, (std::vector<std::pair<std::string, int>>{{c.reason, kWarning}}));
    constexpr int kErrorStop = 7;
    EXPECT_EQ(outcome.stop, kErrorStop);
    EXPECT_EQ(outcome.sol, 0);
    int stop = -1;
    ASSERT_EQ(XPRSgetintattrib(prob, XPRS_ATTR_STOPSTATUS, &stop), 0);
    EXPECT_EQ(stop, kErrorStop);

    XPRSprob next = nullptr;
    ASSERT_EQ(XPRScreateprob(&next), 0);
    engine_test::loadMps(next, dataFile("lp_max.mps"));
    maximise(next);
    const engine_test::Outcome solved = engine_test::optimise(next);
    EXPECT_EQ(solved.stop, 0);
    EXPECT_EQ(solved.sol, 1);
    xprs_test::reset();
  }
}

using Messages = std::vector<std::pair<std::string, int>>;

struct FaultCase {
  std::string what;
  xprs_test::SearchFault fault;
  bool withoutPreprocessingToo;
  // How a search may end: memory runs out where the engine sees the worker grow past its budget,
  // or where an allocation fails first.
  std::vector<std::string> ends;
  std::size_t memoryBytes = 0;  // the search's budget; 0 for the engine's own
};

// Cbc's search runs in a process of the engine's own. A search that aborts, crashes or runs out of
// memory ends only that process: the search is tried again without preprocessing, and where that
// ends as well the MIP is not solved, with what became of each search. The caller's process lives
// on to solve an LP, and the MIP once the fault is gone.
TEST(EngineSolveTest, ASearchThatEndsItsProcessFallsBackOrEndsNotSolvedAndTheCallerLives) {
  const std::vector<FaultCase> cases = {
      {"abort in preprocessing",
       xprs_test::SearchFault::Abort,
       false,
       {"stopped on signal 6 (SIGABRT)"}},
      {"crash in every search",
       xprs_test::SearchFault::Crash,
       true,
       {"stopped on signal 11 (SIGSEGV)"}},
      {"out of memory in every search",
       xprs_test::SearchFault::OutOfMemory,
       true,
       {"went past its memory budget of 256 MiB", "ran out of memory"},
       std::size_t{256} << 20},
  };
  constexpr int kWarningMessage = 3;
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    xprs_test::reset();
    ASSERT_EQ(XPRSinit(nullptr), 0);
    XPRSprob mip = nullptr;
    ASSERT_EQ(XPRScreateprob(&mip), 0);
    engine_test::loadMps(mip, sampleFile("p0033.mps"));
    Messages messages;
    auto record = [](XPRSprob, void* data, const char* msg, int len, int type) {
      static_cast<Messages*>(data)->emplace_back(std::string(msg, static_cast<std::size_t>(len)),
                                                 type);
    };
    ASSERT_EQ(XPRSaddcbmessage(mip, record, &messages, 0), 0);
    xprs_test::faultMipSearches(c.fault, c.withoutPreprocessingToo);
    xprs_test::limitMipSearch(c.memoryBytes);

    const engine_test::Outcome first = engine_test::optimise(mip);
    Messages fallBacks;
    std::vector<::testing::Matcher<std::string>> failures;
    for (const std::string& end : c.ends) {
      fallBacks.emplace_back(
          "Cbc's search " + end + "; the engine searches again without preprocessing.",
          kWarningMessage);
      failures.push_back(
          ::testing::StartsWith("The engine could not solve the MIP: Cbc's search " + end + ";"));
    }
    EXPECT_THAT(messages, ::testing::Contains(::testing::AnyOfArray(fallBacks)));
    if (!c.withoutPreprocessingToo) {
      EXPECT_EQ(first.returnCode, 0) << engine_test::lastErrorOf(mip);
      EXPECT_EQ(first.sol, 1);
      // cbc p0033.mps -solve: "Objective value: 3089".
      EXPECT_NEAR(first.objective, 3089.0, 1e-6);
    } else {
      EXPECT_NE(first.returnCode, 0);
      constexpr int kErrorStop = 7;
      EXPECT_EQ(first.stop, kErrorStop);
      EXPECT_EQ(first.sol, 0);
      const std::string failure = engine_test::lastErrorOf(mip);
      EXPECT_THAT(failure, ::testing::AnyOfArray(failures));
      EXPECT_THAT(failure, ::testing::HasSubstr("; the search without preprocessing "));
      EXPECT_EQ(messages.back(), std::make_pair(failure, kWarningMessage));
    }

    XPRSprob lp = nullptr;
    ASSERT_EQ(XPRScreateprob(&lp), 0);
    engine_test::loadMps(lp, sampleFile("afiro.mps"));
    const engine_test::Outcome linear = engine_test::optimise(lp);
    EXPECT_EQ(linear.stop, 0);
    EXPECT_EQ(linear.sol, 1);
    // clp afiro.mps -solve: "Optimal objective -464.7531429".
    EXPECT_NEAR(linear.objective, -464.7531429, 1e-6);

    xprs_test::faultMipSearches(xprs_test::SearchFault::None, false);
    const engine_test::Outcome solved = engine_test::optimise(mip);
    EXPECT_EQ(solved.returnCode, 0) << engine_test::lastErrorOf(mip);
    EXPECT_EQ(solved.stop, 0);
    EXPECT_EQ(solved.sol, 1);
    EXPECT_NEAR(solved.objective, 3089.0, 1e-6);
  }
  xprs_test::reset();
}

// Clp's barrier on an LP runs in a process of the engine's own. Where it aborts, crashes or runs
// out of memory, the dual simplex solves the LP in the caller's process, with a warning that says
// what became of the barrier; without a fault the barrier's point is the optimum, with no warning.
TEST(EngineSolveTest, AnLpBarrierThatEndsItsProcessFallsBackToTheDualSimplex) {
  struct BarrierCase {
    xprs_test::SearchFault fault;
    std::string end;
  };
  const BarrierCase cases[] = {
      {xprs_test::SearchFault::None, ""},
      {xprs_test::SearchFault::Abort, "stopped on signal 6 (SIGABRT)"},
      {xprs_test::SearchFault::Crash, "stopped on signal 11 (SIGSEGV)"},
      {xprs_test::SearchFault::OutOfMemory, "ran out of memory"},
  };
  constexpr int kWarningMessage = 3;
  constexpr int kBarrier = 4;
  for (const BarrierCase& c : cases) {
    SCOPED_TRACE(c.end);
    xprs_test::reset();
    ASSERT_EQ(XPRSinit(nullptr), 0);
    for (const int presolve : {1, 0}) {
      SCOPED_TRACE(presolve);
      XPRSprob lp = nullptr;
      ASSERT_EQ(XPRScreateprob(&lp), 0);
      engine_test::loadMps(lp, sampleFile("afiro.mps"));
      ASSERT_EQ(XPRSsetintcontrol(lp, XPRS_DEFAULTALG, kBarrier), 0);
      ASSERT_EQ(XPRSsetintcontrol(lp, XPRS_PRESOLVE, presolve), 0);
      Messages messages;
      auto record = [](XPRSprob, void* data, const char* msg, int len, int type) {
        static_cast<Messages*>(data)->emplace_back(std::string(msg, static_cast<std::size_t>(len)),
                                                   type);
      };
      ASSERT_EQ(XPRSaddcbmessage(lp, record, &messages, 0), 0);
      xprs_test::faultLpBarriers(c.fault);
      const engine_test::Outcome solved = engine_test::optimise(lp);
      EXPECT_EQ(solved.returnCode, 0) << engine_test::lastErrorOf(lp);
      EXPECT_EQ(solved.stop, 0);
      EXPECT_EQ(solved.sol, 1);
      // clp afiro.mps -barrier: "Optimal objective -464.7531429".
      EXPECT_NEAR(solved.objective, -464.7531429, 1e-6);
      const auto warning = std::make_pair(
          "Clp's barrier " + c.end + "; the dual simplex solves the problem instead.",
          kWarningMessage);
      if (c.end.empty()) {
        EXPECT_THAT(messages, ::testing::Not(::testing::Contains(::testing::Pair(
                                  ::testing::HasSubstr("Clp's barrier"), kWarningMessage))));
      } else {
        EXPECT_THAT(messages, ::testing::Contains(warning));
      }
      EXPECT_EQ(XPRSdestroyprob(lp), 0);
    }
  }
  xprs_test::reset();
}

}  // namespace
}  // namespace engine_solve
