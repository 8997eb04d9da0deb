// What the engine leaves to be read and what it takes in: duals, slacks and basis of an LP, the
// callbacks fired inside a MIP, interrupts, the pool, starts and the files it writes.

#include <ClpSimplex.hpp>

#include <atomic>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "engine_fixture.h"

// A namespace of its own: the suite is built in unity batches, beside the host's tests.
namespace engine_run {
namespace {

using engine_test::dataFile;
using engine_test::sampleFile;

class EngineRunTest : public StandInTest {
 protected:
  double objective() {
    double value = 0.0;
    EXPECT_EQ(XPRSgetdblattrib(prob, XPRS_ATTR_OBJECTIVE, &value), 0);
    return value;
  }
  // Enumerates prob's solutions into a new pool with a new enumerator.
  XPRSsolpool enumerate(xprs_mse_handler handler, void* context, int maxsols) {
    XPRSsolpool pool = nullptr;
    XPRSsolenum mse = nullptr;
    EXPECT_EQ(XPRS_msp_create(&pool), 0);
    EXPECT_EQ(XPRS_mse_create(&mse), 0);
    EXPECT_EQ(XPRS_mse_opt(mse, prob, pool, handler, context, &maxsols), 0);
    return pool;
  }
};

// max 3x + 2y, x + y <= 4, x + 3y <= 6, x, y >= 0: x = 4, y = 0, objective 12, not degenerate.
TEST_F(EngineRunTest, DualsAreTheObjectivesRateOfChangeAndSlacksTheRowsRoom) {
  const double lb[] = {0, 0}, ub[] = {1e20, 1e20}, obj[] = {3, 2};
  ASSERT_EQ(XPRSaddcols64(prob, 2, 0, obj, nullptr, nullptr, nullptr, lb, ub), 0);
  ASSERT_EQ(XPRSchgobjsense(prob, XPRS_OBJ_MAXIMIZE), 0);
  auto addRows = [](XPRSprob p, double rhs0, double rhs1) {
    const char types[] = {'L', 'L'};
    const double rhs[] = {rhs0, rhs1};
    const xprs_int64_t starts[] = {0, 2};
    const int cols[] = {0, 1, 0, 1};
    const double coefs[] = {1, 1, 1, 3};
    EXPECT_EQ(XPRSaddrows64(p, 2, 4, types, rhs, nullptr, starts, cols, coefs), 0);
  };
  addRows(prob, 4, 6);
  int stop = -1, sol = -1;
  ASSERT_EQ(XPRSoptimize(prob, "", &stop, &sol), 0);
  ASSERT_EQ(sol, 1);
  double value = 0;
  ASSERT_EQ(XPRSgetdblattrib(prob, XPRS_ATTR_OBJECTIVE, &value), 0);
  EXPECT_DOUBLE_EQ(value, 12.0);
  int status = 0;
  double duals[2], slacks[2], redcosts[2];
  ASSERT_EQ(XPRSgetduals(prob, &status, duals, 0, 1), 0);
  ASSERT_EQ(status, 1);
  ASSERT_EQ(XPRSgetslacks(prob, &status, slacks, 0, 1), 0);
  ASSERT_EQ(XPRSgetredcosts(prob, &status, redcosts, 0, 1), 0);
  // Each dual against the change of the optimum when its right-hand side grows by one.
  for (int row = 0; row < 2; ++row) {
    XPRSprob moved = nullptr;
    ASSERT_EQ(XPRScreateprob(&moved), 0);
    ASSERT_EQ(XPRSaddcols64(moved, 2, 0, obj, nullptr, nullptr, nullptr, lb, ub), 0);
    ASSERT_EQ(XPRSchgobjsense(moved, XPRS_OBJ_MAXIMIZE), 0);
    addRows(moved, row == 0 ? 5 : 4, row == 1 ? 7 : 6);
    ASSERT_EQ(XPRSoptimize(moved, "", &stop, &sol), 0);
    double movedValue = 0;
    ASSERT_EQ(XPRSgetdblattrib(moved, XPRS_ATTR_OBJECTIVE, &movedValue), 0);
    EXPECT_NEAR(duals[row], movedValue - value, 1e-9) << "row " << row;
  }
  EXPECT_NEAR(slacks[0], 0.0, 1e-9);  // rhs - activity
  EXPECT_NEAR(slacks[1], 2.0, 1e-9);
  EXPECT_NEAR(redcosts[1], 2.0 - 3.0 * 1.0, 1e-9);  // c - A'y, as the objective counts
  // The tight 'L' row reports its slack at its lower bound, the loose one basic.
  int rowstat[2] = {-1, -1}, colstat[2] = {-1, -1};
  ASSERT_EQ(XPRSgetbasis(prob, rowstat, colstat), 0);
  EXPECT_EQ(rowstat[0], XPRS_BASIS_LOWER);
  EXPECT_EQ(rowstat[1], XPRS_BASIS_BASIC);
  EXPECT_EQ(colstat[0], XPRS_BASIS_BASIC);
  EXPECT_EQ(colstat[1], XPRS_BASIS_LOWER);
}

TEST_F(EngineRunTest, AnInfeasibleLpMarksTheRowsItCannotMeet) {
  engine_test::loadMps(prob, dataFile("lp_infeasible.mps"));
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_PRESOLVE, 0), 0);
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  EXPECT_EQ(outcome.sol, 3);
  int ncols = -1, nrows = -1, unused = 0;
  ASSERT_EQ(XPRSgetscaledinfeas(prob, &ncols, &nrows, &unused, &unused, nullptr, nullptr, nullptr,
                                nullptr),
            0);
  EXPECT_EQ(ncols + nrows, 1);
}

