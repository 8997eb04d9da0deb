// The engine's translation of the stored model for COIN-OR: every row, indicator sides included,
// goes into one matrix at its place, and the time limit holds while the translation runs.

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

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

// A model file's ranged rows laid out as a caller whose rows carry no range lays them out: a row
// a'x >= l followed by a row a'x <= u with the same entries, the second named after the first.
// Returns the stored row of each row of the file.
std::vector<int> loadSplittingRanges(XPRSprob prob, const std::string& path) {
  CoinMpsIO mps;
  mps.messageHandler()->setLogLevel(0);
  EXPECT_EQ(mps.readMps(path.c_str(), ""), 0) << path;
  const int ncols = mps.getNumCols();
  std::vector<double> lb, ub;
  for (int j = 0; j < ncols; ++j) {
    lb.push_back(engine_test::storedValue(mps.getColLower()[j]));
    ub.push_back(engine_test::storedValue(mps.getColUpper()[j]));
  }
  EXPECT_EQ(XPRSaddcols64(prob, ncols, 0, mps.getObjCoefficients(), nullptr, nullptr, nullptr,
                          lb.data(), ub.data()),
            0);
  const CoinPackedMatrix& byRow = *mps.getMatrixByRow();
  std::vector<int> storedRow;
  int stored = 0;
  for (int i = 0; i < mps.getNumRows(); ++i) {
    storedRow.push_back(stored);
    const CoinShallowPackedVector row = byRow.getVector(i);
    const xprs_int64_t start[] = {0};
    const double rhs = mps.getRightHandSide()[i];
    const bool ranged = mps.getRowSense()[i] == 'R';
    const char type = ranged ? 'G' : mps.getRowSense()[i];
    const double first = ranged ? rhs - mps.getRowRange()[i] : engine_test::storedValue(rhs);
    EXPECT_EQ(XPRSaddrows64(prob, 1, row.getNumElements(), &type, &first, nullptr, start,
                            row.getIndices(), row.getElements()),
              0);
    std::string name = mps.rowName(i);
    ++stored;
    if (ranged) {
      EXPECT_EQ(XPRSaddrows64(prob, 1, row.getNumElements(), "L", &rhs, nullptr, start,
                              row.getIndices(), row.getElements()),
                0);
      name += '\0';
      name += mps.rowName(i) + std::string("_upper");
      ++stored;
    }
    EXPECT_EQ(XPRSaddnames(prob, 1, name.c_str(), storedRow.back(), stored - 1), 0);
  }
  return storedRow;
}

// What clp reports for a row of ranged_transport.mps: clp ranged_transport.mps -solve
// -printingOptions all -solution sol: "Optimal objective 711 - 11 iterations", each supply row
// ranged in [20.4, 37.9].
struct ClpRow {
  std::string name;
  double activity;
  double dual;
};

const std::vector<ClpRow>& clpSupplyRows() {
  static const std::vector<ClpRow> rows = {
      {"S0", 37.9, -2.0},                     // at its upper bound
      {"S1", 20.4, 7.0},                      // at its lower bound
      {"S2", 20.4, 5.0},  {"S3", 31.0, 0.0},  // strictly between: basic
      {"S4", 36.3, 0.0},
  };
  return rows;
}

constexpr double kSupplyLower = 20.4;
constexpr double kSupplyUpper = 37.9;

