// Evaluation of formulas, rows and objectives at a point.

#include <cmath>

#include "stand_in_fixture.h"

namespace {

using xprs_test::Token;

Token con(double v) {
  return {XPRS_TOKEN_CONSTANT, v};
}
Token col(int c) {
  return {XPRS_TOKEN_COLUMN, static_cast<double>(c)};
}
Token op(int code) {
  return {XPRS_TOKEN_OPERATOR, static_cast<double>(code)};
}
Token fn(int code) {
  return {XPRS_TOKEN_FUNCTION, static_cast<double>(code)};
}
Token rb() {
  return {XPRS_TOKEN_RIGHTBRACKET, 0.0};
}
Token end() {
  return {XPRS_TOKEN_END, 0.0};
}

struct FormulaCase {
  const char* what;
  std::vector<Token> tokens;
  double expected;
};

TEST(Evaluator, FormulaValues) {
  // x0 = 2, x1 = -3, x2 = 0.5
  const std::vector<double> x = {2.0, -3.0, 0.5};
  // The first operand pushed is the left one. The minus case is (x0 - x1) / 4 = (2 + 3) / 4 =
  // 1.25. The difference case is x0 - max(x1, x2) = 2 - 0.5 = 1.5.
  const FormulaCase cases[] = {
      {"sum of three", {col(0), col(1), col(2), op(XPRS_OP_PLUS), op(XPRS_OP_PLUS), end()}, -0.5},
      {"operand order of minus and divide",
       {col(0), col(1), op(XPRS_OP_MINUS), con(4), op(XPRS_OP_DIVIDE), end()},
       1.25},
      {"square as constant and exponent", {col(1), con(2), op(XPRS_OP_EXPONENT), end()}, 9.0},
      {"unary minus", {col(0), op(XPRS_OP_UNARYMINUS), end()}, -2.0},
      {"function after its bracket", {rb(), col(1), fn(XPRS_FUNC_ABS), end()}, 3.0},
      {"nested functions", {rb(), rb(), col(0), fn(XPRS_FUNC_LN), fn(XPRS_FUNC_EXP), end()}, 2.0},
      {"min of three with two brackets and two tokens",
       {rb(), rb(), col(0), col(1), col(2), fn(XPRS_FUNC_MIN), fn(XPRS_FUNC_MIN), end()},
       -3.0},
      {"max inside a difference",
       {col(0), rb(), col(1), col(2), fn(XPRS_FUNC_MAX), op(XPRS_OP_MINUS), end()},
       1.5},
      {"sign", {rb(), col(1), fn(XPRS_FUNC_SIGN), end()}, -1.0},
      {"square root times column",
       {rb(), con(16), fn(XPRS_FUNC_SQRT), col(2), op(XPRS_OP_MULTIPLY), end()},
       2.0},
      {"log10", {rb(), con(1000), fn(XPRS_FUNC_LOG10), end()}, 3.0},
      {"erf and erfc add to one",
       {rb(), col(2), fn(XPRS_FUNC_ERF), rb(), col(2), fn(XPRS_FUNC_ERFC), op(XPRS_OP_PLUS), end()},
       1.0},
      {"trigonometry", {rb(), rb(), con(0.3), fn(XPRS_FUNC_SIN), fn(XPRS_FUNC_ARCSIN), end()}, 0.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The tolerance allows for the rounding in the ln/exp and sin/arcsin round trips, whose exact
    // results are 2 and 0.3.
    EXPECT_NEAR(xprs_test::formulaValue(c.tokens, x), c.expected, 1e-12);
  }
}

TEST(Evaluator, MalformedFormulasAreRejected) {
  const std::vector<double> x = {1.0};
  // x has one entry, so col(1) lies past the point. The other cases leave the postfix evaluation
  // with more or fewer than one value, or give it a code it does not know.
  const std::vector<std::vector<Token>> bad = {
      {col(0)},                                          // no end token
      {col(0), col(0), end()},                           // two values left
      {col(0), op(XPRS_OP_PLUS), end()},                 // missing operand
      {col(0), fn(XPRS_FUNC_SIN), end()},                // function without bracket
      {rb(), col(0), col(0), fn(XPRS_FUNC_SIN), end()},  // two arguments for a unary function
      {col(1), end()},                                   // column out of range
      {col(0), op(9), end()},                            // unknown operator
      {rb(), col(0), fn(99), end()},                     // unknown function
      {{7, 0.0}, end()},                                 // unknown token type
      {rb(), end()},                                     // a bracket is not a value
  };
  for (const auto& tokens : bad) {
    // Each sequence must be refused with std::invalid_argument; returning any value, even zero,
    // fails the test.
    EXPECT_THROW(xprs_test::formulaValue(tokens, x), std::invalid_argument);
  }
}

class RowEvaluation : public StandInTest {};

TEST_F(RowEvaluation, RowActivityAddsLinearQuadraticAndFormulaParts) {
  addColumns(3);
  addRow('L', 10.0, {0, 2, 0}, {1.0, 2.0, 1.0});  // a repeated column counts twice
  // x0*x1 given as half its coefficient off the diagonal, 3*x2^2 on it.
  int a[] = {0, 2};
  int b[] = {1, 2};
  double q[] = {2.0, 3.0};
  ASSERT_EQ(XPRSaddqmatrix64(prob, 0, 2, a, b, q), 0);
  int row = 0;
  int start[] = {0, 5};
  int types[] = {XPRS_TOKEN_COLUMN, XPRS_TOKEN_CONSTANT, XPRS_TOKEN_OPERATOR, XPRS_TOKEN_OPERATOR,
                 XPRS_TOKEN_END};
  double values[] = {1, 2, XPRS_OP_EXPONENT, XPRS_OP_UNARYMINUS, 0};
  // The five tokens from start 0 to 5 read as -(x1^2), which is -9 at x1 = 3. The argument 1 marks
  // them as parsed, since unparsed formulas are refused (see FormulasAreCheckedWhenAdded).
  ASSERT_EQ(XPRSnlpaddformulas(prob, 1, &row, start, 1, types, values), 0);
  const std::vector<double> x = {2.0, 3.0, 1.0};
  // linear 2 + 2 + 2 = 6; quadratic 2 * 2 * 6 + 3 = 27; formula -9.
  EXPECT_DOUBLE_EQ(xprs_test::rowActivity(prob, 0, x), 24.0);
  // A point with fewer entries than the model has columns is refused, and so is a row index past
  // the last row.
  EXPECT_THROW(xprs_test::rowActivity(prob, 0, {1.0}), std::invalid_argument);
  EXPECT_THROW(xprs_test::rowActivity(prob, 1, x), std::invalid_argument);
}

TEST_F(RowEvaluation, ObjectiveHalvesTheQuadraticDiagonal) {
  addColumns(2);
  // Column -1 addresses the objective's constant rather than a column.
  int cols[] = {-1, 0, 1};
  double coefs[] = {-5.0, 1.0, 2.0};  // constant 5 passed negated
  ASSERT_EQ(XPRSchgobjn(prob, 0, 3, cols, coefs), 0);
  int a[] = {0, 0};
  int b[] = {0, 1};
  double q[] = {4.0, 3.0};  // 0.5 * 4 x0^2 + 3 x0 x1
  ASSERT_EQ(XPRSchgmqobj64(prob, 2, a, b, q), 0);
  // At x = (1, 2): constant 5, linear 1 and 2*2 = 4, half the diagonal 4 gives 2*1 = 2, and the
  // cross term is 3*1*2 = 6.
  EXPECT_DOUBLE_EQ(xprs_test::objectiveValue(prob, 0, {1.0, 2.0}), 5.0 + 1.0 + 4.0 + 2.0 + 6.0);
}

TEST_F(RowEvaluation, FormulasAreCheckedWhenAdded) {
  addColumns(1);
  addRow('E', 0.0, {}, {});
  addRow('E', 0.0, {}, {});
  int rows[] = {0, 1};
  // Two formulas of two tokens each. The first is column 0 and end; the second is two column
  // tokens with no end.
  int start[] = {0, 2, 4};
  int types[] = {XPRS_TOKEN_COLUMN, XPRS_TOKEN_END, XPRS_TOKEN_COLUMN, XPRS_TOKEN_COLUMN};
  double values[] = {0, 0, 0, 0};
  // The second formula has no end token: nothing is stored.
  EXPECT_NE(XPRSnlpaddformulas(prob, 2, rows, start, 1, types, values), 0);
  EXPECT_EQ(lastError(), "Invalid formula: missing end token.");
  // The rejected batch stores neither formula, not even the valid first one for row 0.
  EXPECT_TRUE(xprs_test::model(prob).rows[0].formula.empty());
  types[3] = XPRS_TOKEN_END;
  // The second formula becomes constant 0 followed by end, so both formulas are now well formed.
  types[2] = XPRS_TOKEN_CONSTANT;
  ASSERT_EQ(XPRSnlpaddformulas(prob, 2, rows, start, 1, types, values), 0);
  EXPECT_EQ(xprs_test::model(prob).rows[1].formula.size(), 2u);
  // Unparsed formulas and a second formula for a row are refused.
  EXPECT_NE(XPRSnlpaddformulas(prob, 1, rows, start, 0, types, values), 0);
  EXPECT_NE(XPRSnlpaddformulas(prob, 1, rows, start, 1, types, values), 0);
  EXPECT_EQ(lastError(), "Row already has a formula.");
}

}  // namespace