// Optimal basis in, no iteration needed.
TEST_F(EngineRunTest, AStartingBasisIsUsed) {
  engine_test::loadMps(prob, sampleFile("afiro.mps"));
  engine_test::optimise(prob);
  const int nrows = static_cast<int>(xprs_test::model(prob).rows.size());
  const int ncols = static_cast<int>(xprs_test::model(prob).columns.size());
  std::vector<int> rowstat(static_cast<std::size_t>(nrows)),
      colstat(static_cast<std::size_t>(ncols));
  ASSERT_EQ(XPRSgetbasis(prob, rowstat.data(), colstat.data()), 0);
  EXPECT_GT(intAttrib(XPRS_ATTR_ITERATIONS), 0);
  ASSERT_EQ(XPRSloadbasis(prob, rowstat.data(), colstat.data()), 0);
  engine_test::optimise(prob);
  EXPECT_EQ(intAttrib(XPRS_ATTR_ITERATIONS), 0);
  EXPECT_TRUE(engine_test::near(-464.7531428571, objective()));
}

struct IntSolSeen {
  int calls = 0;
  bool ownHandle = false;
  double lastObjective = 0.0;
  double valueAtSolution = 0.0;
  XPRSprob parent = nullptr;
};

// The callback reads the incumbent and its objective through the handle it is given.
void onIntSol(XPRSprob cbprob, void* data) {
  auto* seen = static_cast<IntSolSeen*>(data);
  ++seen->calls;
  seen->ownHandle = seen->ownHandle || cbprob == seen->parent;
  EXPECT_EQ(XPRSgetdblattrib(cbprob, XPRS_ATTR_OBJECTIVE, &seen->lastObjective), 0);
  const auto stored = xprs_test::model(seen->parent);
  std::vector<double> x(stored.columns.size());
  int status = 0;
  EXPECT_EQ(XPRSgetsolution(cbprob, &status, x.data(), 0, static_cast<int>(x.size()) - 1), 0);
  EXPECT_EQ(status, 1);
  seen->valueAtSolution = xprs_test::objectiveValue(seen->parent, 0, x);
}

