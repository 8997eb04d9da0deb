// LP answers the engine stands by: ranged rows stated as two rows, ranges narrower than Clp's
// tolerance, a badly scaled model, and Clp run as the clp program runs it.

#include <cmath>
#include <map>
#include <sstream>
#include <tuple>

#include "engine_fixture.h"

// A namespace of its own: the suite is built in unity batches, beside the host's tests.
namespace engine_lp_answers {
namespace {

using engine_test::kLinear;
using engine_test::sampleFile;

constexpr int kOptimal = 1;
constexpr int kInfeasible = 3;
constexpr int kUnbounded = 4;

class EngineLpAnswersTest : public StandInTest {
 protected:
  void freshProblem() { prob = engine_test::freshProblem(); }
  void setPresolve(bool on) { ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_PRESOLVE, on ? 1 : 0), 0); }
  // Rows a'x >= lower and a'x <= upper, in that order or the other, as a caller whose rows carry
  // no range states a'x in [lower, upper].
  void addRangeAsTwoRows(const std::vector<int>& cols, const std::vector<double>& coefs,
                         double lower, double upper, bool lowerFirst) {
    const xprs_int64_t start[] = {0, static_cast<xprs_int64_t>(cols.size())};
    std::vector<int> twice(cols);
    twice.insert(twice.end(), cols.begin(), cols.end());
    std::vector<double> entries(coefs);
    entries.insert(entries.end(), coefs.begin(), coefs.end());
    const char types[] = {lowerFirst ? 'G' : 'L', lowerFirst ? 'L' : 'G'};
    const double rhs[] = {lowerFirst ? lower : upper, lowerFirst ? upper : lower};
    ASSERT_EQ(XPRSaddrows64(prob, 2, static_cast<xprs_int64_t>(twice.size()), types, rhs, nullptr,
                            start, twice.data(), entries.data()),
              0);
  }
};

// min -7x0 - 7x1 - 2x2 + 7x3 - 8x5 with x0 free, over two ranged rows, each stated as two rows.
// Statuses from clp on the model with RANGES, with presolve and with -presolve off alike
// ("DualInfeasible" for the unbounded ones); an empty free row after each ranged row led Clp's
// presolve to call the first optimal (objective -346.75) and the second infeasible.
struct StatusCase {
  std::string name;
  std::vector<double> lower, upper;  // of x0..x5; 1e20 is infinite
  std::vector<double> row0, row1;    // coefficients of x0..x5
  double lower0, upper0, lower1, upper1;
  int expected;
};

TEST_F(EngineLpAnswersTest, RangedModelsAreUnboundedOrInfeasibleAsClpFindsThem) {
  const double inf = 1e20;
  const std::vector<StatusCase> cases = {
      {"unbounded, once called optimal",
       {-inf, -inf, -7, 0, -1, -inf},
       {inf, inf, inf, 1, 2, 9},
       {2, 0, -4, -1, 1, -5},
       {-3, 4, 2, 0, -5, 0},
       -3,
       1,
       -10,
       -7,
       kUnbounded},
      {"unbounded, once called infeasible",
       {-inf, -4, 0, 0, -inf, -inf},
       {inf, 0, 8, inf, 3, 1},
       {4, 5, -5, -4, 3, -2},
       {0, 1, 0, 0, -2, 5},
       4,
       7,
       9,
       15,
       kUnbounded},
      {"infeasible",
       {-inf, 0, 0, 0, 0, 0},
       {inf, 10, 10, 10, 10, inf},
       {0, 0, 1, 1, 0, 0},
       {0, 1, 0, 0, 0, 1},
       0,
       5,
       -30,
       -20,
       kInfeasible},
  };
  for (const StatusCase& c : cases) {
    for (const bool presolve : {true, false}) {
      SCOPED_TRACE(c.name + (presolve ? ", presolved" : ", without presolve"));
      freshProblem();
      const double cost[] = {-7, -7, -2, 7, 0, -8};
      ASSERT_EQ(XPRSaddcols64(prob, 6, 0, cost, nullptr, nullptr, nullptr, c.lower.data(),
                              c.upper.data()),
                0);
      for (const auto& [coefs, lower, upper] :
           {std::tuple{c.row0, c.lower0, c.upper0}, std::tuple{c.row1, c.lower1, c.upper1}}) {
        std::vector<int> cols;
        std::vector<double> entries;
        for (int j = 0; j < 6; ++j) {
          if (coefs[static_cast<std::size_t>(j)] != 0.0) {
            cols.push_back(j);
            entries.push_back(coefs[static_cast<std::size_t>(j)]);
          }
        }
        addRangeAsTwoRows(cols, entries, lower, upper, true);
      }
      setPresolve(presolve);
      EXPECT_EQ(engine_test::optimise(prob).sol, c.expected);
    }
  }
}

