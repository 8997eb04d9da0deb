// A quadratic objective that is not convex for its sense (minimised: Q positive semidefinite,
// maximised: negative semidefinite) is refused before any solve, with the error and a warning that
// say so, whether or not the caller asked for the check (control ifCheckConvexity): Clp would
// print a point that is not even a local optimum as optimal. Optima of what is solved come from
// clp on the same files. The test runs within the run's time limit, stops at an interrupt, and
// keeps within a budget of memory and work: beyond it, Q's convexity is left unsettled.

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>

#include "engine/convexity.h"
#include "engine_fixture.h"

// A namespace of its own: the suite is built in unity batches, beside the host's tests.
namespace engine_convexity {
namespace {

using engine_test::Messages;
using engine_test::recordMessages;

constexpr int kCheckConvexity = 8251;
constexpr int kWarningMessage = 3;
constexpr int kErrorStop = 7;

const std::string kNotConvex = "The quadratic objective is not convex for its sense: ";
const std::string kCannotSolve =
    "The engine cannot solve a quadratic objective that is not convex for its sense: ";
const std::string kMinimiseNeeds = "minimising needs a positive semidefinite Q.";
const std::string kMaximiseNeeds = "maximising needs a negative semidefinite Q.";

struct ConvexityCase {
  std::string what;
  std::string file;
  std::optional<double> minimum;  // none: not convex when minimised
  std::optional<double> maximum;  // none: not convex when maximised
};

std::vector<ConvexityCase> convexityCases() {
  return {
      // clp qp.mps -solve: "Optimal objective 0.75".
      {"positive definite", "qp.mps", 0.75, std::nullopt},
      // -X^2 - 0.5 Y^2 and a linear column Z in a box; clp minimises it to 0 at the origin, beaten
      // by the box's vertex X = 4 (-4). clp qp_concave_negated.mps -solve: "Optimal objective
      // -4.75" (clp -max takes the quadratic part with the wrong sign).
      {"concave terms in a box", "qp_concave.mps", std::nullopt, 4.75},
      // (X - Y)^2 + X - 3 Y; clp qp_singular.mps -solve: "Optimal objective -5".
      {"positive semidefinite and singular", "qp_singular.mps", -5.0, std::nullopt},
      {"indefinite, off the diagonal only", "qp_bilinear.mps", std::nullopt, std::nullopt},
  };
}

std::string refusal(int check, int sense) {
  return (check != 0 ? kNotConvex : kCannotSolve) +
         (sense == XPRS_OBJ_MINIMIZE ? kMinimiseNeeds : kMaximiseNeeds);
}

// One optimisation of prob in sense: solved to expected, or refused with the reason as the error
// and as the one warning, the run ending in the error stop without a solution.
// messages receives what the problem's message callback is given.
void expectOutcome(XPRSprob prob, Messages& messages, int sense, int check,
                   const std::optional<double>& expected) {
  SCOPED_TRACE(sense == XPRS_OBJ_MINIMIZE ? "minimised" : "maximised");
  ASSERT_EQ(XPRSchgobjsense(prob, sense), 0);
  messages.clear();
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  const std::vector<std::string> texts = [&] {
    std::vector<std::string> all;
    for (const auto& message : messages)
      all.push_back(message.first);
    return all;
  }();
  if (expected) {
    EXPECT_EQ(outcome.returnCode, 0) << engine_test::lastErrorOf(prob);
    EXPECT_EQ(outcome.stop, 0);
    EXPECT_EQ(outcome.sol, 1);
    EXPECT_NEAR(outcome.objective, *expected, 1e-6);
    // The control is honoured: no warning says it is ignored.
    EXPECT_THAT(texts, ::testing::Not(::testing::Contains(::testing::HasSubstr("convex"))));
    EXPECT_THAT(texts,
                ::testing::Not(::testing::Contains(::testing::HasSubstr("ifCheckConvexity"))));
    return;
  }
  const std::string reason = refusal(check, sense);
  EXPECT_NE(outcome.returnCode, 0);
  EXPECT_EQ(engine_test::lastErrorOf(prob), reason);
  EXPECT_EQ(messages, (Messages{{reason, kWarningMessage}}));
  EXPECT_EQ(outcome.stop, kErrorStop);
  EXPECT_EQ(outcome.sol, 0);
  int status = -1;
  ASSERT_EQ(XPRSgetsolution(prob, &status, nullptr, 0, 0), 0);
  EXPECT_EQ(status, 0);
}

// Both senses in turn on one problem, so that each second run starts from the state the first
// left, refused or solved; with the check asked for and without.
TEST(EngineConvexityTest, ObjectivesNotConvexForTheirSenseAreRefusedBeforeSolving) {
  for (const ConvexityCase& c : convexityCases()) {
    for (const int check : {1, 0}) {
      SCOPED_TRACE(c.what + ", ifCheckConvexity " + std::to_string(check));
      XPRSprob prob = engine_test::freshProblem();
      engine_test::loadMps(prob, engine_test::dataFile(c.file));
      ASSERT_EQ(XPRSsetintcontrol(prob, kCheckConvexity, check), 0);
      Messages messages;
      recordMessages(prob, messages);
      expectOutcome(prob, messages, XPRS_OBJ_MINIMIZE, check, c.minimum);
      expectOutcome(prob, messages, XPRS_OBJ_MAXIMIZE, check, c.maximum);
      expectOutcome(prob, messages, XPRS_OBJ_MINIMIZE, check, c.minimum);
    }
  }
  xprs_test::reset();
}

struct Terms {
  std::vector<int> col1, col2;
  std::vector<double> coefs;
  void add(int a, int b, double coef) {
    col1.push_back(a);
    col2.push_back(b);
    coefs.push_back(coef);
  }
};

// The Laplacian of a path, tridiagonal with 1, 2, ..., 2, 1 on the diagonal and -1 beside it:
// positive semidefinite and singular (its smallest positive eigenvalue is about 2.5e-6 at 2000
// columns), and factorised in column order once its first entry is lowered.
Terms pathLaplacian(int n, double first) {
  Terms terms;
  for (int j = 0; j < n; ++j) {
    terms.add(j, j, j == 0 ? first : j + 1 == n ? 1.0 : 2.0);
    if (j + 1 < n)
      terms.add(j, j + 1, -1.0);
  }
  return terms;
}

// An arrow: column 0 against every other with 2, the others 4 on the diagonal, column 0 corner on
// it. Not dominant in its first row, and far from banded, so it is factorised in Eigen's
// fill-reducing order. Positive definite exactly when the corner exceeds n - 1 (its Schur
// complement is corner - (n - 1)).
Terms arrow(int n, double corner) {
  Terms terms;
  terms.add(0, 0, corner);
  for (int j = 1; j < n; ++j) {
    terms.add(0, j, 2.0);
    terms.add(j, j, 4.0);
  }
  return terms;
}

// A block of entries of about 1e4 and, apart from it, a 2 x 2 block with 1e-4 on its diagonal and
// ratio * 1e-4 beside it: indefinite for a ratio above 1, by far less than the large block's scale.
Terms scaledApart(double ratio) {
  Terms terms;
  terms.add(0, 0, 1e4);
  terms.add(1, 1, 2e4);
  terms.add(0, 1, 1.2e4);
  terms.add(2, 2, 1e-4);
  terms.add(3, 3, 1e-4);
  terms.add(2, 3, ratio * 1e-4);
  return terms;
}

struct LargeCase {
  std::string what;
  int columns;
  Terms terms;
  bool convex;
};

// Objectives of many columns, where the test's tolerance must hold at their size.
TEST(EngineConvexityTest, LargeObjectivesAreJudgedAtTheirSize) {
  const std::vector<LargeCase> cases = {
      {"path Laplacian", 2000, pathLaplacian(2000, 1.0), true},
      {"path Laplacian, first entry lowered by 1e-3", 2000, pathLaplacian(2000, 1.0 - 1e-3), false},
      {"arrow, corner 500", 500, arrow(500, 500.0), true},
      {"arrow, corner 498", 500, arrow(500, 498.0), false},
      {"small semidefinite block beside a large one", 4, scaledApart(0.999), true},
      {"small indefinite block beside a large one", 4, scaledApart(1.001), false},
  };
  for (const LargeCase& c : cases) {
    SCOPED_TRACE(c.what);
    XPRSprob prob = engine_test::freshProblem();
    const auto n = static_cast<std::size_t>(c.columns);
    const std::vector<double> cost(n, -1.0), lower(n, 0.0), upper(n, 1.0);
    ASSERT_EQ(XPRSaddcols64(prob, c.columns, 0, cost.data(), nullptr, nullptr, nullptr,
                            lower.data(), upper.data()),
              0);
    ASSERT_EQ(XPRSchgmqobj64(prob, static_cast<xprs_int64_t>(c.terms.coefs.size()),
                             c.terms.col1.data(), c.terms.col2.data(), c.terms.coefs.data()),
              0);
    const engine_test::Outcome outcome = engine_test::optimise(prob);
    if (c.convex) {
      EXPECT_EQ(outcome.returnCode, 0) << engine_test::lastErrorOf(prob);
      EXPECT_EQ(outcome.sol, 1);
    } else {
      EXPECT_EQ(engine_test::lastErrorOf(prob), kNotConvex + kMinimiseNeeds);
      EXPECT_EQ(outcome.stop, kErrorStop);
    }
  }
  xprs_test::reset();
}

// Q = B'B for B's rows of weighted edges, w at one end and -w * w' at the other (w and w' from 0.5
// to 1.5): positive semidefinite, and its rows are not dominant, so its blocks are factorised.
std::vector<xprs_test::QuadTerm> weightedEdges(const std::vector<std::pair<int, int>>& edges) {
  std::mt19937 random(11);
  auto weight = [&] { return 0.5 + static_cast<double>(random() % 1001) / 1000.0; };
  std::map<std::pair<int, int>, double> q;
  for (const auto& [a, b] : edges) {
    const double u = weight();
    const double v = -u * weight();
    q[{a, a}] += u * u;
    q[{b, b}] += v * v;
    q[{std::min(a, b), std::max(a, b)}] += u * v;
  }
  std::vector<xprs_test::QuadTerm> terms;
  for (const auto& [pair, coef] : q) {
    terms.push_back({pair.first, pair.second, coef});
  }
  return terms;
}

// A ring through the columns and 1.5 random chords per column: one block, whose factors fill in
// as the graph's separators are large (about 56,000 entries and 5 million operations at 1,000
// columns).
std::vector<xprs_test::QuadTerm> randomGraph(int columns) {
  std::mt19937 random(5);
  std::vector<std::pair<int, int>> edges;
  for (int j = 0; j < columns; ++j) {
    edges.emplace_back(j, (j + 1) % columns);
  }
  for (int e = 0; e < columns * 3 / 2; ++e) {
    const int a = static_cast<int>(random() % static_cast<unsigned>(columns));
    const int b = static_cast<int>(random() % static_cast<unsigned>(columns));
    if (a != b) {
      edges.emplace_back(a, b);
    }
  }
  return weightedEdges(edges);
}

using xprs_engine::Convexity;
using xprs_engine::ConvexityBudget;

struct BudgetCase {
  std::string what;
  std::vector<xprs_test::QuadTerm> terms;
  int sense;
  ConvexityBudget budget;
  Convexity verdict;
};

ConvexityBudget entriesAtMost(std::size_t entries) {
  ConvexityBudget budget;
  budget.leastEntries = budget.mostEntries = entries;
  return budget;
}

ConvexityBudget operationsAtMost(double operations) {
  ConvexityBudget budget;
  budget.mostOperations = operations;
  return budget;
}

// The graph's columns and, after them, a block x y that is indefinite.
std::vector<xprs_test::QuadTerm> besideIndefinite(std::vector<xprs_test::QuadTerm> terms,
                                                  int columns) {
  terms.push_back({columns, columns + 1, 1.0});
  return terms;
}

// Beyond the budget the test does not guess; a block that shows Q not convex still settles it.
TEST(ConvexityBudgetTest, ABlockBeyondTheBudgetLeavesConvexityUnsettled) {
  constexpr int kColumns = 1000;
  const std::vector<xprs_test::QuadTerm> graph = randomGraph(kColumns);
  const std::vector<BudgetCase> cases = {
      {"within the default budget", graph, 1, ConvexityBudget{}, Convexity::Convex},
      {"maximised", graph, -1, ConvexityBudget{}, Convexity::NotConvex},
      {"factors beyond the entries allowed", graph, 1, entriesAtMost(5000), Convexity::Unsettled},
      {"beyond the operations allowed", graph, 1, operationsAtMost(1e5), Convexity::Unsettled},
      {"beyond the budget, beside an indefinite block", besideIndefinite(graph, kColumns), 1,
       entriesAtMost(5000), Convexity::NotConvex},
  };
  for (const BudgetCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(xprs_engine::convexityOf(c.terms, c.sense, c.budget), c.verdict);
  }
}

// The poll is made while a block is factorised, not only between blocks, and ends the test.
TEST(ConvexityBudgetTest, ThePollStopsTheTestInsideABlock) {
  const std::vector<xprs_test::QuadTerm> graph = randomGraph(1000);
  int polls = 0;
  ConvexityBudget budget;
  budget.stop = [&] { return ++polls == 4; };
  EXPECT_EQ(xprs_engine::convexityOf(graph, 1, budget), Convexity::Stopped);
  EXPECT_EQ(polls, 4);
}

constexpr int kOptimalSolution = 1;
constexpr int kLocalOptimisation = 2;  // a nonlinear one: its optimum is a local one
const std::string kUnsettled =
    "The convexity of the quadratic objective was not established: its test would take more "
    "memory or work than it is allowed. Any solution found is locally optimal; it is not known to "
    "be the global optimum.";

constexpr int kGraphColumns = 1000;

// The random graph's objective over columns fixed at 1, the one feasible point, with a convexity
// test whose budget the graph's block is beyond.
XPRSprob beyondTheBudget(const std::vector<xprs_test::QuadTerm>& graph) {
  XPRSprob prob = engine_test::freshProblem();
  xprs_test::limitConvexityTest(5000, 1e10);
  const std::vector<double> cost(kGraphColumns, 1.0), bound(kGraphColumns, 1.0);
  EXPECT_EQ(XPRSaddcols64(prob, kGraphColumns, 0, cost.data(), nullptr, nullptr, nullptr,
                          bound.data(), bound.data()),
            0);
  Terms terms;
  for (const auto& term : graph) {
    terms.add(term.col1, term.col2, term.coef);
  }
  EXPECT_EQ(XPRSchgmqobj64(prob, static_cast<xprs_int64_t>(terms.coefs.size()), terms.col1.data(),
                           terms.col2.data(), terms.coefs.data()),
            0);
  return prob;
}

// Beyond the test's budget, the run solves without the certificate, says so in a warning, and
// reports what it found as locally optimal: optimal after a nonlinear optimisation.
TEST(EngineConvexityTest, AnObjectiveBeyondTheBudgetIsSolvedWithoutTheCertificate) {
  XPRSprob prob = beyondTheBudget(randomGraph(kGraphColumns));
  Messages messages;
  recordMessages(prob, messages);
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  EXPECT_EQ(outcome.returnCode, 0) << engine_test::lastErrorOf(prob);
  EXPECT_EQ(outcome.stop, 0);
  EXPECT_EQ(outcome.sol, kOptimalSolution);
  EXPECT_EQ(outcome.type, kLocalOptimisation);
  EXPECT_THAT(engine_test::solution(prob, kGraphColumns),
              ::testing::Each(::testing::DoubleNear(1.0, 1e-9)));
  EXPECT_THAT(messages, ::testing::Contains(std::make_pair(kUnsettled, kWarningMessage)));
  xprs_test::reset();
}

struct WrongDiagonalCase {
  std::string what;
  std::vector<xprs_test::QuadTerm> terms;
  int sense;
};

// The graph's terms with its first diagonal entry changed by change.
template <typename Change>
std::vector<xprs_test::QuadTerm> firstDiagonal(std::vector<xprs_test::QuadTerm> terms,
                                               Change change) {
  const auto diagonal = std::find_if(terms.begin(), terms.end(),
                                     [](const auto& term) { return term.col1 == term.col2; });
  change(terms, diagonal);
  return terms;
}

// A diagonal entry below zero where Q is minimised (above where it is maximised), or zero in a row
// with other entries, shows that Q is not convex whatever its size: such a Q is refused before the
// solve even where the test's budget could not settle the rest.
TEST(EngineConvexityTest, ADiagonalEntryOfTheWrongSignIsRefusedBeyondTheBudget) {
  const std::vector<xprs_test::QuadTerm> graph = randomGraph(kGraphColumns);
  const std::vector<WrongDiagonalCase> cases = {
      {"a negative diagonal entry",
       firstDiagonal(graph, [](auto&, auto diagonal) { diagonal->coef = -diagonal->coef; }),
       XPRS_OBJ_MINIMIZE},
      {"a zero diagonal entry beside off-diagonal ones",
       firstDiagonal(graph, [](auto& terms, auto diagonal) { terms.erase(diagonal); }),
       XPRS_OBJ_MINIMIZE},
      {"positive diagonal entries, maximised", graph, XPRS_OBJ_MAXIMIZE},
  };
  for (const WrongDiagonalCase& c : cases) {
    SCOPED_TRACE(c.what);
    XPRSprob prob = beyondTheBudget(c.terms);
    ASSERT_EQ(XPRSchgobjsense(prob, c.sense), 0);
    const engine_test::Outcome outcome = engine_test::optimise(prob);
    EXPECT_EQ(engine_test::lastErrorOf(prob), refusal(1, c.sense));
    EXPECT_EQ(outcome.stop, kErrorStop);
  }
  xprs_test::reset();
}

constexpr int kTimeLimitStop = 1;
constexpr double kTimeLimit = 1e-9;  // seconds; over before the test starts
constexpr int kFeasTol = 7003;       // not honoured: setting it makes a warning before the test

// A test stopped by the time limit or an interrupt ends the run as such a stop, without a verdict:
// an objective that is not convex is not refused then. Here the limit is over before the test
// starts, and the interrupt comes from a warning told before it.
TEST(EngineConvexityTest, TheTimeLimitAndAnInterruptStopTheTest) {
  for (const bool interrupt : {false, true}) {
    SCOPED_TRACE(interrupt ? "interrupted" : "time limit");
    XPRSprob prob = engine_test::freshProblem();
    engine_test::loadMps(prob, engine_test::dataFile("qp_bilinear.mps"));
    if (interrupt) {
      ASSERT_EQ(XPRSsetdblcontrol(prob, kFeasTol, 1e-7), 0);
      auto stop = [](XPRSprob p, void*, const char*, int, int) {
        XPRSinterrupt(p, XPRS_INTERRUPT_USER);
      };
      ASSERT_EQ(XPRSaddcbmessage(prob, stop, nullptr, 0), 0);
    } else {
      ASSERT_EQ(XPRSsetdblcontrol(prob, XPRS_TIMELIMIT, kTimeLimit), 0);
    }
    const engine_test::Outcome outcome = engine_test::optimise(prob);
    EXPECT_EQ(outcome.returnCode, 0) << engine_test::lastErrorOf(prob);
    EXPECT_EQ(outcome.stop, interrupt ? XPRS_INTERRUPT_USER : kTimeLimitStop);
    EXPECT_EQ(outcome.sol, 0);
  }
  xprs_test::reset();
}

}  // namespace
}  // namespace engine_convexity