// Slack, dual and basis code of the two rows of each ranged row, as the two rows would have them
// if each were solved as it is stored: the row at whose bound the activity sits carries the dual
// and is not basic (a row at its lower bound has its slack at the slack's upper bound), the other
// is basic with dual 0.
void expectSupplyRowsAsClpSolvesThem(XPRSprob prob, const std::vector<int>& storedRow) {
  const int nrows = static_cast<int>(xprs_test::model(prob).rows.size());
  std::vector<double> slacks(static_cast<std::size_t>(nrows)), duals(slacks.size());
  std::vector<int> rowstat(slacks.size());
  int status = 0;
  ASSERT_EQ(XPRSgetslacks(prob, &status, slacks.data(), 0, nrows - 1), 0);
  ASSERT_EQ(XPRSgetduals(prob, &status, duals.data(), 0, nrows - 1), 0);
  ASSERT_EQ(XPRSgetbasis(prob, rowstat.data(), nullptr), 0);
  for (std::size_t i = 0; i < clpSupplyRows().size(); ++i) {
    const ClpRow& row = clpSupplyRows()[i];
    SCOPED_TRACE(row.name);
    const auto lower = static_cast<std::size_t>(storedRow[i]);
    const std::size_t upper = lower + 1;
    EXPECT_NEAR(slacks[lower], kSupplyLower - row.activity, 1e-9);
    EXPECT_NEAR(slacks[upper], kSupplyUpper - row.activity, 1e-9);
    const bool atLower = std::abs(row.activity - kSupplyLower) < 1e-9;
    const bool atUpper = std::abs(row.activity - kSupplyUpper) < 1e-9;
    EXPECT_NEAR(duals[lower], atLower ? row.dual : 0.0, 1e-9);
    EXPECT_NEAR(duals[upper], atUpper ? row.dual : 0.0, 1e-9);
    EXPECT_EQ(rowstat[lower], atLower ? XPRS_BASIS_UPPER : XPRS_BASIS_BASIC);
    EXPECT_EQ(rowstat[upper], atUpper ? XPRS_BASIS_LOWER : XPRS_BASIS_BASIC);
  }
}

struct RangePairCase {
  std::string name;
  std::function<void(XPRSprob)> prepare;
};

TEST_F(EngineTranslationTest, TwoRowsOfOneRangeGetTheSlacksDualsAndBasisOfClpsRangedRow) {
  const std::vector<RangePairCase> cases = {
      {"presolved", nullptr},
      {"without presolve",
       [](XPRSprob prob) { ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_PRESOLVE, 0), 0); }},
  };
  for (const RangePairCase& c : cases) {
    SCOPED_TRACE(c.name);
    xprs_test::reset();
    ASSERT_EQ(XPRSinit(nullptr), 0);
    ASSERT_EQ(XPRScreateprob(&prob), 0);
    const std::vector<int> storedRow = loadSplittingRanges(prob, dataFile("ranged_transport.mps"));
    if (c.prepare)
      c.prepare(prob);
    const engine_test::Outcome outcome = engine_test::optimise(prob);
    ASSERT_EQ(outcome.sol, 1);
    EXPECT_TRUE(engine_test::near(711.0, outcome.objective)) << outcome.objective;
    expectSupplyRowsAsClpSolvesThem(prob, storedRow);

    // The basis read back, given as a starting basis, is optimal as it stands.
    const std::size_t nrows = xprs_test::model(prob).rows.size();
    const std::size_t ncols = xprs_test::model(prob).columns.size();
    std::vector<int> rowstat(nrows), colstat(ncols);
    ASSERT_EQ(XPRSgetbasis(prob, rowstat.data(), colstat.data()), 0);
    ASSERT_EQ(XPRSloadbasis(prob, rowstat.data(), colstat.data()), 0);
    ASSERT_EQ(engine_test::optimise(prob).sol, 1);
    EXPECT_EQ(intAttrib(XPRS_ATTR_ITERATIONS), 0);
    expectSupplyRowsAsClpSolvesThem(prob, storedRow);
  }
}

// clp ranged_transport.mps -solve: "Presolve 11 (0) rows, 30 (0) columns and 60 (0) elements";
// what Clp is handed beyond the model file's rows, its presolve drops.
TEST_F(EngineTranslationTest, ClpsPresolveKeepsTheRowsAndEntriesOfTheRangedModel) {
  loadSplittingRanges(prob, dataFile("ranged_transport.mps"));
  std::vector<std::string> lines;
  auto record = [](XPRSprob, void* data, const char* msg, int len, int) {
    static_cast<std::vector<std::string>*>(data)->emplace_back(msg, static_cast<std::size_t>(len));
  };
  ASSERT_EQ(XPRSaddcbmessage(prob, record, &lines, 0), 0);
  ASSERT_EQ(engine_test::optimise(prob).sol, 1);
  const auto presolve = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("Presolve ") != std::string::npos && line.find(" rows") != std::string::npos;
  });
  ASSERT_NE(presolve, lines.end());
  EXPECT_THAT(*presolve, ::testing::ContainsRegex("Presolve 11 \\(-?[0-9]+\\) rows, 30 \\(0\\) "
                                                  "columns and 60 \\(0\\) elements"));
}

