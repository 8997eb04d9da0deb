// Every call checks its handle and its input, fails with a code and leaves a last error text,
// and changes nothing when it fails.

#include <functional>
#include <limits>

#include "control_numbers.h"
#include "stand_in_fixture.h"

namespace {

using namespace stand_in_test;

// One refused call: a label for the trace, a call on the fixture's problem that must return
// non-zero, and the exact last error text it must leave.
struct BadCall {
  const char* what;
  std::function<int(XPRSprob)> call;
  const char* error;
};

class CheckTest : public StandInTest {
 protected:
  // Every test starts with columns 0 to 2 and row 0, which is x0 + x1 <= 4.
  void SetUp() override {
    StandInTest::SetUp();
    addColumns(3);
    addRow('L', 4.0, {0, 1}, {1.0, 1.0});
  }
};

// Single-element index and value arrays shared by the cases. Column 5 and row 3 lie past the three
// columns and the one row.
const int kCol5[] = {5};
const int kColNeg[] = {-1};
const int kCol0[] = {0};
const int kRow3[] = {3};
const double kOne[] = {1.0};

TEST_F(CheckTest, BadInputFailsWithTextAndLeavesModelAlone) {
  // Each case breaks exactly one index, count, type character or range, while its other arguments
  // stay valid.
  const BadCall cases[] = {
      {"column index above range", [](XPRSprob p) { return XPRSchgcoltype(p, 1, kCol5, "I"); },
       "Column index 5 out of range."},
      {"negative column index", [](XPRSprob p) { return XPRSchgcoltype(p, 1, kColNeg, "I"); },
       "Column index -1 out of range."},
      {"row index in column entries",
       [](XPRSprob p) {
         xprs_int64_t start = 0;
         // One new column with an entry in row 3, while only row 0 exists.
         return XPRSaddcols64(p, 1, 1, nullptr, &start, kRow3, kOne, nullptr, nullptr);
       },
       "Row index 3 out of range."},
      {"column type character", [](XPRSprob p) { return XPRSchgcoltype(p, 1, kCol0, "X"); },
       "Invalid column type 'X'."},
      {"row type character",
       [](XPRSprob p) {
         double rhs = 0;
         return XPRSaddrows64(p, 1, 0, "Q", &rhs, nullptr, nullptr, nullptr, nullptr);
       },
       "Invalid row type 'Q'."},
      {"set type character",
       [](XPRSprob p) {
         xprs_int64_t start[] = {0, 1};
         // Set type '3' is refused; '1' and '2' are the types accepted elsewhere in this file.
         return XPRSaddsets64(p, 1, 1, "3", start, kCol0, kOne);
       },
       "Invalid set type '3'."},
      {"decreasing starts",
       [](XPRSprob p) {
         // Starts must not decrease, and the text names the first bad start with its position.
         xprs_int64_t start[] = {1, 0};
         int cols[] = {0, 1};
         double coefs[] = {1, 1};
         return XPRSaddrows64(p, 2, 2, "LL", nullptr, nullptr, start, cols, coefs);
       },
       "Invalid start 0 at position 1."},
      {"start beyond the coefficients",
       [](XPRSprob p) {
         // A start of 3 lies past the two coefficients.
         xprs_int64_t start[] = {0, 3};
         int cols[] = {0, 1};
         double coefs[] = {1, 1};
         return XPRSaddrows64(p, 2, 2, "LL", nullptr, nullptr, start, cols, coefs);
       },
       "Invalid start 3 at position 1."},
      {"negative count",
       [](XPRSprob p) {
         return XPRSaddcols64(p, -1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
       },
       "Negative number of columns."},
      {"complement flag",
       [](XPRSprob p) {
         // Flags 1 and -1 are accepted in a later test, so 2 is refused.
         int row = 0, col = 0, flag = 2;
         return XPRSsetindicators(p, 1, &row, &col, &flag);
       },
       "Invalid complement flag."},
      {"objective index beyond the next one",
       [](XPRSprob p) { return XPRSchgobjn(p, 2, 1, kCol0, kOne); }, "Invalid objective index."},
      {"objective control on a missing objective",
       [](XPRSprob p) { return XPRSsetobjintcontrol(p, 1, XPRS_OBJECTIVE_PRIORITY, 1); },
       "Invalid objective index."},
      {"objective sense", [](XPRSprob p) { return XPRSchgobjsense(p, 0); },
       "Invalid objective sense."},
      {"semi-continuous limit on a continuous column",
       [](XPRSprob p) { return XPRSchgglblimit(p, 1, kCol0, kOne); },
       "Column is not semi-continuous."},
      {"link option number as control", [](XPRSprob p) { return XPRSsetintcontrol(p, 101, 1); },
       "Unknown control 101."},
      {"unknown attribute",
       [](XPRSprob p) {
         int value = 0;
         return XPRSgetintattrib(p, 4242, &value);
       },
       "Unknown integer attribute 4242."},
      {"row range",
       [](XPRSprob p) {
         char types[2];
         // The range 0 to 1 asks for a row past the single row.
         return XPRSgetrowtype(p, types, 0, 1);
       },
       "Invalid row range."},
      {"name index", [](XPRSprob p) { return XPRSaddnames(p, XPRS_NAMES_COLUMN, "a\0b", 2, 3); },
       "Invalid name index range."},
      {"negative column in a quadratic term",
       [](XPRSprob p) {
         double coef = 1;
         return XPRSaddqmatrix64(p, 0, 1, kColNeg, kCol0, &coef);
       },
       "Column index -1 out of range."},
      {"solution range",
       [](XPRSprob p) {
         double x[4];
         // Indices 0 to 3 ask for four columns while three exist.
         return XPRSgetsolution(p, nullptr, x, 0, 3);
       },
       "Invalid index range."},
  };
  // A snapshot taken before the loop lets the test confirm that no failed call changed the model.
  const auto before = xprs_test::model(prob);
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.what);
    EXPECT_NE(bad.call(prob), 0);
    // Each failure replaces the last error, so the text must match this case alone.
    EXPECT_EQ(lastError(), bad.error);
  }
  const auto after = xprs_test::model(prob);
  EXPECT_EQ(after.columns.size(), before.columns.size());
  EXPECT_EQ(after.rows.size(), before.rows.size());
  EXPECT_EQ(after.rows[0].cols, before.rows[0].cols);
  // Column 0 stays 'C' despite the refused type changes.
  EXPECT_EQ(after.columns[0].type, 'C');
  EXPECT_EQ(after.sets.size(), 0u);
  EXPECT_EQ(after.objectives.size(), 1u);
}

