// Convex quadratic programs built around a known optimum: the point x*, the bounds it sits at, the
// row duals and the reduced gradient are chosen first, then the linear costs that make x* optimal
// (c = d - Qx* + A'y). clp stops short of the optimum on such models and calls its point optimal,
// so the optimum cannot come from it. Shapes: a strictly convex banded Q over many columns and
// rows, and a dense Q of low rank.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/qp_check.h"
#include "engine_fixture.h"
#include "support/known_optimum_qp.h"

// A namespace of its own: the suite is built in unity batches, beside the host's tests.
namespace engine_qp {
namespace {

using Numbers = support::RepeatableNumbers;
using Qp = support::KnownQp;
using support::Placement;

void placeColumns(Qp& qp, Placement placement, double upper, Numbers& numbers,
                  std::vector<double>& reducedGradient) {
  support::placeColumns(qp, 0, qp.lower.size(), 0.0, upper, placement, numbers, reducedGradient);
}

// Q = a diagonal in [1.5, 2.5] with a band of -0.4 and -0.2 (positive definite: the band takes at
// most 1.2 of each row); packing rows ('L', entries in [0, 1], four per column), all active with
// a negative dual; x in [0, 10], with most columns strictly inside.
Qp bandedQp(int ncols, int nrows, std::uint64_t seed) {
  Numbers numbers(seed);
  Qp qp = support::sizedQp(ncols);
  std::vector<double> reducedGradient(static_cast<std::size_t>(ncols));
  placeColumns(qp, {0.3, 0.05, 2.0}, 10.0, numbers, reducedGradient);
  for (int j = 0; j < ncols; ++j) {
    qp.quadratic.push_back({j, j, numbers.in(1.5, 2.5)});
    if (j + 1 < ncols) {
      qp.quadratic.push_back({j, j + 1, -0.4});
    }
    if (j + 2 < ncols) {
      qp.quadratic.push_back({j, j + 2, -0.2});
    }
  }
  qp.rows.resize(static_cast<std::size_t>(nrows));
  qp.rowType.assign(static_cast<std::size_t>(nrows), 'L');
  for (int j = 0; j < ncols; ++j) {
    for (int k = 0; k < 4; ++k) {
      const int row =
          (j + k * (nrows / 4) + static_cast<int>(numbers.in(0.0, nrows / 4.0))) % nrows;
      qp.rows[static_cast<std::size_t>(row)].emplace_back(j, numbers.in(0.0, 1.0));
    }
  }
  std::vector<double> duals;
  for (int i = 0; i < nrows; ++i) {
    duals.push_back(-numbers.in(0.1, 1.0));
  }
  support::completeAround(qp, duals, reducedGradient);
  return qp;
}

// Q = B'B with B of rank rows x ncols, entries in [-1.7, 1.7], every pair of columns named; one row
// sum x >= 1 and x in [0, 10]. With columns at the upper bound the row is slack; without, it is
// active with a positive dual.
Qp lowRankQp(int ncols, int rank, Placement placement, std::uint64_t seed) {
  Numbers numbers(seed);
  Qp qp = support::sizedQp(ncols);
  std::vector<double> reducedGradient(static_cast<std::size_t>(ncols));
  placeColumns(qp, placement, 10.0, numbers, reducedGradient);
  std::vector<std::vector<double>> factor(static_cast<std::size_t>(rank));
  for (auto& row : factor) {
    for (int j = 0; j < ncols; ++j) {
      row.push_back(numbers.in(-1.7, 1.7));
    }
  }
  for (int i = 0; i < ncols; ++i) {
    for (int j = i; j < ncols; ++j) {
      double coef = 0.0;
      for (const auto& row : factor) {
        coef += row[static_cast<std::size_t>(i)] * row[static_cast<std::size_t>(j)];
      }
      qp.quadratic.push_back({i, j, coef});
    }
  }
  qp.rows.emplace_back();
  qp.rowType.push_back('G');
  double sum = 0.0;
  for (int j = 0; j < ncols; ++j) {
    qp.rows[0].emplace_back(j, 1.0);
    sum += qp.optimum[static_cast<std::size_t>(j)];
  }
  if (placement.atUpper == 0.0) {
    // Scaled so that the row is active: the inside columns stay inside.
    for (double& value : qp.optimum) {
      value /= sum;
    }
  }
  support::completeAround(qp, {placement.atUpper == 0.0 ? numbers.in(0.5, 2.0) : 0.0},
                          reducedGradient);
  return qp;
}

void load(XPRSprob prob, const Qp& qp, int sense) {
  ASSERT_EQ(support::loadKnownQp(prob, qp, sense), 0) << engine_test::lastErrorOf(prob);
}

struct QpCase {
  std::string what;
  Qp (*build)();
  int sense;
  bool uniqueOptimum;  // Q positive definite: x* is the only optimal point
};

// Each is solved to its optimum and reported optimal; a strictly convex one at x* itself.
TEST(EngineQpTest, QpsBuiltAroundAKnownOptimumSolveToIt) {
  const QpCase cases[] = {
      {"dense of rank 60 over 250 columns, columns at both bounds",
       [] {
         return lowRankQp(250, 60, {0.52, 0.24, 0.2}, 5);
       },
       1, false},
      {"dense of rank 60 over 250 columns, the row active",
       [] {
         return lowRankQp(250, 60, {0.76, 0.0, 0.2}, 3);
       },
       1, false},
      {"banded, 2,000 columns and 40 rows", [] { return bandedQp(2000, 40, 1); }, 1, true},
      {"banded, maximised", [] { return bandedQp(2000, 40, 2); }, -1, true},
  };
  for (const QpCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Qp qp = c.build();
    XPRSprob prob = engine_test::freshProblem();
    load(prob, qp, c.sense);
    const engine_test::Outcome outcome = engine_test::optimise(prob);
    EXPECT_EQ(outcome.returnCode, 0) << engine_test::lastErrorOf(prob);
    EXPECT_EQ(outcome.stop, 0);
    EXPECT_EQ(outcome.sol, 1);
    const double expected = c.sense * qp.minimum;
    EXPECT_NEAR(outcome.objective, expected, 1e-6 * std::max(1.0, std::abs(expected)));
    if (c.uniqueOptimum && outcome.sol == 1) {
      const std::vector<double> x = engine_test::solution(prob, qp.ncols());
      for (std::size_t j = 0; j < x.size(); ++j) {
        ASSERT_NEAR(x[j], qp.optimum[j], 1e-5) << "column " << j;
      }
    }
    xprs_test::reset();
  }
}

// QPs on which Clp's methods fail, each ending optimal at its optimum. Degenerate ones of 60
// columns and 45 rows built around a known optimum, where more rows are active than columns are
// free (Q = B'B of rank 8): the barrier ends near the optimum with duals a little off, and Clp's
// simplex, from there or from the bounds, stops short or loops (clp -barrier: -14.33498906 and
// 1.961683242). Feasible ones with bounds and right-hand sides of 1e11 to 1e15 and 9.99e19, on
// which Clp's barrier asserts (clp -barrier aborts on the first two) or stops at its own iteration
// limit: their optima are clp -primal's, and the process lives on.
TEST(EngineQpTest, QpsClpsMethodsFailOnSolveToTheirOptimum) {
  const struct {
    const char* file;
    double optimum;
    double tolerance;
  } cases[] = {
      {"qp_degenerate.mps", -14.334989056781959, 1e-7},
      {"qp_degenerate_rows.mps", 1.9616831774580499, 1e-7},
      {"qp_huge_rhs.mps", 0.0, 1e-6},
      {"qp_huge_bounds.mps", -1.302669189, 1e-6},
      {"qp_huge_fixed.mps", 0.3075720761, 1e-6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    XPRSprob prob = engine_test::freshProblem();
    engine_test::loadMps(prob, engine_test::dataFile(c.file));
    const engine_test::Outcome outcome = engine_test::optimise(prob);
    EXPECT_EQ(outcome.returnCode, 0) << engine_test::lastErrorOf(prob);
    EXPECT_EQ(outcome.stop, 0);
    EXPECT_EQ(outcome.sol, 1);
    EXPECT_NEAR(outcome.objective, c.optimum, c.tolerance);
    xprs_test::reset();
  }
}

// A solved QP's values are as clean as the simplex's: clp quadratic.mps gives X = 0.75, Y = 0.25
// and the objective 2.375.
TEST(EngineQpTest, ASolvedQpHasExactValues) {
  XPRSprob prob = engine_test::freshProblem();
  engine_test::loadMps(prob, std::string(DVN_TEST_DATA_DIR) + "/quadratic.mps");
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  EXPECT_EQ(outcome.sol, 1);
  EXPECT_EQ(outcome.objective, 2.375);
  EXPECT_EQ(engine_test::solution(prob, 2), (std::vector<double>{0.75, 0.25}));
  xprs_test::reset();
}

// What the process writes on its standard output while f runs.
template <typename F>
std::string printedDuring(F f) {
  std::fflush(stdout);
  FILE* capture = std::tmpfile();
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(::fileno(capture), STDOUT_FILENO);
  f();
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::rewind(capture);
  std::string printed;
  for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture)) {
    printed += static_cast<char>(c);
  }
  std::fclose(capture);
  return printed;
}

// Clp prints the size of the barrier's factorisation on standard output, outside its log: the
// line reaches the caller's log as a message, and nothing reaches standard output, whether the
// caller listens or not.
TEST(EngineQpTest, TheFactorisationsSizeReachesTheLogNotStandardOutput) {
  for (const bool listening : {true, false}) {
    SCOPED_TRACE(listening ? "listening" : "not listening");
    XPRSprob prob = engine_test::freshProblem();
    engine_test::loadMps(prob, std::string(DVN_TEST_DATA_DIR) + "/quadratic.mps");
    engine_test::Messages messages;
    if (listening) {
      engine_test::recordMessages(prob, messages);
    }
    const std::string printed =
        printedDuring([&] { EXPECT_EQ(engine_test::optimise(prob).sol, 1); });
    EXPECT_EQ(printed, "");
    const bool logged = std::any_of(messages.begin(), messages.end(), [](const auto& message) {
      return message.first.find("elements in sparse Cholesky, flop count") != std::string::npos;
    });
    EXPECT_EQ(logged, listening);
    xprs_test::reset();
  }
}

int stopAtFifthCheck(XPRSprob, void* data) {
  return ++*static_cast<int*>(data) == 5 ? 1 : 0;
}

struct StopCase {
  std::string what;
  double timeLimit;       // 0 for none
  bool interrupt;         // the check-time callback asks for a stop
  double simplexSeconds;  // the simplex's own cap
  int stop;
};

// Clp's simplex from the bounds loops on the degenerate QP, inside a call that offers no point to
// poll; with the barrier refused by its budget it is the method that runs. The time limit, an
// interrupt and the method's own cap each end it at once; a stop the caller asked for reports the
// best point within the bounds, if any, as feasible, never as optimal.
TEST(EngineQpTest, EachKindOfStopEndsAMethodThatNeverReturns) {
  constexpr int kErrorStop = 7;
  const StopCase cases[] = {
      {"time limit", 0.3, false, 600.0, 1},
      {"interrupt", 0.0, true, 600.0, XPRS_INTERRUPT_USER},
      {"the method's own cap", 0.0, false, 0.3, kErrorStop},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    XPRSprob prob = engine_test::freshProblem();
    engine_test::loadMps(prob, engine_test::dataFile("qp_degenerate.mps"));
    xprs_test::limitQuadraticMethods(std::size_t{1} << 30, 0.0, c.simplexSeconds);
    if (c.timeLimit > 0) {
      ASSERT_EQ(XPRSsetdblcontrol(prob, XPRS_TIMELIMIT, c.timeLimit), 0);
    }
    int checks = 0;
    if (c.interrupt) {
      ASSERT_EQ(XPRSaddcbchecktime(prob, stopAtFifthCheck, &checks, 0), 0);
    }
    const auto start = std::chrono::steady_clock::now();
    const engine_test::Outcome outcome = engine_test::optimise(prob);
    // Generous: the run ends, where it did not before.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(outcome.stop, c.stop) << engine_test::lastErrorOf(prob);
    if (c.stop == kErrorStop) {
      EXPECT_EQ(outcome.sol, 0);
      EXPECT_NE(outcome.returnCode, 0);
      EXPECT_NE(engine_test::lastErrorOf(prob).find("the simplex took longer than it is allowed"),
                std::string::npos)
          << engine_test::lastErrorOf(prob);
    } else {
      constexpr int kFeasible = 2;
      EXPECT_TRUE(outcome.sol == 0 || outcome.sol == kFeasible) << outcome.sol;
      EXPECT_EQ(outcome.returnCode, 0);
    }
    xprs_test::reset();
  }
}

// A method whose memory grows past its budget is ended, and the run ends not solved, saying so.
TEST(EngineQpTest, AMethodPastItsMemoryBudgetEndsTheRunNotSolved) {
  const Qp qp = bandedQp(2000, 40, 1);
  XPRSprob prob = engine_test::freshProblem();
  load(prob, qp, 1);
  xprs_test::limitQuadraticMethods(std::size_t{64} << 10, 1e30, 600.0);
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  EXPECT_NE(outcome.returnCode, 0);
  EXPECT_EQ(outcome.sol, 0);
  EXPECT_NE(engine_test::lastErrorOf(prob).find("went past its memory budget"), std::string::npos)
      << engine_test::lastErrorOf(prob);
  xprs_test::reset();
}

struct CheckCase {
  std::string what;
  std::vector<double> x;
  double dual;
  std::optional<std::string> failure;
};

// The check of the optimality conditions on min 1e8 x0 - 3 x1 + 0.5 x1^2 subject to x1 >= 1 (the
// row), x in [0, 10]^2, optimal at x = (0, 3) with the row's dual 0. Column 0's large cost does not
// loosen the tolerance of a row it is not in, and a value or dual that is not a number fails.
TEST(QpCheckTest, NotANumberAndAWrongSignBesideALargeUnrelatedCostFail) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<CheckCase> cases = {
      {"the optimum", {0.0, 3.0}, 0.0, std::nullopt},
      {"a wrong-sign dual, stationary otherwise",
       {0.0, 1.0},
       -2.0,
       "row 0 is 1, off its upper bound, with dual -2"},
      {"a value not a number", {0.0, nan}, 0.0, "column 1 is nan"},
      {"a dual not a number", {0.0, 3.0}, nan, "row 0 has dual nan"},
  };
  const int rowOfX1 = 0;
  const double one = 1.0;
  const CoinBigIndex starts[] = {0, 0, 1};
  const int lengths[] = {0, 1};
  const CoinPackedMatrix matrix(true, 1, 2, 1, &one, &rowOfX1, starts, lengths);
  const int x1 = 1;
  const CoinBigIndex qStarts[] = {0, 0, 1};
  const CoinPackedMatrix quadratic(true, 2, 2, 1, &one, &x1, qStarts, lengths);
  const double costs[] = {1e8, -3.0}, colLower[] = {0.0, 0.0}, colUpper[] = {10.0, 10.0};
  const double rowLower[] = {1.0}, rowUpper[] = {COIN_DBL_MAX};
  const xprs_engine::QpData data{matrix, quadratic, costs, colLower, colUpper, rowLower, rowUpper};
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(xprs_engine::qpOptimalityFailure(data, c.x.data(), &c.dual), c.failure);
  }
}

}  // namespace
}  // namespace engine_qp