struct UnpairedCase {
  std::string name;
  char secondType;
  double secondRhs;
  int secondCoef;  // of X2
  double objective;
};

// Rows that are not the two sides of one range stay as they are: x1 + x2 >= 2 beside a second
// row.
TEST_F(EngineTranslationTest, RowsThatAreNotOneRangeStayTwoRows) {
  const std::vector<UnpairedCase> cases = {
      // The sides cross: no activity meets both.
      {"crossing", 'L', 1.0, 1, std::nan("")},
      // The sides meet: the two rows hold x1 + x2 at 2.
      {"meeting", 'L', 2.0, 1, 1.0},
      {"other entries", 'L', 6.0, 2, 1.0},
      {"same type", 'G', 6.0, 1, 5.0},
  };
  for (const UnpairedCase& c : cases) {
    SCOPED_TRACE(c.name);
    xprs_test::reset();
    ASSERT_EQ(XPRSinit(nullptr), 0);
    ASSERT_EQ(XPRScreateprob(&prob), 0);
    // min x1 over 0 <= x1, x2 = 1.
    const double cost[] = {1.0, 0.0}, lb[] = {0.0, 1.0}, ub[] = {1e20, 1.0};
    ASSERT_EQ(XPRSaddcols64(prob, 2, 0, cost, nullptr, nullptr, nullptr, lb, ub), 0);
    const xprs_int64_t start[] = {0, 2};
    const int cols[] = {0, 1, 0, 1};
    const double coefs[] = {1.0, 1.0, 1.0, static_cast<double>(c.secondCoef)};
    const char types[] = {'G', c.secondType};
    const double rhs[] = {2.0, c.secondRhs};
    ASSERT_EQ(XPRSaddrows64(prob, 2, 4, types, rhs, nullptr, start, cols, coefs), 0);
    ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_PRESOLVE, 0), 0);
    const engine_test::Outcome outcome = engine_test::optimise(prob);
    if (std::isnan(c.objective)) {
      EXPECT_EQ(outcome.sol, 3);
      continue;
    }
    ASSERT_EQ(outcome.sol, 1);
    EXPECT_TRUE(engine_test::near(c.objective, outcome.objective)) << outcome.objective;
  }
}

// Without presolve, Clp's last point keeps the fixed column x1 = 10, so x1 + x2 in [2, 6] is
// exceeded: the row that states the upper bound is the one marked.
TEST_F(EngineTranslationTest, AnInfeasibleRangeMarksTheRowOfTheBoundItMisses) {
  const double cost[] = {0.0, 1.0}, lb[] = {10.0, 0.0}, ub[] = {10.0, 1e20};
  ASSERT_EQ(XPRSaddcols64(prob, 2, 0, cost, nullptr, nullptr, nullptr, lb, ub), 0);
  const xprs_int64_t start[] = {0, 2};
  const int cols[] = {0, 1, 0, 1};
  const double coefs[] = {1.0, 1.0, 1.0, 1.0};
  const double rhs[] = {2.0, 6.0};
  ASSERT_EQ(XPRSaddrows64(prob, 2, 4, "GL", rhs, nullptr, start, cols, coefs), 0);
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_PRESOLVE, 0), 0);
  ASSERT_EQ(engine_test::optimise(prob).sol, 3);
  int ncols = -1, nrows = -1, unused = 0;
  std::vector<int> colIndices(2, -1), rowIndices(2, -1);
  ASSERT_EQ(XPRSgetscaledinfeas(prob, &ncols, &nrows, &unused, &unused, colIndices.data(),
                                rowIndices.data(), nullptr, nullptr),
            0);
  EXPECT_EQ(ncols, 0);
  ASSERT_EQ(nrows, 1);
  EXPECT_EQ(rowIndices[0], 1);
}
}  // namespace
}  // namespace engine_translation
