/*
 * Tests Linear<double>, the shared function ezo:function:linear. Its call takes a vector x, a
 * coefficient vector and a scalar constant, and evaluates to their dot product plus the constant.
 * The tests also pin the vtable slot numbers of the function and vector interfaces. simplifyCall
 * replaces the three trailing operands by one variable when the coefficients select that variable
 * with weight one and the constant is zero; otherwise it answers false and leaves the expression
 * unchanged. matchCall recovers the three operands from an expression, or a view of one, that ends
 * in the call.
 */
#include "ezo/math/linear_function.h"

#include <gtest/gtest.h>

#include "support/vtable_slot.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "ezo/exception.h"
#include "ezo/math/symbol/expression_view.h"
#include "support/math_builders.h"
#include "yaml_test_util.h"

namespace {

using ezo::math::Symbol;
using ezo::math::fn::Linear;
using support::num;

// Every test uses the one shared instance.
const Linear<double>& linear() {
  return Linear<double>::instance();
}

// Functions and vector objects cross the boundary to the host and are called through fixed
// vtable slots.
TEST(LinearFunctionTest, InterfacesKeepTheirSlots) {
  // Slot numbers can be read only where support reports a known vtable layout.
  if (!support::kVtableSlotsReadable) {
    GTEST_SKIP() << "vtable layout not known on this target";
  }
  using Function = ezo::math::fn::Abstract<double>;
  using Object = ezo::math::AbstractVector<double>;
  using support::vtableSlot;
  // Each pair holds the measured slot and the expected slot. The two data overloads are told apart
  // by casting to the exact member pointer type.
  const std::pair<long, long> slots[] = {
      {vtableSlot(&Function::name), 2},
      {vtableSlot(&Function::resultShape), 3},
      {vtableSlot(&Function::argumentKinds), 4},
      {vtableSlot(&Function::parameterKinds), 5},
      {vtableSlot(&Function::isVariadic), 6},
      {vtableSlot(&Function::reservedFirst), 7},
      {vtableSlot(&Function::reservedSecond), 8},
      {vtableSlot(&Function::isFlattening), 9},
      {vtableSlot(&Function::evaluate), 10},
      {vtableSlot(&Function::simplifyCall), 11},
      {vtableSlot(&Function::matchCall), 12},
      {vtableSlot(static_cast<ezo::math::VectorData<double> (Object::*)() const>(&Object::data)),
       2},
      {vtableSlot(static_cast<ezo::math::VectorData<double> (Object::*)(std::uint8_t) const>(
           &Object::data)),
       3},
  };
  for (std::size_t i = 0; i < std::size(slots); ++i) {
    EXPECT_EQ(slots[i].first, slots[i].second) << "entry " << i;
  }
}

TEST(LinearFunctionTest, Signature) {
  EXPECT_EQ(linear().name(), "ezo:function:linear");
  EXPECT_EQ(linear().resultShape(), 0);
  EXPECT_EQ(std::vector<int>(linear().argumentKinds().begin(), linear().argumentKinds().end()),
            (std::vector<int>{1}));
  EXPECT_EQ(std::vector<int>(linear().parameterKinds().begin(), linear().parameterKinds().end()),
            (std::vector<int>{2, 1}));
  EXPECT_FALSE(linear().isVariadic());
  EXPECT_FALSE(linear().isFlattening());
  EXPECT_EQ(linear().reservedFirst(), 0);
  EXPECT_EQ(linear().reservedSecond(), -1);
  // A call symbol of linear has operand count 3: x, the coefficients and the constant.
  EXPECT_EQ(ezo::math::callOperandCount(support::call(linear(), 7)), 3U);
}

TEST(LinearFunctionTest, EvaluateIsDotProductPlusConstant) {
  // x = (1, 2), and the coefficients have size 2 with 3.0 at index 1, so the dot product is 2 * 3
  // = 6, and adding 0.5 gives 6.5.
  const std::vector<Symbol<double>> operands{num(support::denseVector({1, 2})),
                                             num(support::sparseVector(2, {1}, {3.0})), num(0.5)};
  const Symbol<double> result = linear().evaluate(operands);
  EXPECT_EQ(result.kind(), ezo::math::kScalarNumeric);
  EXPECT_DOUBLE_EQ(result.value(), 6.5);

  // Operands that are no numeric vector count as empty vectors.
  const std::vector<Symbol<double>> empty{support::variables(1, {0}), num(2.0), num(1.25)};
  // Here the product is 0, so the result is just the constant 1.25.
  EXPECT_DOUBLE_EQ(linear().evaluate(empty).value(), 1.25);
}

TEST(LinearFunctionTest, EvaluateRejectsMismatchedOperands) {
  const std::vector<Symbol<double>> mismatch{num(support::denseVector({1, 2})),
                                             num(support::denseVector({1, 2, 3})), num(0.0)};
  try {
    // Sizes 2 and 3 disagree, so the size check fails and names the size of the right operand.
    linear().evaluate(mismatch);
    FAIL() << "no exception";
  } catch (const ezo::CheckException& e) {
    EXPECT_EQ(e.message(), "'right.size()' (which is 3) must be equal to 2.");
  }
  const std::vector<Symbol<double>> notScalar{num(ezo::math::Vector<double>()),
                                              num(ezo::math::Vector<double>()),
                                              num(support::denseVector({1}))};
  // A vector in the constant's place throws a runtime_error, and a call with only two operands
  // fails a check.
  EXPECT_THROW(linear().evaluate(notScalar), std::runtime_error);
  EXPECT_THROW(linear().evaluate(std::span<const Symbol<double>>(notScalar).first(2)),
               ezo::CheckException);
}

TEST(LinearFunctionTest, SimplifyReplacesAUnitSelectionByTheVariable) {
  // The unit vector has 1.0 at index 2 and the constant is 0, so x·a reduces to the third
  // variable, id 12 in space 4. The leading 9.0 is left untouched, and the three operands shrink
  // to one symbol.
  std::vector<Symbol<double>> expression{num(9.0), support::variables(4, {10, 11, 12, 13, 14}),
                                         num(support::sparseVector(5, {2}, {1.0})), num(0.0)};
  EXPECT_TRUE(linear().simplifyCall(&expression, 0));
  ASSERT_EQ(expression.size(), 2U);
  EXPECT_EQ(expression[0].value(), 9.0);
  EXPECT_EQ(expression[1].kind(), ezo::math::kScalarVariable);
  EXPECT_EQ(expression[1].space(), 4U);
  EXPECT_EQ(expression[1].index(), 12);
}

TEST(LinearFunctionTest, SimplifyLeavesOtherEndingsAlone) {
  const auto v = support::variables(4, {10, 11, 12, 13, 14});
  const auto unit = num(support::sparseVector(5, {2}, {1.0}));
  struct Case {
    std::string name;
    std::vector<Symbol<double>> expression;
    ezo::Size count;
  };
  // Each case breaks one requirement: a nonzero constant, more than one entry, a weight other than
  // one, a dense form, a nonzero count, too few symbols, an empty coefficient handle, an index
  // outside the variables, or operands in the wrong order.
  const std::vector<Case> cases{
      {"constant not zero", {v, unit, num(0.5)}, 0},
      {"two unit entries", {v, num(support::sparseVector(5, {1, 2}, {1.0, 1.0})), num(0.0)}, 0},
      {"value not one", {v, num(support::sparseVector(5, {2}, {2.0})), num(0.0)}, 0},
      {"dense unit vector", {v, num(support::denseVector({0, 0, 1, 0, 0})), num(0.0)}, 0},
      {"repeat count", {v, unit, num(0.0)}, 1},
      {"two symbols", {unit, num(0.0)}, 0},
      {"empty coefficient handle", {v, num(ezo::math::Vector<double>()), num(0.0)}, 0},
      {"index beyond the variables",
       {support::variables(4, {10, 11}), num(support::sparseVector(5, {2}, {1.0})), num(0.0)},
       0},
      {"order", {unit, v, num(0.0)}, 0},
  };
  for (const auto& c : cases) {
    std::vector<Symbol<double>> expression = c.expression;
    EXPECT_FALSE(linear().simplifyCall(&expression, c.count)) << c.name;
    // A refused simplification leaves the length unchanged.
    EXPECT_EQ(expression.size(), c.expression.size()) << c.name;
  }
  // A null expression is refused.
  EXPECT_FALSE(linear().simplifyCall(nullptr, 0));
}

// simplifyCall never throws on an input that does not match; it answers false and
// leaves the expression as it was. Only the bound of the position against the variable list is
// checked, which keeps the read of the list inside it.
TEST(LinearFunctionTest, SimplifyAnswersFalseForEveryInputThatDoesNotMatch) {
  // moved is left moved-from to build the "variables moved out" case.
  Symbol<double> moved = support::variables(4, {10, 11, 12});
  const Symbol<double> v = std::move(moved);
  struct Case {
    std::string name;
    std::vector<Symbol<double>> expression;
  };
  // rawVector sets the stored index and value arrays directly, so their lengths can disagree with
  // each other or with the size.
  const std::vector<Case> cases{
      {"index -1", {v, num(support::sparseVector(3, {-1}, {1.0})), num(0.0)}},
      {"index -1 of a raw vector",
       {v, num(support::rawVector(ezo::math::kSparseVector, 3, {-1}, {1.0})), num(0.0)}},
      {"two entries", {v, num(support::sparseVector(3, {0, 1}, {1.0, 1.0})), num(0.0)}},
      {"two indices, one value",
       {v, num(support::rawVector(ezo::math::kSparseVector, 3, {0, 1}, {1.0})), num(0.0)}},
      {"index without a stored value",
       {v, num(support::rawVector(ezo::math::kSparseVector, 3, {0}, {})), num(0.0)}},
      {"value without a stored index",
       {v, num(support::rawVector(ezo::math::kSparseVector, 3, {}, {1.0})), num(0.0)}},
      {"index past the variables",
       {v, num(support::rawVector(ezo::math::kSparseVector, 9, {3}, {1.0})), num(0.0)}},
      {"variables moved out",
       {moved, num(support::sparseVector(3, {0}, {1.0})),
        num(0.0)}},  // NOLINT(bugprone-use-after-move)
      {"constant form", {v, num(support::constantVector(3, 1.0)), num(0.0)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Symbol<double>> expression = c.expression;
    // simplified starts true, so a throw, which skips the assignment, also fails the false check.
    bool simplified = true;
    EXPECT_NO_THROW(simplified = linear().simplifyCall(&expression, 0));
    EXPECT_FALSE(simplified);
    ASSERT_EQ(expression.size(), c.expression.size());
    // Matching kinds at every position show that the expression was not rewritten.
    for (std::size_t k = 0; k < expression.size(); ++k) {
      EXPECT_EQ(expression[k].kind(), c.expression[k].kind()) << k;
    }
  }
}

// Only the variable list bounds the index: the coefficient vector's own size is not consulted,
// and the stored arrays are read only as far as they hold elements.
TEST(LinearFunctionTest, SimplifyBoundsTheIndexByTheVariablesOnly) {
  // The coefficient vector claims size 2 but stores index 3. The rewrite still picks variable 13,
  // because only the five variables bound the index.
  std::vector<Symbol<double>> expression{
      support::variables(4, {10, 11, 12, 13, 14}),
      num(support::rawVector(ezo::math::kSparseVector, 2, {3}, {1.0})), num(0.0)};
  EXPECT_TRUE(linear().simplifyCall(&expression, 0));
  ASSERT_EQ(expression.size(), 1U);
  EXPECT_EQ(expression[0].kind(), ezo::math::kScalarVariable);
  EXPECT_EQ(expression[0].index(), 13);

  // Size 0 with index 1 still selects the second of two variables, id 11.
  std::vector<Symbol<double>> last{support::variables(4, {10, 11}),
                                   num(support::rawVector(ezo::math::kSparseVector, 0, {1}, {1.0})),
                                   num(0.0)};
  EXPECT_TRUE(linear().simplifyCall(&last, 0));
  EXPECT_EQ(last[0].index(), 11);
}

class LinearMatchTest : public ::testing::Test {
 protected:
  static ezo::math::ExpressionSymbol<double> sequenceOf(std::vector<Symbol<double>> symbols) {
    return ezo::math::ExpressionSymbol<double>(std::move(symbols));
  }
  // Appends the call symbol of function after the operands, the layout that matchCall looks for.
  static std::vector<Symbol<double>> withCall(std::vector<Symbol<double>> symbols,
                                              const ezo::math::fn::Abstract<double>& function) {
    symbols.push_back(support::call(function));
    return symbols;
  }
  // a has 2.0 at index 0; v holds variables 3 and 4 in space 1.
  const Symbol<double> a = num(support::sparseVector(2, {0}, {2.0}));
  const Symbol<double> v = support::variables(1, {3, 4});
};

TEST_F(LinearMatchTest, OperandsOfACallThatEndsTheExpression) {
  // The expression is variables, a, the constant 1.5 and the call; the match answers the operands
  // in that order.
  const auto symbols = sequenceOf(support::linearCall(1, {3, 4}, a.vector(), 1.5));
  const auto match = linear().matchCall(Symbol<double>::makeExpression(symbols));
  ASSERT_TRUE(match.has_value());
  ASSERT_EQ(match->size(), 3U);
  EXPECT_EQ((*match)[0].kind(), ezo::math::kVectorOfVariables);
  EXPECT_EQ((*match)[1].kind(), ezo::math::kVectorNumeric);
  EXPECT_EQ((*match)[2].value(), 1.5);

  // x may be any vector-shaped operand, here a nested expression seen through a view.
  auto nested = support::sequence({num(1.0), num(support::denseVector({1, 2}))});
  std::vector<Symbol<double>> prefix{num(7.0), Symbol<double>::makeExpression(nested), a, num(0.0),
                                     support::call(linear())};
  const auto outer = sequenceOf(prefix);
  // The view skips the leading 7.0 and covers the nested expression through the call, so x is seen
  // as an expression.
  const auto viewMatch =
      linear().matchCall(Symbol<double>::makeExpressionView(outer, 1, outer.size() - 1));
  ASSERT_TRUE(viewMatch.has_value());
  EXPECT_EQ((*viewMatch)[0].kind(), ezo::math::kExpression);
}

TEST_F(LinearMatchTest, NoMatchWhenTheCallOrItsOperandsDoNotFit) {
  const auto& other = support::binaryFunction("test:other");
  const auto full = sequenceOf(withCall({v, a, num(0.0)}, linear()));
  struct Case {
    std::string name;
    Symbol<double> symbol;
  };
  // Each case misses one condition: the final call is another function, an operand has the wrong
  // shape, the view is empty or stops before the call, the symbol is not an expression, or too few
  // symbols precede the call.
  const std::vector<Case> cases{
      {"another function", Symbol<double>::makeExpression(sequenceOf(withCall({v, a}, other)))},
      {"scalar instead of vector",
       Symbol<double>::makeExpression(sequenceOf(withCall({v, num(1.0), num(0.0)}, linear())))},
      {"scalar x",
       Symbol<double>::makeExpression(sequenceOf(withCall({num(1), a, num(0)}, linear())))},
      {"vector constant",
       Symbol<double>::makeExpression(sequenceOf(withCall({v, a, a}, linear())))},
      {"view of count 0", Symbol<double>::makeExpressionView(full, 2, 0)},
      {"view not ending in the call", Symbol<double>::makeExpressionView(full, 0, 3)},
      {"empty expression", Symbol<double>::makeExpression(sequenceOf({}))},
      {"not an expression", num(1.0)},
      {"too few symbols before the call",
       Symbol<double>::makeExpression(sequenceOf(withCall({a, num(0.0)}, linear())))},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(linear().matchCall(c.symbol).has_value()) << c.name;
  }
}

}  // namespace