// cbc p0033.mps -solve: "Objective value: 3089.00000000".
TEST_F(EngineRunTest, IntegerSolutionsReachTheCallbacksAndThePool) {
  engine_test::loadMps(prob, sampleFile("p0033.mps"));
  IntSolSeen seen;
  seen.parent = prob;
  ASSERT_EQ(XPRSaddcbintsol(prob, onIntSol, &seen, 0), 0);
  std::vector<std::string> lines;
  auto record = [](XPRSprob, void* data, const char* msg, int len, int) {
    static_cast<std::vector<std::string>*>(data)->emplace_back(msg, static_cast<std::size_t>(len));
  };
  ASSERT_EQ(XPRSaddcbmessage(prob, record, &lines, 0), 0);
  XPRSsolpool pool = nullptr;
  ASSERT_EQ(XPRS_msp_create(&pool), 0);
  ASSERT_EQ(XPRS_msp_probattach(pool, prob), 0);
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  EXPECT_EQ(outcome.sol, 1);
  EXPECT_GE(seen.calls, 1);
  EXPECT_FALSE(seen.ownHandle);
  EXPECT_TRUE(engine_test::near(3089.0, seen.lastObjective));
  EXPECT_TRUE(engine_test::near(3089.0, seen.valueAtSolution));
  EXPECT_FALSE(lines.empty());
  const auto solutions = xprs_test::poolSolutions(pool);
  ASSERT_EQ(solutions.size(), static_cast<std::size_t>(seen.calls));
  EXPECT_TRUE(engine_test::near(3089.0, solutions.back().objective));
  ASSERT_EQ(XPRS_msp_probdetach(pool, prob), 0);
}

int countCandidates(XPRSsolenum, XPRSprob, XPRSsolpool, void* context, int*, const double*, int,
                    double, double*, int*, int*) {
  ++*static_cast<int*>(context);
  return 0;
}

// max 5a + 4b + 3c + 7d + 2e + 6f over binaries with 4a + 3b + 2c + 5d + e + 4f <= 9.
const std::vector<double> kKnapsackValues = {5, 4, 3, 7, 2, 6};
const std::vector<double> kKnapsackWeights = {4, 3, 2, 5, 1, 4};
constexpr double kKnapsackCapacity = 9;

void loadKnapsack(XPRSprob prob) {
  const std::vector<double> lb(6, 0.0), ub(6, 1.0);
  ASSERT_EQ(XPRSaddcols64(prob, 6, 0, kKnapsackValues.data(), nullptr, nullptr, nullptr, lb.data(),
                          ub.data()),
            0);
  const std::vector<int> cols = {0, 1, 2, 3, 4, 5};
  ASSERT_EQ(XPRSchgcoltype(prob, 6, cols.data(), "BBBBBB"), 0);
  const xprs_int64_t start[] = {0, 6};
  ASSERT_EQ(XPRSaddrows64(prob, 1, 6, "L", &kKnapsackCapacity, nullptr, start, cols.data(),
                          kKnapsackWeights.data()),
            0);
  ASSERT_EQ(XPRSchgobjsense(prob, XPRS_OBJ_MAXIMIZE), 0);
}

// The enumeration goes on past the optimum and offers every feasible point once.
TEST_F(EngineRunTest, EnumerationGoesOnToTheNextBestSolutionsEachOnce) {
  loadKnapsack(prob);
  // Every feasible point's objective, by trying them all.
  std::multiset<double> feasible;
  for (int point = 0; point < 64; ++point) {
    double load = 0, total = 0;
    for (int j = 0; j < 6; ++j) {
      if ((point >> j) & 1) {
        load += kKnapsackWeights[static_cast<std::size_t>(j)];
        total += kKnapsackValues[static_cast<std::size_t>(j)];
      }
    }
    if (load <= kKnapsackCapacity)
      feasible.insert(total);
  }
  int candidates = 0;
  const XPRSsolpool pool = enumerate(countCandidates, &candidates, 1000);
  const auto solutions = xprs_test::poolSolutions(pool);
  std::set<std::vector<double>> points;
  std::multiset<double> objectives;
  for (const auto& solution : solutions) {
    std::vector<double> point;
    for (double x : solution.x)
      point.push_back(std::round(x));
    points.insert(point);
    objectives.insert(std::round(solution.objective));  // integer values, up to rounding errors
  }
  EXPECT_EQ(points.size(), solutions.size());
  EXPECT_EQ(objectives, feasible);
  EXPECT_EQ(candidates, static_cast<int>(feasible.size()));
  EXPECT_EQ(objective(), *feasible.rbegin());
  EXPECT_EQ(intAttrib(XPRS_ATTR_SOLSTATUS), 1);
}