// Three NaNs, so any case may read up to three values from the same array.
const double kNaNs[] = {kNaN, kNaN, kNaN};
const double kInf = std::numeric_limits<double>::infinity();

// What a careful library refuses although every index and count is right.
TEST_F(CheckTest, MeaninglessModelDataIsRefused) {
  // Every index and count here is valid, and only the values or the columns' properties are wrong.
  const BadCall cases[] = {
      {"NaN lower bound",
       [](XPRSprob p) {
         return XPRSaddcols64(p, 1, 0, nullptr, nullptr, nullptr, nullptr, kNaNs, nullptr);
       },
       "Bound is not a number."},
      {"NaN upper bound",
       [](XPRSprob p) {
         return XPRSaddcols64(p, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, kNaNs);
       },
       "Bound is not a number."},
      {"NaN coefficient of a column",
       [](XPRSprob p) {
         xprs_int64_t start = 0;
         return XPRSaddcols64(p, 1, 1, nullptr, &start, kCol0, kNaNs, nullptr, nullptr);
       },
       "Coefficient is not a number."},
      {"NaN objective coefficient of a column",
       [](XPRSprob p) {
         return XPRSaddcols64(p, 1, 0, kNaNs, nullptr, nullptr, nullptr, nullptr, nullptr);
       },
       "Objective coefficient is not a number."},
      {"NaN coefficient of a row",
       [](XPRSprob p) {
         xprs_int64_t start = 0;
         double rhs = 1;
         return XPRSaddrows64(p, 1, 1, "L", &rhs, nullptr, &start, kCol0, kNaNs);
       },
       "Coefficient is not a number."},
      {"NaN right-hand side",
       [](XPRSprob p) {
         return XPRSaddrows64(p, 1, 0, "G", kNaNs, nullptr, nullptr, nullptr, nullptr);
       },
       "Right-hand side is not a number."},
      {"NaN range",
       [](XPRSprob p) {
         return XPRSaddrows64(p, 1, 0, "R", kOne, kNaNs, nullptr, nullptr, nullptr);
       },
       "Range is not a number."},
      {"negative range",
       [](XPRSprob p) {
         double rng = -1.0;
         return XPRSaddrows64(p, 1, 0, "R", kOne, &rng, nullptr, nullptr, nullptr);
       },
       "Negative range."},
      {"NaN objective coefficient", [](XPRSprob p) { return XPRSchgobjn(p, 0, 1, kCol0, kNaNs); },
       "Objective coefficient is not a number."},
      {"NaN quadratic row term",
       [](XPRSprob p) { return XPRSaddqmatrix64(p, 0, 1, kCol0, kCol0, kNaNs); },
       "Coefficient is not a number."},
      {"NaN quadratic objective term",
       [](XPRSprob p) { return XPRSchgmqobj64(p, 1, kCol0, kCol0, kNaNs); },
       "Coefficient is not a number."},
      {"NaN constant in a formula",
       [](XPRSprob p) {
         int start[] = {0, 2};
         int types[] = {XPRS_TOKEN_CONSTANT, XPRS_TOKEN_END};
         double values[] = {kNaN, 0};
         int row = 0;
         return XPRSnlpaddformulas(p, 1, &row, start, 1, types, values);
       },
       "Invalid formula: constant is not a number."},
      {"NaN reference value of a set member",
       [](XPRSprob p) {
         xprs_int64_t start[] = {0, 1};
         return XPRSaddsets64(p, 1, 1, "1", start, kCol0, kNaNs);
       },
       "Reference value is not a number."},
      {"set starts that stop short of the members",
       [](XPRSprob p) {
         // One set needs two starts, and the last of them must equal the member count 2.
         xprs_int64_t start[] = {0, 1};
         int cols[] = {0, 1};
         return XPRSaddsets64(p, 1, 2, "1", start, cols, kNaNs);
       },
       "Set starts end at 1, not at the member count 2."},
      {"set starts that run past the members",
       [](XPRSprob p) {
         // Two sets need three starts, and the last one, 3, must equal the member count 2.
         xprs_int64_t start[] = {0, 1, 3};
         int cols[] = {0, 1};
         double refs[] = {1, 2};
         return XPRSaddsets64(p, 2, 2, "12", start, cols, refs);
       },
       "Set starts end at 3, not at the member count 2."},
      {"a member twice in one set",
       [](XPRSprob p) {
         xprs_int64_t start[] = {0, 3};
         int cols[] = {0, 1, 0};
         double refs[] = {1, 2, 3};
         return XPRSaddsets64(p, 1, 3, "2", start, cols, refs);
       },
       "Column 0 appears twice in one set."},
      {"a continuous indicator",
       [](XPRSprob p) {
         // Column 0 is continuous, so it cannot be an indicator.
         int row = 0, col = 0, flag = 1;
         return XPRSsetindicators(p, 1, &row, &col, &flag);
       },
       "Indicator column 0 is not binary."},
      {"an integer indicator that can reach 2",
       [](XPRSprob p) {
         // Column 1 is made integer in the setup below but is not binary, so it is refused.
         int row = 0, col = 1, flag = -1;
         return XPRSsetindicators(p, 1, &row, &col, &flag);
       },
       "Indicator column 1 is not binary."},
      {"a semi-continuous column whose lower bound lies above its upper one",
       [](XPRSprob p) {
         // Column 3 has lower bound 5 above upper bound 2, which is accepted while it is
         // continuous. Once it is semi-continuous, the lower bound is its least non-zero value and
         // is refused.
         const int col = 3;
         return XPRSchgcoltype(p, 1, &col, "S");
       },
       "Semi-continuous column 3 has its least non-zero value 5 above its upper bound 2."},
      {"a semi-integer column whose lower bound lies above its upper one",
       [](XPRSprob p) {
         const int col = 3;
         return XPRSchgcoltype(p, 1, &col, "R");
       },
       "Semi-continuous column 3 has its least non-zero value 5 above its upper bound 2."},
      {"a semi-continuous limit above the upper bound",
       [](XPRSprob p) {
         // Column 4 is semi-continuous in [0, 2], so a limit of 3 lies above its upper bound.
         const int col = 4;
         const double limit = 3.0;
         return XPRSchgglblimit(p, 1, &col, &limit);
       },
       "Semi-continuous column 4 has its least non-zero value 3 above its upper bound 2."},
  };
  // integer holds the column index 1, so column 1 becomes integer.
  int integer = 1;
  ASSERT_EQ(XPRSchgcoltype(prob, 1, &integer, "I"), 0);
  // Columns 3 in [5, 2] and 4 in [0, 2], semi-continuous.
  const double lower[] = {5.0, 0.0}, upper[] = {2.0, 2.0};
  // Appends columns 3 and 4. The inverted bounds of column 3 are accepted at this point.
  ASSERT_EQ(XPRSaddcols64(prob, 2, 0, nullptr, nullptr, nullptr, nullptr, lower, upper), 0);
  const int semi = 4;
  // Column 4 becomes semi-continuous, so its limit case checks only the value.
  ASSERT_EQ(XPRSchgcoltype(prob, 1, &semi, "S"), 0);
  const auto before = xprs_test::model(prob);
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.what);
    EXPECT_NE(bad.call(prob), 0);
    EXPECT_EQ(lastError(), bad.error);
  }
  const auto after = xprs_test::model(prob);
  EXPECT_EQ(after.columns.size(), before.columns.size());
  EXPECT_EQ(after.rows.size(), before.rows.size());
  // After all failures there is no quadratic term, formula, indicator, set or objective change.
  // Column 3 is still continuous and column 4's limit is still 0.
  EXPECT_TRUE(after.rows[0].quad.empty());
  EXPECT_TRUE(after.rows[0].formula.empty());
  EXPECT_EQ(after.rows[0].indicatorCol, -1);
  EXPECT_TRUE(after.quadObjective.empty());
  EXPECT_TRUE(after.sets.empty());
  EXPECT_EQ(after.objectives[0].coefs, before.objectives[0].coefs);
  EXPECT_EQ(after.columns[3].type, 'C');
  EXPECT_EQ(after.columns[4].limit, 0.0);
}