// min 1.5x + 2y over x + y in [1, 1 + width], x, y >= 0: the range holds at its lower side, with
// dual 1.5 (x = 1); maximising instead holds it at its upper side with dual 2 (y = 1 + width).
// Each stored row is what it would be solved alone: the one whose bound holds carries the dual
// and is not basic, the other is basic with dual 0.
struct NarrowCase {
  double width;
  bool lowerFirst;
  bool presolve;
  int sense;
};

TEST_F(EngineLpAnswersTest, ANarrowRangeHasItsDualAndStatusOnTheRowWhoseBoundHolds) {
  std::vector<NarrowCase> cases;
  for (const double width : {std::nextafter(1.0, 2.0) - 1.0, 1e-12, 1e-10, 1e-8, 1e-6}) {
    for (const bool lowerFirst : {true, false}) {
      for (const bool presolve : {true, false}) {
        for (const int sense : {XPRS_OBJ_MINIMIZE, XPRS_OBJ_MAXIMIZE}) {
          cases.push_back({width, lowerFirst, presolve, sense});
        }
      }
    }
  }
  for (const NarrowCase& c : cases) {
    std::ostringstream trace;
    trace << "width " << c.width << (c.lowerFirst ? ", G first" : ", L first")
          << (c.presolve ? ", presolved" : ", without presolve")
          << (c.sense == XPRS_OBJ_MINIMIZE ? ", minimised" : ", maximised");
    SCOPED_TRACE(trace.str());
    freshProblem();
    const double cost[] = {1.5, 2.0}, lb[] = {0.0, 0.0}, ub[] = {1e20, 1e20};
    ASSERT_EQ(XPRSaddcols64(prob, 2, 0, cost, nullptr, nullptr, nullptr, lb, ub), 0);
    addRangeAsTwoRows({0, 1}, {1.0, 1.0}, 1.0, 1.0 + c.width, c.lowerFirst);
    ASSERT_EQ(XPRSchgobjsense(prob, c.sense), 0);
    setPresolve(c.presolve);
    const bool atLower = c.sense == XPRS_OBJ_MINIMIZE;
    const int holding = atLower == c.lowerFirst ? 0 : 1;
    const double dual = atLower ? 1.5 : 2.0;
    // A row at its lower bound has its slack at the slack's upper bound.
    const int code = atLower ? XPRS_BASIS_UPPER : XPRS_BASIS_LOWER;
    const auto expectRows = [&] {
      double duals[2] = {};
      int rowstat[2] = {}, status = 0;
      ASSERT_EQ(XPRSgetduals(prob, &status, duals, 0, 1), 0);
      ASSERT_EQ(XPRSgetbasis(prob, rowstat, nullptr), 0);
      EXPECT_NEAR(duals[holding], dual, 1e-9);
      EXPECT_EQ(duals[1 - holding], 0.0);
      EXPECT_EQ(rowstat[holding], code);
      EXPECT_EQ(rowstat[1 - holding], XPRS_BASIS_BASIC);
    };
    ASSERT_EQ(engine_test::optimise(prob).sol, kOptimal);
    expectRows();
    // The basis read back, given as a starting basis, is optimal as it stands.
    int rowstat[2] = {}, colstat[2] = {};
    ASSERT_EQ(XPRSgetbasis(prob, rowstat, colstat), 0);
    ASSERT_EQ(XPRSloadbasis(prob, rowstat, colstat), 0);
    setPresolve(false);
    ASSERT_EQ(engine_test::optimise(prob).sol, kOptimal);
    EXPECT_EQ(intAttrib(XPRS_ATTR_ITERATIONS), 0);
    expectRows();
  }
}