int keepTwelveAndMore(XPRSsolenum, XPRSprob, XPRSsolpool, void*, int*, const double*, int,
                      double objective, double*, int* reject, int*) {
  *reject = objective < 11.5 ? 1 : 0;
  return 0;
}

// A search whose best solution the enumeration rejects is the last: no later one finds better.
TEST_F(EngineRunTest, EnumerationEndsAfterASearchWhoseBestSolutionWasRejected) {
  loadKnapsack(prob);
  const XPRSsolpool pool = enumerate(keepTwelveAndMore, nullptr, 1000);
  // Four points reach 13 and four reach 12 (counted by hand).
  std::multiset<double> objectives;
  for (const auto& solution : xprs_test::poolSolutions(pool))
    objectives.insert(std::round(solution.objective));
  EXPECT_EQ(objectives, (std::multiset<double>{12, 12, 12, 12, 13, 13, 13, 13}));
  EXPECT_EQ(intAttrib(XPRS_ATTR_STOPSTATUS), 0);
}

// With room for three, the enumeration ends at the solution limit: the solution that finds the
// pool full is the last one offered.
TEST_F(EngineRunTest, EnumerationEndsWhenThePoolIsFull) {
  loadKnapsack(prob);
  int candidates = 0;
  const XPRSsolpool pool = enumerate(countCandidates, &candidates, 3);
  EXPECT_EQ(xprs_test::poolSolutions(pool).size(), 3u);
  EXPECT_EQ(candidates, 4);
  EXPECT_EQ(intAttrib(XPRS_ATTR_STOPSTATUS), 6);
}

TEST_F(EngineRunTest, AMipStartIsTheFirstIncumbent) {
  engine_test::loadMps(prob, sampleFile("p0033.mps"));
  engine_test::optimise(prob);
  const int ncols = static_cast<int>(xprs_test::model(prob).columns.size());
  const std::vector<double> best = engine_test::solution(prob, ncols);
  ASSERT_EQ(XPRSaddmipsol(prob, ncols, best.data(), nullptr, "best"), 0);
  IntSolSeen seen;
  seen.parent = prob;
  ASSERT_EQ(XPRSaddcbintsol(prob, onIntSol, &seen, 0), 0);
  engine_test::optimise(prob);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_TRUE(engine_test::near(3089.0, seen.lastObjective));
}

// A relative cutoff asks each new solution to improve by that share of the root LP's objective:
// with ten times the objective, the first solution found is the only one, short of lseu's 1120.
TEST_F(EngineRunTest, ARelativeCutoffAcceptsOnlySolutionsThatImproveByItsShare) {
  engine_test::loadMps(prob, sampleFile("lseu.mps"));
  IntSolSeen seen;
  seen.parent = prob;
  ASSERT_EQ(XPRSaddcbintsol(prob, onIntSol, &seen, 0), 0);
  ASSERT_EQ(XPRSsetdblcontrol(prob, XPRS_MIPRELCUTOFF, 10.0), 0);
  engine_test::optimise(prob);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_GT(objective(), 1121.0);
}

// Ctrl+C as a host handles it: its own signal handler has the run interrupted. The LP's check-time
// calls, one per simplex iteration, raise the signal at the tenth.
struct CtrlCPlan {
  int calls = 0;
  int callsAfterInterrupt = 0;
  bool interrupted = false;
};

volatile std::sig_atomic_t signalled = 0;

void onCtrlC(int) {
  signalled = 1;
}

int raiseCtrlCAtTenthCall(XPRSprob callbackProb, void* data) {
  auto* plan = static_cast<CtrlCPlan*>(data);
  if (plan->interrupted) {
    ++plan->callsAfterInterrupt;
  } else if (++plan->calls == 10) {
    std::raise(SIGINT);
    // The caller's handler ran: the run is asked to stop, as the host's watcher asks it.
    if (signalled != 0) {
      EXPECT_EQ(XPRSinterrupt(callbackProb, XPRS_INTERRUPT_USER), 0);
      plan->interrupted = true;
    }
  }
  return 0;
}