// Appended to every expected text in the next test.
const std::string kBeyondLimit = "; coefficients must be smaller than 1e20 in magnitude.";

// Coefficients of the objectives, the rows and the quadratic terms from 1e20 in magnitude on,
// infinities too, are refused with whose they are and their value: a column or row by its name,
// one without a name or that the call adds by its index.
TEST_F(CheckTest, CoefficientsBeyondTheInfinityAreRefusedByWhoseTheyAre) {
  // Local arrays, which is why the lambdas that use them capture by reference.
  const int kCols01[] = {0, 1};
  const int kCol1[] = {1};
  const BadCall cases[] = {
      {"objective coefficient of a new column",
       [](XPRSprob p) {
         // The two new columns, 3 and 4, have no names, so the second one with the offending value
         // is reported by its index as C4.
         const double obj[] = {1.0, 1e25};
         return XPRSaddcols64(p, 2, 0, obj, nullptr, nullptr, nullptr, nullptr, nullptr);
       },
       "Column C4 has the objective coefficient 1e+25"},
      {"entry of a new column",
       [](XPRSprob p) {
         const xprs_int64_t start = 0;
         // -1e20 already counts as beyond the limit, because the magnitude must be strictly below
         // 1e20.
         const double coef = -1e20;
         return XPRSaddcols64(p, 1, 1, nullptr, &start, kCol0, &coef, nullptr, nullptr);
       },
       "Row cap has the coefficient -1e+20 for column C3"},
      {"entry of a new row",
       [&](XPRSprob p) {
         const xprs_int64_t starts[] = {0, 1};
         const double rhs[] = {1.0, 1.0}, coefs[] = {1.0, 1e25};
         // The new rows have no names, so the second one is reported as R2, and column 1 by its
         // name, y.
         return XPRSaddrows64(p, 2, 2, "LG", rhs, nullptr, starts, kCols01, coefs);
       },
       "Row R2 has the coefficient 1e+25 for column y"},
      {"objective coefficient",
       [&](XPRSprob p) {
         const double obj[] = {1.0, -kInf};
         // An infinity is refused like any other value at the limit.
         return XPRSchgobjn(p, 0, 2, kCols01, obj);
       },
       "Column y has the objective coefficient -inf"},
      {"coefficient of a new objective",
       [](XPRSprob p) {
         const double coef = 1e300;
         // Objective 1 is the next free index and therefore valid, so only its coefficient is
         // refused.
         return XPRSchgobjn(p, 1, 1, kCol0, &coef);
       },
       "Objective 1 has the coefficient 1e+300 for column C0"},
      {"quadratic objective term",
       [&](XPRSprob p) {
         const double coef[] = {1.0, 1e20};
         // The second term sits on the diagonal of column 1 and is reported with y twice.
         return XPRSchgmqobj64(p, 2, kCols01, kCols01, coef);
       },
       "The quadratic objective has the coefficient 1e+20 for columns y and y"},
      {"quadratic row term",
       [&](XPRSprob p) {
         const double coef = -1e30;
         return XPRSaddqmatrix64(p, 0, 1, kCol0, kCol1, &coef);
       },
       "Row cap has the quadratic coefficient -1e+30 for columns C0 and y"},
  };
  // Column 1 is named "y" and row 0 "cap", so the messages can show names next to index-based
  // ones.
  ASSERT_EQ(XPRSaddnames(prob, XPRS_NAMES_COLUMN, "y", 1, 1), 0);
  ASSERT_EQ(XPRSaddnames(prob, XPRS_NAMES_ROW, "cap", 0, 0), 0);
  const auto before = xprs_test::model(prob);
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.what);
    EXPECT_NE(bad.call(prob), 0);
    EXPECT_EQ(lastError(), bad.error + kBeyondLimit);
  }
  const auto after = xprs_test::model(prob);
  EXPECT_EQ(after.columns.size(), before.columns.size());
  ASSERT_EQ(after.rows.size(), before.rows.size());
  EXPECT_EQ(after.rows[0].coefs, before.rows[0].coefs);
  EXPECT_TRUE(after.rows[0].quad.empty());
  EXPECT_TRUE(after.quadObjective.empty());
  ASSERT_EQ(after.objectives.size(), 1u);
  EXPECT_EQ(after.objectives[0].coefs, before.objectives[0].coefs);
  // Below the limit a coefficient is taken; bounds and right-hand sides beyond it are infinite.
  const double large = -9.99e19, huge = 1e25;
  // -9.99e19 is just below the limit and is accepted. The following calls show that 1e25 as a
  // bound or right-hand side is taken as infinite rather than refused.
  EXPECT_EQ(XPRSchgobjn(prob, 0, 1, kCol0, &large), 0) << lastError();
  EXPECT_EQ(XPRSaddcols64(prob, 1, 0, nullptr, nullptr, nullptr, nullptr, &large, &huge), 0);
  EXPECT_EQ(XPRSaddrows64(prob, 1, 0, "G", &huge, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(CheckTest, InfinitiesEmptyRangesAndBinaryIndicatorsAreAccepted) {
  // Adds columns 3 and 4, where column 4 lies in [0, 1].
  const double lb[] = {-kInf, 0.0};
  const double ub[] = {kInf, 1.0};
  ASSERT_EQ(XPRSaddcols64(prob, 2, 0, nullptr, nullptr, nullptr, nullptr, lb, ub), 0);
  double rng = 0.0;
  // A zero range is accepted, and row 1 gets an infinite right-hand side.
  ASSERT_EQ(XPRSaddrows64(prob, 1, 0, "R", &kInf, &rng, nullptr, nullptr, nullptr), 0);
  // A 'B' column, and an integer one within 0 and 1, are binary.
  int cols[] = {0, 4};
  ASSERT_EQ(XPRSchgcoltype(prob, 2, cols, "BI"), 0);
  int rows[] = {0, 1};
  int flags[] = {1, -1};
  // Rows 0 and 1 get indicators on columns 0 and 4 with flags 1 and -1.
  ASSERT_EQ(XPRSsetindicators(prob, 2, rows, cols, flags), 0) << lastError();
  // The same column in two sets is fine.
  xprs_int64_t start[] = {0, 2, 4};
  int members[] = {0, 1, 1, 2};
  double refs[] = {1, 2, 1, 2};
  // The sets are {0, 1} and {1, 2}.
  ASSERT_EQ(XPRSaddsets64(prob, 2, 4, "11", start, members, refs), 0) << lastError();
}

TEST_F(CheckTest, ABatchWithOneBadEntryAddsNothing) {
  xprs_int64_t start[] = {0, 1};
  int cols[] = {0, 7};
  double coefs[] = {1, 1};
  // Row 0 is valid, but row 1 names column 7, and neither row is added.
  EXPECT_NE(XPRSaddrows64(prob, 2, 2, "LE", nullptr, nullptr, start, cols, coefs), 0);
  EXPECT_EQ(xprs_test::model(prob).rows.size(), 1u);
}

TEST_F(CheckTest, DestroyedProblemFailsCleanlyEverywhere) {
  // The freed handle is kept, so every later call can be checked to fail on it.
  XPRSprob gone = prob;
  ASSERT_EQ(XPRSdestroyprob(gone), 0);
  int value = 0;
  double x = 0;
  EXPECT_NE(XPRSsetintcontrol(gone, XPRS_PRESOLVE, 0), 0);
  EXPECT_NE(XPRSgetintattrib(gone, XPRS_ATTR_SETS, &value), 0);
  EXPECT_NE(XPRSgetsolution(gone, &value, &x, 0, 0), 0);
  EXPECT_NE(XPRSoptimize(gone, "", &value, &value), 0);
  EXPECT_NE(XPRSinterrupt(gone, XPRS_INTERRUPT_USER), 0);
  // Destroying the problem a second time also fails.
  EXPECT_NE(XPRSdestroyprob(gone), 0);
  // A destroyed problem holds no error text; the library's own last error tells.
  EXPECT_EQ(lastError(nullptr), "Invalid or destroyed problem.");
  char buffer[XPRS_LASTERROR_SIZE] = {};
  EXPECT_NE(XPRSgetlasterror(gone, buffer), 0);
  EXPECT_STREQ(buffer, "Invalid or destroyed problem.");
  // A new problem never takes the old address.
  XPRSprob next = nullptr;
  ASSERT_EQ(XPRScreateprob(&next), 0);
  EXPECT_NE(next, gone);
}

TEST_F(CheckTest, NullAndForeignHandlesAreRejected) {
  int value = 0;
  EXPECT_NE(XPRSgetintcontrol(nullptr, XPRS_PRESOLVE, &value), 0);
  // lastError(nullptr) reads the library-wide last error, because there is no problem to hold one.
  EXPECT_EQ(lastError(nullptr), "No problem given.");
  XPRSsolpool msp = nullptr;
  ASSERT_EQ(XPRS_msp_create(&msp), 0);
  // A pool handle passed as a problem is not a problem.
  EXPECT_NE(XPRSgetintcontrol(reinterpret_cast<XPRSprob>(msp), XPRS_PRESOLVE, &value), 0);
  // The reverse check: a problem handle passed where a pool is expected.
  EXPECT_NE(XPRS_msp_getintattrib(reinterpret_cast<XPRSsolpool>(prob), 6208, &value), 0);
}

TEST(LibraryCheck, CreationNeedsAnInitialisedLibrary) {
  // Puts the library back into its uninitialised state, so creation of any handle and a free both
  // fail.
  xprs_test::reset();
  XPRSprob prob = nullptr;
  XPRSsolpool msp = nullptr;
  XPRSsolenum mse = nullptr;
  EXPECT_NE(XPRScreateprob(&prob), 0);
  EXPECT_NE(XPRS_msp_create(&msp), 0);
  EXPECT_NE(XPRS_mse_create(&mse), 0);
  EXPECT_NE(XPRSfree(), 0);
  // Initialisation is counted, so two inits need two frees and a third free fails.
  ASSERT_EQ(XPRSinit(nullptr), 0);
  ASSERT_EQ(XPRSinit(nullptr), 0);
  EXPECT_EQ(xprs_test::initCount(), 2);
  EXPECT_EQ(XPRScreateprob(&prob), 0);
  EXPECT_EQ(XPRSfree(), 0);
  EXPECT_EQ(XPRSfree(), 0);
  EXPECT_NE(XPRSfree(), 0);
  xprs_test::reset();
}

TEST_F(CheckTest, LastErrorStaysUntilTheNextFailure) {
  // Sense 5 fails, and the successful call after it keeps that text.
  EXPECT_NE(XPRSchgobjsense(prob, 5), 0);
  EXPECT_EQ(XPRSchgobjsense(prob, XPRS_OBJ_MAXIMIZE), 0);
  EXPECT_EQ(lastError(), "Invalid objective sense.");
}

TEST_F(CheckTest, PoolAndEnumeratorKeepTheirOwnLastError) {
  XPRSsolpool msp = nullptr;
  XPRSsolenum mse = nullptr;
  ASSERT_EQ(XPRS_msp_create(&msp), 0);
  ASSERT_EQ(XPRS_mse_create(&mse), 0);
  int status = 0;
  // Deleting an unknown solution fails and leaves status at 0.
  EXPECT_NE(XPRS_msp_delsol(msp, 99, &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_NE(XPRS_mse_setintcontrol(mse, 8011, 1), 0);
  char text[XPRS_LASTERROR_SIZE] = {};
  EXPECT_EQ(XPRS_msp_getlasterror(msp, nullptr, text, XPRS_LASTERROR_SIZE, nullptr), 0);
  EXPECT_STREQ(text, "Unknown solution id.");
  EXPECT_EQ(XPRS_mse_getlasterror(mse, nullptr, text, XPRS_LASTERROR_SIZE, nullptr), 0);
  EXPECT_STREQ(text, "Unknown control 8011.");
  // A short buffer is cut and still ends in a NUL.
  char small[5];
  int length = 0;
  // A 5-byte buffer takes four characters and the NUL. length reports the full text length, 20.
  XPRS_msp_getlasterror(msp, nullptr, small, sizeof small, &length);
  EXPECT_STREQ(small, "Unkn");
  EXPECT_EQ(length, 20);
  // The problem's own last error is empty, because the failures belong to the pool and the
  // enumerator.
  EXPECT_EQ(lastError(), "");
}

TEST_F(CheckTest, ACountNeedsItsArray) {
  // Counts of zero with null arrays are fine; a count needs its array.
  EXPECT_EQ(XPRSchgcoltype(prob, 0, nullptr, nullptr), 0);
  // A count of 1 without its column index array is refused.
  EXPECT_NE(XPRSchgcoltype(prob, 1, nullptr, "C"), 0);
  EXPECT_EQ(lastError(), "No column indices given.");
  // One row with two coefficients but no start array is refused, and the message names the start
  // array.
  EXPECT_NE(XPRSaddrows64(prob, 1, 2, "L", nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(lastError(), "No start array given.");
}

}  // namespace