// The same for a range the caller states as one ranged row, and for a column whose bounds are as
// close: min or max 1.5 x0 + 2 x1 over x0 + x1 in [1, 1 + width], and of x2 in [1, 1 + width]. The
// bound that holds is the lower one when minimising.
TEST_F(EngineLpAnswersTest, ANarrowRangedRowOrColumnHasTheStatusOfTheBoundThatHolds) {
  for (const double width : {std::nextafter(1.0, 2.0) - 1.0, 1e-12, 1e-8}) {
    for (const bool presolve : {true, false}) {
      for (const int sense : {XPRS_OBJ_MINIMIZE, XPRS_OBJ_MAXIMIZE}) {
        std::ostringstream trace;
        trace << "width " << width << (presolve ? ", presolved" : ", without presolve")
              << (sense == XPRS_OBJ_MINIMIZE ? ", minimised" : ", maximised");
        SCOPED_TRACE(trace.str());
        freshProblem();
        const double cost[] = {1.5, 2.0, 1.0}, lb[] = {0.0, 0.0, 1.0},
                     ub[] = {1e20, 1e20, 1.0 + width};
        ASSERT_EQ(XPRSaddcols64(prob, 3, 0, cost, nullptr, nullptr, nullptr, lb, ub), 0);
        const xprs_int64_t start[] = {0, 2};
        const int cols[] = {0, 1};
        const double coefs[] = {1.0, 1.0}, rhs[] = {1.0 + width}, range[] = {width};
        const char type[] = {'R'};
        ASSERT_EQ(XPRSaddrows64(prob, 1, 2, type, rhs, range, start, cols, coefs), 0);
        ASSERT_EQ(XPRSchgobjsense(prob, sense), 0);
        setPresolve(presolve);
        ASSERT_EQ(engine_test::optimise(prob).sol, kOptimal);
        const bool atLower = sense == XPRS_OBJ_MINIMIZE;
        int rowstat[1] = {}, colstat[3] = {};
        ASSERT_EQ(XPRSgetbasis(prob, rowstat, colstat), 0);
        // A row at its lower bound has its slack at the slack's upper bound.
        EXPECT_EQ(rowstat[0], atLower ? XPRS_BASIS_UPPER : XPRS_BASIS_LOWER);
        EXPECT_EQ(colstat[2], atLower ? XPRS_BASIS_LOWER : XPRS_BASIS_UPPER);
      }
    }
  }
}

// min x + 2y; -1e13 x + y >= 1; x - y <= 3; 0 <= x, y <= 4: the optimum is 2 (x = 0, y = 1).
// Clp's scaled run without presolve calls x = y = 0 optimal (clp bad.mps -presolve off -solve:
// "Optimal objective 0"), a point the first row rules out.
TEST_F(EngineLpAnswersTest, ABadlyScaledModelEndsAtItsOptimumNotAtAnInfeasiblePoint) {
  for (const bool presolve : {true, false}) {
    SCOPED_TRACE(presolve ? "presolved" : "without presolve");
    freshProblem();
    const double cost[] = {1.0, 2.0}, lb[] = {0.0, 0.0}, ub[] = {4.0, 4.0};
    ASSERT_EQ(XPRSaddcols64(prob, 2, 0, cost, nullptr, nullptr, nullptr, lb, ub), 0);
    const xprs_int64_t start[] = {0, 2};
    const int cols[] = {0, 1, 0, 1};
    const double coefs[] = {-1e13, 1.0, 1.0, -1.0};
    const double rhs[] = {1.0, 3.0};
    ASSERT_EQ(XPRSaddrows64(prob, 2, 4, "GL", rhs, nullptr, start, cols, coefs), 0);
    setPresolve(presolve);
    const engine_test::Outcome outcome = engine_test::optimise(prob);
    ASSERT_EQ(outcome.sol, kOptimal);
    EXPECT_EQ(outcome.type, kLinear);
    EXPECT_TRUE(engine_test::near(2.0, outcome.objective)) << outcome.objective;
  }
}