// The signal reaches the caller's handler, not one of the engine's own, and the LP stops in the
// iteration the interrupt was asked in.
TEST_F(EngineRunTest, CtrlCDuringAnLpReachesTheCallersHandlerAndStopsTheLp) {
  engine_test::loadMps(prob, sampleFile("e226.mps"));  // clp e226.mps -solve: 300 iterations
  CtrlCPlan plan;
  ASSERT_EQ(XPRSaddcbchecktime(prob, raiseCtrlCAtTenthCall, &plan, 0), 0);
  struct sigaction handler {};
  struct sigaction previous {};
  handler.sa_handler = onCtrlC;
  sigemptyset(&handler.sa_mask);
  ASSERT_EQ(sigaction(SIGINT, &handler, &previous), 0);
  signalled = 0;
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  ASSERT_EQ(sigaction(SIGINT, &previous, nullptr), 0);
  EXPECT_TRUE(plan.interrupted);
  EXPECT_EQ(outcome.stop, XPRS_INTERRUPT_USER);
  EXPECT_EQ(plan.callsAfterInterrupt, 0);
  EXPECT_EQ(intAttrib(XPRS_ATTR_ITERATIONS), 10);
}

int stopAtFifthCall(XPRSprob, void* data) {
  return ++*static_cast<int*>(data) == 5 ? 1 : 0;
}

// The root LP of a MIP is polled at every iteration as an LP is: a stop asked at its fifth
// iteration ends the run before the root is solved (lseu's takes 32 iterations).
TEST_F(EngineRunTest, AStopAskedDuringTheRootLpOfAMipEndsItThere) {
  engine_test::loadMps(prob, sampleFile("lseu.mps"));
  int calls = 0;
  ASSERT_EQ(XPRSaddcbchecktime(prob, stopAtFifthCall, &calls, 0), 0);
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  EXPECT_EQ(outcome.stop, XPRS_INTERRUPT_USER);
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(intAttrib(XPRS_ATTR_ITERATIONS), 5);
  EXPECT_EQ(intAttrib(XPRS_ATTR_NODES), 0);
}

// The search prints nothing of its own: Clp's search of a small model's deep nodes, which the
// search hands those nodes to past its 500th, writes each node to standard output unless its LP
// is told to stay quiet.
TEST_F(EngineRunTest, TheSearchWritesNothingToStandardOutput) {
  engine_test::loadLp(prob, std::string(DVN_TEST_DATA_DIR) + "/market_split.lp");
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_MAXNODE, 800), 0);
  testing::internal::CaptureStdout();
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(outcome.returnCode, 0);
  EXPECT_EQ(printed.substr(0, 200), "");
}

struct InterruptPlan {
  std::atomic<bool> atNode{false};
  std::atomic<bool> interrupted{false};
};

// The first node waits until another thread has interrupted the run.
void holdFirstNode(XPRSprob, void* data, int*) {
  auto* plan = static_cast<InterruptPlan*>(data);
  plan->atNode = true;
  while (!plan->interrupted)
    std::this_thread::yield();
}

// Other threads take part; the ThreadSanitizer build runs the ...ThreadsTest suites.
using EngineRunThreadsTest = EngineRunTest;

TEST_F(EngineRunThreadsTest, AnInterruptFromAnotherThreadStopsTheMip) {
  engine_test::loadMps(prob, sampleFile("lseu.mps"));
  ASSERT_EQ(XPRSsetdblcontrol(prob, XPRS_MIPRELSTOP, 0.0), 0);
  InterruptPlan plan;
  ASSERT_EQ(XPRSaddcboptnode(prob, holdFirstNode, &plan, 0), 0);
  std::thread interrupter([&] {
    while (!plan.atNode)
      std::this_thread::yield();
    EXPECT_EQ(XPRSinterrupt(prob, XPRS_INTERRUPT_USER), 0);
    plan.interrupted = true;
  });
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  interrupter.join();
  EXPECT_EQ(outcome.stop, XPRS_INTERRUPT_USER);
  EXPECT_EQ(intAttrib(XPRS_ATTR_STOPSTATUS), XPRS_INTERRUPT_USER);
  EXPECT_TRUE(xprs_test::runs().back().interrupted);
}