// Clp's iterations equal the clp program's on the same file: clp brandy.mps -solve
// "Optimal objective 1518.509896 - 226 iterations" (the library's defaults take 214).
TEST_F(EngineLpAnswersTest, ClpRunsAsTheClpProgramRunsIt) {
  engine_test::loadMps(prob, sampleFile("brandy.mps"));
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  ASSERT_EQ(outcome.sol, kOptimal);
  EXPECT_TRUE(engine_test::near(1518.509896, outcome.objective)) << outcome.objective;
  EXPECT_EQ(intAttrib(XPRS_ATTR_ITERATIONS), 226);
}

// A tall LP, 60,000 rows a'x >= b of three entries over 12 columns x >= 0, which the clp program
// solves through its dual: clp tall.mps -solve, the model written as below, "Dual of model has 12
// rows and 60000 columns", "Optimal objective -97.175 - 16 iterations" (the dual's), 97.175 once
// translated back. Its duals and basis are those of the model as stated: b'y equals the optimum,
// and the basis read back is optimal.
TEST_F(EngineLpAnswersTest, ATallLpIsSolvedThroughItsDualAsClpSolvesIt) {
  constexpr int kRows = 60000;
  constexpr int kCols = 12;
  std::vector<double> cost, lb(kCols, 0.0), ub(kCols, 1e20);
  for (int j = 0; j < kCols; ++j) {
    cost.push_back(1 + (j * 5) % 7);
  }
  ASSERT_EQ(
      XPRSaddcols64(prob, kCols, 0, cost.data(), nullptr, nullptr, nullptr, lb.data(), ub.data()),
      0);
  std::vector<xprs_int64_t> starts;
  std::vector<int> cols;
  std::vector<double> coefs, rhs;
  for (int i = 0; i < kRows; ++i) {
    starts.push_back(static_cast<xprs_int64_t>(cols.size()));
    // Three columns, a later one of the same column replacing the earlier one's coefficient.
    std::map<int, double> row = {{i % kCols, 1 + i % 5}};
    row[(3 * i + 1) % kCols] = 1 + (i * 7) % 3;
    row[(7 * i + 2) % kCols] = 2 + i % 4;
    for (const auto& [col, coef] : row) {
      cols.push_back(col);
      coefs.push_back(coef);
    }
    rhs.push_back(1 + (i * 11) % 13);
  }
  const std::vector<char> types(kRows, 'G');
  ASSERT_EQ(XPRSaddrows64(prob, kRows, static_cast<xprs_int64_t>(cols.size()), types.data(),
                          rhs.data(), nullptr, starts.data(), cols.data(), coefs.data()),
            0);
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  ASSERT_EQ(outcome.sol, kOptimal);
  EXPECT_TRUE(engine_test::near(97.175, outcome.objective)) << outcome.objective;
  EXPECT_EQ(intAttrib(XPRS_ATTR_ITERATIONS), 16);
  std::vector<double> duals(kRows);
  int status = 0;
  ASSERT_EQ(XPRSgetduals(prob, &status, duals.data(), 0, kRows - 1), 0);
  double bound = 0.0;
  for (int i = 0; i < kRows; ++i) {
    EXPECT_GE(duals[static_cast<std::size_t>(i)], -1e-9);
    bound += rhs[static_cast<std::size_t>(i)] * duals[static_cast<std::size_t>(i)];
  }
  EXPECT_TRUE(engine_test::near(97.175, bound)) << bound;
  // The basis taken back from the dual is optimal as it stands.
  std::vector<int> rowstat(kRows), colstat(kCols);
  ASSERT_EQ(XPRSgetbasis(prob, rowstat.data(), colstat.data()), 0);
  ASSERT_EQ(XPRSloadbasis(prob, rowstat.data(), colstat.data()), 0);
  setPresolve(false);
  ASSERT_EQ(engine_test::optimise(prob).sol, kOptimal);
  EXPECT_EQ(intAttrib(XPRS_ATTR_ITERATIONS), 0);
}

}  // namespace
}  // namespace engine_lp_answers