// Problems of their own, each optimised on a thread of its own at the same time, end at their own
// optima; the registry, the journal and the run records are shared by all of them.
TEST_F(EngineRunThreadsTest, ProblemsOptimisedOnSeveralThreadsAtOnceReachTheirOwnOptima) {
  struct Case {
    std::string file;
    double optimum;
  };
  // cbc p0033.mps -solve: 3089; clp afiro.mps -solve: -464.7531428571. Small models: COIN-OR's
  // many large allocations are slow under ThreadSanitizer.
  const std::vector<Case> cases = {{sampleFile("p0033.mps"), 3089.0},
                                   {sampleFile("afiro.mps"), -464.7531428571},
                                   {sampleFile("p0033.mps"), 3089.0},
                                   {sampleFile("afiro.mps"), -464.7531428571}};
  // Loaded here: the threads share only the library.
  std::vector<XPRSprob> probs(cases.size(), nullptr);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    ASSERT_EQ(XPRScreateprob(&probs[k]), 0);
    engine_test::loadMps(probs[k], cases[k].file);
  }
  std::vector<engine_test::Outcome> outcomes(cases.size());
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    threads.emplace_back([&probs, &outcomes, k] { outcomes[k] = engine_test::optimise(probs[k]); });
  }
  for (auto& thread : threads)
    thread.join();
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].file);
    EXPECT_EQ(outcomes[k].returnCode, 0);
    EXPECT_TRUE(engine_test::near(cases[k].optimum, outcomes[k].objective))
        << outcomes[k].objective;
    EXPECT_EQ(XPRSdestroyprob(probs[k]), 0);
  }
  EXPECT_EQ(xprs_test::calls("XPRSoptimize").size(), cases.size());
  EXPECT_EQ(xprs_test::runs().size(), cases.size());
}

// The written file read back solves to the same optimum: integer marks, quadratic objective and
// its constant survive.
TEST_F(EngineRunTest, TheWrittenProblemSolvesToTheSameOptimum) {
  struct Case {
    std::string file;
    double optimum;
  };
  // cbc p0033.mps -solve: 3089; clp qp.mps -solve: 0.75.
  for (const Case& c : {Case{sampleFile("p0033.mps"), 3089.0}, Case{dataFile("qp.mps"), 0.75}}) {
    SCOPED_TRACE(c.file);
    XPRSprob original = nullptr;
    ASSERT_EQ(XPRScreateprob(&original), 0);
    engine_test::loadMps(original, c.file);
    const std::string written = ::testing::TempDir() + "engine_run_test_written.mps";
    ASSERT_EQ(XPRSwriteprob(original, written.c_str(), ""), 0);
    XPRSprob copy = nullptr;
    ASSERT_EQ(XPRScreateprob(&copy), 0);
    engine_test::loadMps(copy, written);
    std::filesystem::remove(written);
    int stop = -1, sol = -1;
    ASSERT_EQ(XPRSoptimize(copy, "", &stop, &sol), 0);
    double value = 0;
    ASSERT_EQ(XPRSgetdblattrib(copy, XPRS_ATTR_OBJECTIVE, &value), 0);
    EXPECT_TRUE(engine_test::near(c.optimum, value)) << value;
  }
}

TEST_F(EngineRunTest, TheWrittenBasisIsTheLastOne) {
  engine_test::loadMps(prob, sampleFile("afiro.mps"));
  engine_test::optimise(prob);
  const std::string file = ::testing::TempDir() + "engine_run_test.bas";
  ASSERT_EQ(XPRSwritebasis(prob, file.c_str(), ""), 0);
  // Read back by Clp into the same model, the basis needs no iteration.
  ClpSimplex simplex;
  simplex.setLogLevel(0);
  ASSERT_EQ(simplex.readMps(sampleFile("afiro.mps").c_str()), 0);
  ASSERT_GE(simplex.readBasis(file.c_str()), 0);
  std::filesystem::remove(file);
  simplex.dual(0);
  EXPECT_EQ(simplex.numberIterations(), 0);
  EXPECT_TRUE(engine_test::near(-464.7531428571, simplex.objectiveValue()));
}

}  // namespace
}  // namespace engine_run
